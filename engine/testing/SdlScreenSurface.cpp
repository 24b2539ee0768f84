/*
 * Wraps an SDL canvas as a screen surface, giving the caller null when the canvas cannot be made,
 * and writes its current pixels to a PNG on request.
 */
#include "engine/testing/SdlScreenSurface.h"

#include "engine/core/Log.h"

namespace engine::testing {

std::unique_ptr<SdlScreenSurface> SdlScreenSurface::create(Size size, Color4B clear)
{
    auto canvas = backend::SdlCanvas::create(size);
    if (canvas.is_error()) {
        log_format(LogLevel::Error, "TEST: no screen surface: %s", canvas.error().message.c_str());
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SdlScreenSurface>(new SdlScreenSurface(canvas.release_value(), clear));
}

Result<void> SdlScreenSurface::save_png(const std::string& path)
{
    return engine::save_png(m_canvas->read_pixels(), path);
}

} // namespace engine::testing
