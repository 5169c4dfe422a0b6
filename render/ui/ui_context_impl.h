// The members of korvel::UiContext, shared by its construction and its frame code.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "render/ui/ui_context.h"
#include "render/ui/ui_shaper.h"

namespace korvel {

struct CalyvaneRelease {
    void operator()(CalyvaneInstance* instance) const noexcept { calyvaneDestroy(instance); }
};

// Members are released in reverse: Calyvane first, the fonts last.
struct UiContext::Impl {
    explicit Impl(const UiFonts& fonts) : fontSet(fonts) {}

    UiFontSet fontSet;
    std::optional<UiFontSet> secondFontSet;  // never filled, so keys that select it are refused
    UiShaper shaper;                         // the main and fallback buffers
    UiAtlas atlas;
    UiMesh mesh;
    std::vector<GlyphPlacement> placements;
    std::vector<UiSprite> sprites;
    std::unique_ptr<CalyvaneInstance, CalyvaneRelease> calyvane;
};

// Nothing for CALYVANE_OK; length_error for capacity, logic_error for any other code.
void checkUiCalyvane(CalyvaneResult result);

}  // namespace korvel
