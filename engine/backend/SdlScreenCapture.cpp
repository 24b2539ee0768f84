/*
 * Draws a node tree into an SdlCanvas made for that one call and returns its pixels, and sets or
 * clears the renderer that does this as the shared one.
 */
#include "engine/backend/SdlScreenCapture.h"

#include "engine/backend/SdlCanvas.h"
#include "engine/nodes/Node.h"

namespace engine::backend {

Result<Image> SdlOffscreenRenderer::render(Node& root, Size size)
{
    auto canvas = TRY(SdlCanvas::create(size));
    canvas->begin_frame({ 0, 0, 0, 255 });
    root.visit(*canvas, AffineTransform::identity());
    // read_pixels flushes queued drawing itself, so no end_frame is needed.
    return canvas->read_pixels();
}

namespace {
SdlOffscreenRenderer& the_renderer()
{
    static auto* renderer = new SdlOffscreenRenderer; // never destroyed: captures may run at exit
    return *renderer;
}
} // namespace

void install_screen_capture()
{
    OffscreenRenderer::set_shared(&the_renderer());
}

void uninstall_screen_capture()
{
    // A different renderer installed in the meantime stays in place.
    if (OffscreenRenderer::shared() == &the_renderer())
        OffscreenRenderer::set_shared(nullptr);
}

} // namespace engine::backend
