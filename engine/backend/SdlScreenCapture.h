#pragma once
// The SDL side of screen capture: draws a node tree into a fresh off-screen SdlCanvas.

#include "engine/nodes/ScreenCapture.h"

namespace engine::backend {

class SdlOffscreenRenderer final : public OffscreenRenderer {
public:
    // Drawn over opaque black, as the window shows behind the scene.
    Result<Image> render(Node& root, Size size) override;
};

// Installs one SdlOffscreenRenderer as OffscreenRenderer::shared() (idempotent).
void install_screen_capture();
void uninstall_screen_capture();

} // namespace engine::backend
