#pragma once
// The interface's part in a rendered frame (see ui_draw.cpp).

#include "engine/render/graphics.h"

namespace engine::ui {

// Order of the canvas overlay among the renderer's overlays.
inline constexpr int kCanvasOverlayOrder = 0;

// Draws every overlay canvas (and every camera canvas without a camera) on `out`.
void DrawScreenCanvases(Canvas2D& out);
// Queues the camera canvases as meshes for this frame's cameras.
void QueueCameraCanvases();
// Registers DrawScreenCanvases with the renderer's overlays.
OverlayId InstallCanvasOverlay();

}  // namespace engine::ui
