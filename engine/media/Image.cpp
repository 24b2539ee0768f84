#include "engine/media/Image.h"

#include "engine/platform/Files.h"

#include <cstring>

// Our own build of the stb codecs, not Debian's libstb: it knows only the two formats the client
// reads (every other decoder is a needless parser of downloaded bytes), it refuses absurd sizes
// before allocating, and the sanitizer and fuzzer builds instrument it along with our code.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#include <stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace engine {

namespace {

// 8192 x 8192 would be 256 MB of RGBA; no picture of this client comes near 4096 x 4096.
constexpr long long max_pixels = 4096LL * 4096LL;

bool has_prefix(std::string_view bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

bool is_png(std::string_view bytes)
{
    return has_prefix(bytes, std::string_view("\x89PNG\r\n\x1a\n", 8));
}

bool is_jpeg(std::string_view bytes)
{
    return has_prefix(bytes, std::string_view("\xff\xd8\xff", 3));
}

void append_to_string(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

} // namespace

Result<Image> decode_image(std::string_view bytes)
{
    if (!is_png(bytes) && !is_jpeg(bytes))
        return Error::with_message("IMAGE: not a PNG or JPEG image (" + std::to_string(bytes.size()) + " bytes)");
    // stb takes an int length; no image file of ours is anywhere near 2 GB.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return Error::with_message("IMAGE: image file too large");

    auto const* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Check the header first, so a forged size never reaches the allocation.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        return Error::with_message(std::string("IMAGE: unreadable image header: ") + stbi_failure_reason());
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > max_pixels)
        return Error::with_message("IMAGE: image size " + std::to_string(width) + "x" + std::to_string(height)
                                   + " refused");

    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels)
        return Error::with_message(std::string("IMAGE: cannot decode image: ") + stbi_failure_reason());
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return image;
}

Result<Image> load_image(std::string_view name)
{
    auto bytes = Files::shared().read(name);
    if (bytes.is_error())
        return Error::with_message("IMAGE: cannot read " + std::string(name) + ": " + bytes.error().message);
    auto image = decode_image(bytes.value());
    if (image.is_error())
        return Error::with_message(image.error().message + " in " + std::string(name));
    return image;
}

Result<void> save_png(const Image& image, const std::string& path)
{
    if (image.empty())
        return Error::with_message("IMAGE: cannot save an empty image to " + path);
    std::size_t expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    if (image.pixels.size() != expected)
        return Error::with_message("IMAGE: pixel buffer does not match " + std::to_string(image.width) + "x"
                                   + std::to_string(image.height) + " (saving " + path + ")");
    std::string png;
    if (!stbi_write_png_to_func(append_to_string, &png, image.width, image.height, 4, image.pixels.data(),
                                image.width * 4))
        return Error::with_message("IMAGE: cannot encode PNG for " + path);
    // Through a temporary file: a reader (the texture cache, a later run) never meets half a PNG.
    auto written = Files::shared().write_atomically(path, png);
    if (written.is_error())
        return Error::with_message("IMAGE: cannot write " + path + ": " + written.error().message);
    return {};
}

} // namespace engine
