// Drawing through the SDL software renderer: a whole gallery frame (every node kind, its
// actions running) at 1280 x 720, a screen of sprites, and a screen capture to PNG; with the
// heap allocations a steady frame makes.
//
//     build/test/bench/engine/render/engine_render_bench --benchmark_repetitions=5

#include "engine/backend/Backend.h"
#include "engine/backend/SdlCanvas.h"
#include "engine/media/Image.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/SdlScreenSurface.h"
#include "host/gallery/Gallery.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using engine::testing::FrameDriver;

// The backend is installed before the driver is built, and the surface is attached before any
// frame runs. Each call returns a new driver owned by the caller, so benchmarks don't share a
// scene.
std::unique_ptr<FrameDriver> pixel_driver()
{
    engine::backend::install_for_tests();
    FrameDriver::Options options;
    options.echo = engine::LogCapture::Echo::Off;
    auto driver = std::make_unique<FrameDriver>(options);
    driver->set_surface(engine::testing::SdlScreenSurface::create({ 1280, 720 }));
    return driver;
}

void BM_GalleryFrame(benchmark::State& state)
{
    auto driver = pixel_driver();
    driver->run_scene(gallery::create_scene());
    driver->run_frames(120); // every text rasterised, every texture uploaded
    long long allocations = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        // The count is read right around the frame, which keeps allocations made elsewhere in the
        // loop out of the sum.
        long long before = allocation_count();
        driver->run_frames(1);
        allocations += allocation_count() - before;
        ++frames;
    }
    // An average over the timed frames: 600 allocations in 200 frames would show as 3, so a single
    // costly frame is spread out.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMillisecond);

// A full screen of 1,000 sprites of one 60 x 84 texture, drawn without ticking.
void BM_ThousandSprites(benchmark::State& state)
{
    auto driver = pixel_driver();
    engine::Texture* tile = engine::TextureCache::shared().add_image(engine::Image(60, 84, { 240, 230, 200, 255 }), "bench-tile");
    for (int i = 0; i < 1000; ++i) {
        engine::Sprite* sprite = engine::Sprite::create_with_texture(tile);
        // The steps scatter the sprites without a random source, so each run draws the same
        // picture: sprite 100 lands at 3700 % 1280 = 1140 and 5300 % 720 = 260. Rotation cycles
        // through 0, 5, 10 and 15 degrees, leaving one sprite in four upright.
        sprite->set_position(static_cast<float>((i * 37) % 1280), static_cast<float>((i * 53) % 720));
        sprite->set_rotation(static_cast<float>(i % 4) * 5.0f);
        driver->scene().add_child(sprite);
    }
    // One whole frame goes through the driver first, so first-use work stays out of the timing.
    driver->run_frames(1);
    // The cast is unchecked and holds only because pixel_driver attached this very surface type;
    // change both together.
    auto* surface = static_cast<engine::testing::SdlScreenSurface*>(driver->surface());
    for (auto _ : state) {
        // The loop takes over the driver's part here, so the render call must stay between
        // begin_frame and end_frame.
        surface->begin_frame();
        engine::Director::main().render(surface->canvas());
        surface->end_frame();
    }
    // Read once after the last frame and reported as it stands, not divided by the number of
    // iterations.
    state.counters["draw_calls"] = static_cast<double>(surface->sdl_canvas().draw_calls());
}
BENCHMARK(BM_ThousandSprites)->Unit(benchmark::kMillisecond);

void BM_CaptureGalleryToPng(benchmark::State& state)
{
    auto driver = pixel_driver();
    driver->run_scene(gallery::create_scene());
    driver->run_frames(2);
    // Each iteration writes to this same path, so a single remove after the loop cleans up.
    const std::string path = (std::filesystem::temp_directory_path() / "kqmj-bench-capture.png").string();
    for (auto _ : state) {
        if (driver->capture(path).is_error())
            state.SkipWithError("capture failed");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_CaptureGalleryToPng)->Unit(benchmark::kMillisecond);

} // namespace
