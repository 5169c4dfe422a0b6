// The implementation object behind a renderer, for the scene path, which the public object
// does not expose.
#pragma once

#include "render/renderer/renderer.h"
#include "render/renderer/impl.h"

namespace korvel {

struct RendererAccess {
    static Renderer::Impl& impl(Renderer& renderer) { return *renderer.impl_; }
};

}  // namespace korvel
