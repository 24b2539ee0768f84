// Costs of the media services on the paths the client takes often: decoding a downloaded head
// image (132 x 132, as WeChat serves them), measuring and drawing label texts, and cache hits.

#include "engine/backend/SdlTextService.h"
#include "engine/core/Ref.h"
#include "engine/media/Image.h"
#include "engine/media/Texture.h"
#include "engine/platform/Files.h"

#include <benchmark/benchmark.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The encoders call this with pieces of their output, possibly many for one image, so each piece
// is added to the string behind `context` and none replaces the last. That string must outlive the
// encode call.
void append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Builds the picture in memory, so the decode benchmarks need no sample file. Red and green climb
// by two a pixel and wrap in the byte cast (x = 131 gives 262, stored as 6), while blue takes the
// low byte of x * y.
engine::Image head_image()
{
    engine::Image image(132, 132);
    for (int y = 0; y < 132; ++y)
        for (int x = 0; x < 132; ++x)
            image.set_pixel(x, y, { static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2),
                                    static_cast<std::uint8_t>((x * y) & 0xff), 255 });
    return image;
}

// Encoding happens once, ahead of the loop, so only the decoding is timed.
void decode_head_png(benchmark::State& state)
{
    engine::Image image = head_image();
    std::string png;
    stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.pixels.data(), image.width * 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::decode_image(png));
    // The rate counts compressed bytes, not decoded pixels, so it can't be compared directly with
    // the JPEG figure, whose input has another size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * png.size()));
}
BENCHMARK(decode_head_png);

void decode_head_jpeg(benchmark::State& state)
{
    engine::Image image = head_image();
    std::string jpeg;
    // Four channels go in, but JPEG stores no alpha; 90 is the encoder's quality and affects both
    // the input size and the decoding work.
    stbi_write_jpg_to_func(append, &jpeg, image.width, image.height, 4, image.pixels.data(), 90);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::decode_image(jpeg));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * jpeg.size()));
}
BENCHMARK(decode_head_jpeg);

// The service is made on the first call and then shared by all the text benchmarks, so state it
// keeps carries over from one to the next.
engine::backend::SdlTextService& text()
{
    static auto service = engine::backend::SdlTextService::create().release_value();
    return *service;
}

void measure_label(benchmark::State& state)
{
    engine::TextStyle style;
    style.font_size = 26;
    for (auto _ : state)
        benchmark::DoNotOptimize(text().measure("房间号：123456", style));
}
BENCHMARK(measure_label);

const char* announcement = "欢迎来到红中麻将！本周末举行比赛，报名请联系客服。Welcome to the weekend tournament, "
                           "sign up in the lobby before Saturday noon.";

void measure_wrapped_announcement(benchmark::State& state)
{
    engine::TextStyle style;
    style.font_size = 24;
    style.dimensions = { 400, 0 };
    for (auto _ : state)
        benchmark::DoNotOptimize(text().measure(announcement, style));
}
BENCHMARK(measure_wrapped_announcement);

// A text never measured before (what a new notice or a new record row costs).
void measure_wrapped_announcement_first_time(benchmark::State& state)
{
    engine::TextStyle style;
    style.font_size = 24;
    style.dimensions = { 400, 0 };
    std::size_t round = 0;
    for (auto _ : state) {
        // The counter goes in front ("0欢迎…", "1欢迎…"), so texts differ from their first character.
        // Building the string is part of the measured time.
        std::string text = std::to_string(round++) + announcement; // every line is new
        // The local string hides the function of the same name, hence the leading `::`.
        benchmark::DoNotOptimize(::text().measure(text, style));
    }
}
BENCHMARK(measure_wrapped_announcement_first_time);

void render_label(benchmark::State& state)
{
    engine::TextStyle style;
    style.font_size = 26;
    // The argument is the outline width: 0 gives the plain label and 2 the outlined one, so the
    // gap between the two runs is the outline's cost.
    style.outline_width = static_cast<int>(state.range(0));
    style.outline_color = { 0, 0, 0, 255 };
    for (auto _ : state)
        benchmark::DoNotOptimize(text().render("房间号：123456", style));
}
BENCHMARK(render_label)->Arg(0)->Arg(2);

void texture_cache_hit(benchmark::State& state)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kqmj-bench-" + std::to_string(::getpid()));
    // The texture is asked for by a relative name, so the search path has to point at this folder
    // before the first add_image.
    engine::Files::shared().set_search_paths({ folder.string() });
    engine::Image image = head_image();
    (void)engine::save_png(image, (folder / "head/1Idex2.png").string());
    // This first request does the loading, which leaves the loop with repeat requests only.
    engine::TextureCache::shared().add_image("head/1Idex2.png");
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::TextureCache::shared().add_image("head/1Idex2.png"));
    // The cache is shared by the whole process, so it is emptied here to keep this texture out of
    // later benchmarks.
    engine::TextureCache::shared().clear();
    engine::ReleasePool::current().drain();
    std::filesystem::remove_all(folder);
}
BENCHMARK(texture_cache_hit);

} // namespace
