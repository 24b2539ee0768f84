#include "engine/media/Image.h"

#include "engine/platform/Files.h"

#include <cstdlib>
#include <cstring>

// Our own build of the stb codecs, not Debian's libstb: it knows only the two formats the client
// reads (every other decoder is a needless parser of downloaded bytes), it refuses absurd sizes
// before allocating, and the sanitizer and fuzzer builds instrument it along with our code.
// stb copies zero bytes from or to a null buffer for an empty PNG data chunk: harmless, but
// undefined behaviour, on which the sanitizer build (rightly) stops. Its copies go through a
// wrapper that skips empty ones.
#include <string.h>
namespace {
inline void* copy_bytes(void* target, const void* source, std::size_t size)
{
    return size == 0 ? target : std::memcpy(target, source, size);
}
} // namespace
#define memcpy(target, source, size) copy_bytes(target, source, size)

// A few hundred bytes can ask stb for gigabytes (a PNG data chunk's declared length, a zlib
// stream that inflates a thousandfold), and head images are bytes from the network. No single
// buffer of a legitimate image of ours (at most 4096 x 4096) needs more than this.
namespace {
constexpr std::size_t max_decoder_allocation = std::size_t(128) << 20;
inline void* decoder_malloc(std::size_t size)
{
    return size > max_decoder_allocation ? nullptr : std::malloc(size);
}
inline void* decoder_realloc(void* block, std::size_t size)
{
    return size > max_decoder_allocation ? nullptr : std::realloc(block, size);
}
} // namespace
#define STBI_MALLOC(size) decoder_malloc(size)
#define STBI_REALLOC(block, size) decoder_realloc(block, size)
#define STBI_FREE(block) std::free(block)

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#include <stb_image.h>

#undef memcpy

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

// stb_image 2.27 (the version Debian 12 ships) trusts the symbol counts of a JPEG Huffman table:
// counts that add up to more than 256 write past its tables (fixed upstream in 2.28). Every DHT
// segment stb could read is checked here first. Up to the first scan the markers are walked as
// stb walks them, so segment payloads (EXIF, ICC profiles) are skipped by their length; from the
// first scan on, or once the walk loses step, every FF C4 left in the file is checked, which
// covers whatever stb may still read.
// Every PNG chunk before the end marker must hold the bytes its length announces: stb sizes its
// buffer by that length before it reads the data.
bool png_chunks_complete(std::string_view bytes)
{
    auto be32 = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 24
            | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 16
            | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 8
            | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 3]));
    };
    std::size_t i = 8;
    while (i + 8 <= bytes.size()) {
        std::uint32_t length = be32(i);
        if (bytes.substr(i + 4, 4) == "IEND")
            return true;
        if (length > bytes.size() - (i + 8))
            return false;
        i += 12 + static_cast<std::size_t>(length);
    }
    return true; // what is left is too short for a chunk header; stb reports it
}

bool huffman_table_sane(std::string_view bytes, std::size_t marker_end)
{
    // stb reads zeros past the end of its input instead of failing, so a truncated table counts
    // the bytes that are there.
    auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0; };
    std::size_t i = marker_end;
    long left = (static_cast<long>(at(i)) << 8 | at(i + 1)) - 2;
    i += 2;
    while (left > 0 && i < bytes.size()) {
        int symbols = 0;
        for (std::size_t k = 1; k <= 16; ++k)
            symbols += at(i + k);
        if (symbols > 256)
            return false;
        i += 17 + static_cast<std::size_t>(symbols);
        left -= 17 + symbols;
    }
    return true;
}

bool jpeg_huffman_tables_sane(std::string_view bytes)
{
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t i = 2; // after SOI
    // Walk of the marker segments before the first scan, in step with stb.
    while (i < bytes.size()) {
        if (at(i) != 0xff)
            break; // stb rescans byte by byte from here: check everything that follows
        while (i < bytes.size() && at(i) == 0xff)
            ++i;
        if (i >= bytes.size())
            return true;
        unsigned char marker = at(i++);
        if (marker == 0xc4) {
            if (!huffman_table_sane(bytes, i))
                return false;
        } else if (marker == 0xda) {
            break; // entropy-coded data follows
        } else if (marker == 0xd8 || marker == 0xd9 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x00) {
            break;
        }
        if (i + 2 > bytes.size())
            return true;
        i += static_cast<std::size_t>(at(i) << 8 | at(i + 1));
    }
    for (; i + 1 < bytes.size(); ++i) {
        if (at(i) != 0xff)
            continue;
        std::size_t m = i + 1;
        while (m < bytes.size() && at(m) == 0xff)
            ++m;
        if (m < bytes.size() && at(m) == 0xc4 && !huffman_table_sane(bytes, m + 1))
            return false;
    }
    return true;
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

    if (is_png(bytes) && !png_chunks_complete(bytes))
        return Error::with_message("IMAGE: truncated PNG (a chunk runs past the end)");
    if (is_jpeg(bytes) && !jpeg_huffman_tables_sane(bytes))
        return Error::with_message("IMAGE: corrupt JPEG (Huffman table with more than 256 symbols)");

    auto const* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Check the header first, so a forged size never reaches the allocation.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        return Error::with_message(std::string("IMAGE: unreadable image header: ") + stbi_failure_reason());
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > max_pixels)
        return Error::with_message(
            "IMAGE: image size " + std::to_string(width) + "x" + std::to_string(height) + " refused");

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
    if (!stbi_write_png_to_func(
            append_to_string, &png, image.width, image.height, 4, image.pixels.data(), image.width * 4))
        return Error::with_message("IMAGE: cannot encode PNG for " + path);
    // Through a temporary file: a reader (the texture cache, a later run) never meets half a PNG.
    auto written = Files::shared().write_atomically(path, png);
    if (written.is_error())
        return Error::with_message("IMAGE: cannot write " + path + ": " + written.error().message);
    return {};
}

Image shrink_image(const Image& image, int factor)
{
    if (factor < 2)
        return image;
    Image out(image.width / factor, image.height / factor);
    const int n = factor * factor;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sum[4] = {};
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const Color4B c = image.pixel(x * factor + dx, y * factor + dy);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
                }
            }
            out.set_pixel(x, y,
                { static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
                    static_cast<std::uint8_t>(sum[2] / n), static_cast<std::uint8_t>(sum[3] / n) });
        }
    }
    return out;
}

} // namespace engine
