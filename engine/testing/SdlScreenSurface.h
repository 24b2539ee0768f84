#pragma once
// The frame driver's screen surface backed by SDL's software renderer: frames are real pixels,
// and capture() writes them as a PNG, exactly what the window would show.
//
//     driver.set_surface(engine::testing::SdlScreenSurface::create(driver_design_size));

#include "engine/backend/SdlCanvas.h"
#include "engine/testing/FrameDriver.h"

#include <memory>

namespace engine::testing {

class SdlScreenSurface final : public ScreenSurface {
public:
    // One pixel per point; null (with a log line) when SDL cannot make the surface.
    static std::unique_ptr<SdlScreenSurface> create(Size size, Color4B clear = { 0, 0, 0, 255 });

    Canvas& canvas() override { return *m_canvas; }
    void begin_frame() override { m_canvas->begin_frame(m_clear); }
    void end_frame() override { m_canvas->end_frame(); }
    Result<void> save_png(const std::string& path) override;

    // The last frame's pixels.
    Image pixels() { return m_canvas->read_pixels(); }
    backend::SdlCanvas& sdl_canvas() { return *m_canvas; }

private:
    SdlScreenSurface(std::unique_ptr<backend::SdlCanvas> canvas, Color4B clear)
        : m_canvas(std::move(canvas)), m_clear(clear) {}

    std::unique_ptr<backend::SdlCanvas> m_canvas;
    Color4B m_clear;
};

} // namespace engine::testing
