// Tessellation of Ryx batches: triangles, round points, butt-ended lines and mitred strips and
// loops, each with a one-pixel anti-aliased fringe drawn by the UI shader.
#pragma once

#include "render/ryx/batch.h"
#include "render/ui/ui_mesh.h"

namespace korvel {

struct StrokeVector {
    float x = 0, y = 0;
};

// The unit normal of a -> b, or (0, 0) for a segment of no length.
StrokeVector segmentNormal(StrokeVector a, StrokeVector b);
// The vector whose projection on both normals is 1; just nb for turns sharper than ~139 degrees.
StrokeVector miterNormal(StrokeVector na, StrokeVector nb);

void strokePath(UiMesh& mesh, const ryx::Batch& batch, UiTexel white);

}  // namespace korvel
