/*
 * Checks decoding of PNG and JPEG bytes, loading by resource name and saving as PNG. A test builds
 * a small image in memory, encodes it with the shared helpers and compares what the engine decodes
 * with the source pixels. The failure tests damage such encoded bytes at chosen offsets, or forge
 * a header by hand, and then look at the error result and its message. Loading tests write their
 * files with put() first and reach them through the search path that the fixture has set.
 */
#include "MediaTestSupport.h"

#include "engine/media/Image.h"

#include <cstdlib>

using namespace media_test;
using engine::Color4B;
using engine::Image;

namespace {

// Compares channel by channel, alpha included. The subtraction is done in int, so 20 against 30
// gives -10 and abs makes it 10, instead of wrapping round as a byte would.
bool near(Color4B a, Color4B b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance
        && std::abs(a.a - b.a) <= tolerance;
}

// A PNG signature and IHDR chunk announcing the given size, and nothing after it.
std::string png_header_claiming(std::uint32_t width, std::uint32_t height)
{
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    // PNG integers are big-endian, so the highest byte goes first: 100000 is 0x000186A0 and is
    // written as 00 01 86 A0.
    auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((v >> shift) & 0xff));
    };
    // The chunk length counts the data alone, without type and CRC: 4 bytes of width, 4 of height
    // and the 5 below make 13.
    be32(13);
    bytes += "IHDR";
    be32(width);
    be32(height);
    // The explicit length is needed because the literal contains zero bytes, at which the plain
    // constructor would stop.
    bytes += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0); // CRC (stb does not check it)
    return bytes;
}

} // namespace

class ImageDecode : public MediaTest { };

TEST_F(ImageDecode, png_keeps_size_and_every_pixel_including_alpha)
{
    Image source = gradient(5, 3);
    auto decoded = engine::decode_image(png_bytes(source));
    ASSERT_FALSE(decoded.is_error()) << decoded.error().message;
    EXPECT_EQ(decoded.value().width, 5);
    EXPECT_EQ(decoded.value().height, 3);
    // PNG is lossless, so the whole buffer can be compared exactly. The gradient varies alpha as
    // well, so a decoder that dropped it would fail here.
    EXPECT_EQ(decoded.value().pixels, source.pixels);
    // Rows come top to bottom, as the file stores them.
    EXPECT_EQ(decoded.value().pixel(4, 0), source.pixel(4, 0));
}

TEST_F(ImageDecode, jpeg_keeps_size_and_colours_and_is_opaque)
{
    // The colour changes at x = 8, on a boundary of JPEG's 8 x 8 blocks, and the pixels sampled
    // below lie well inside each half.
    Image source(16, 8, { 220, 30, 30, 255 });
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            source.set_pixel(x, y, { 20, 40, 230, 255 });
    auto decoded = engine::decode_image(jpeg_bytes(source));
    ASSERT_FALSE(decoded.is_error()) << decoded.error().message;
    // Fatal checks, because the pixel reads below are in range only if the size is right.
    ASSERT_EQ(decoded.value().width, 16);
    ASSERT_EQ(decoded.value().height, 8);
    // JPEG is lossy, hence the tolerance of 12 per channel. It stores no alpha, so the 255 has to
    // be supplied by the decoder.
    EXPECT_TRUE(near(decoded.value().pixel(2, 4), { 220, 30, 30, 255 }, 12));
    EXPECT_TRUE(near(decoded.value().pixel(13, 4), { 20, 40, 230, 255 }, 12));
}

TEST_F(ImageDecode, anything_but_a_whole_png_or_jpeg_is_an_error)
{
    std::string png = png_bytes(gradient(8, 8));
    // The 40 bytes kept of this one below end before any picture data, since a single quantisation
    // table already takes 64.
    std::string jpeg = jpeg_bytes(gradient(8, 8));
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "empty body", "" },
        { "html error page", "<html><body>404 Not Found</body></html>" },
        { "truncated png", png.substr(0, png.size() / 2) },
        { "png signature only", png.substr(0, 8) },
        { "truncated jpeg", jpeg.substr(0, 40) },
        { "gif", "GIF89a\x01\x00\x01\x00\x80\x00\x00" },
        { "bmp", "BM" + std::string(60, '\0') },
        { "png claiming 100000 x 100000", png_header_claiming(100000, 100000) },
        { "png claiming 5000 x 5000 (too many pixels)", png_header_claiming(5000, 5000) },
        { "png claiming 0 x 10", png_header_claiming(0, 10) },
    };
    for (const auto& c : cases) {
        auto decoded = engine::decode_image(c.bytes);
        EXPECT_TRUE(decoded.is_error()) << c.what;
        // The check above is not fatal, so that the remaining cases still run; the message is read
        // only when there is an error.
        if (decoded.is_error()) {
            EXPECT_NE(decoded.error().message.find("IMAGE:"), std::string::npos) << c.what;
        }
    }
}

TEST_F(ImageDecode, png_chunks_are_checked_against_the_bytes_that_arrived)
{
    Image source = gradient(4, 4);
    std::string png = png_bytes(source);
    // This is the offset of the chunk type. The length field is the 4 bytes before it: after the
    // signature (8 bytes) and IHDR (25) the length is at 33 and the type at 37.
    std::size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);

    // A data chunk announcing 2 GB in a body of a hundred bytes: refused without allocating it.
    std::string forged = png;
    // 0x7ffffff0 is below PNG's limit of 2^31 - 1, so the length is legal in itself and is wrong
    // only against the size of the body.
    forged.replace(idat - 4, 4, std::string("\x7f\xff\xff\xf0", 4));
    auto refused = engine::decode_image(forged);
    ASSERT_TRUE(refused.is_error());
    EXPECT_NE(refused.error().message.find("truncated PNG"), std::string::npos);

    // An empty data chunk is legal and changes nothing.
    std::string empty_chunk = std::string(4, '\0') + "IDAT" + std::string(4, '\0');
    std::string with_empty = png.substr(0, idat - 4) + empty_chunk + png.substr(idat - 4);
    // The empty chunk was spliced in at idat - 4, ahead of the length field of the real one;
    // inserting at idat would split that chunk. Its CRC is plain zeros, so success also depends on
    // CRCs not being checked.
    auto decoded = engine::decode_image(with_empty);
    ASSERT_FALSE(decoded.is_error()) << decoded.error().message;
    EXPECT_EQ(decoded.value().pixels, source.pixels);
}

TEST_F(ImageDecode, jpeg_huffman_tables_with_too_many_symbols_are_refused_before_decoding)
{
    Image source = gradient(8, 8);
    std::string jpeg = jpeg_bytes(source);
    std::size_t dht = jpeg.find("\xff\xc4");
    ASSERT_NE(dht, std::string::npos);

    // Counts of 16 x 255 symbols: the decoder's tables hold 256.
    std::string forged = jpeg;
    // After the marker (2 bytes), the length (2) and the table id (1) come 16 counts, one per code
    // length, at dht + 5 to dht + 20.
    for (std::size_t k = 0; k < 16; ++k)
        forged[dht + 5 + k] = '\xff';
    auto refused = engine::decode_image(forged);
    ASSERT_TRUE(refused.is_error());
    EXPECT_NE(refused.error().message.find("Huffman"), std::string::npos);

    // The same bytes hidden after the first scan (where tables may legally follow) are found too.
    std::string late = jpeg.substr(0, jpeg.size() - 2) + forged.substr(dht, 4 + 17) + "\xff\xd9";
    // The two bytes cut from the end are the end-of-image marker, which is put back after the
    // forged table.
    EXPECT_TRUE(engine::decode_image(late).is_error());

    // Inside a metadata segment the same bytes are payload, not a table: the image still decodes.
    std::string payload = forged.substr(dht, 4 + 17);
    // A segment length counts its own two bytes, high byte first: the payload is 21 bytes, so the
    // field holds 23.
    std::string app1 = "\xff\xe1";
    app1.push_back(static_cast<char>(0));
    app1.push_back(static_cast<char>(payload.size() + 2));
    std::string with_metadata = jpeg.substr(0, 2) + app1 + payload + jpeg.substr(2);
    // The segment sits right after the two-byte start marker. To pass, the table check must step
    // over segments by their length; a plain search for the marker bytes would refuse this file.
    auto decoded = engine::decode_image(with_metadata);
    ASSERT_FALSE(decoded.is_error()) << decoded.error().message;
    EXPECT_EQ(decoded.value().width, 8);
}

TEST_F(ImageDecode, load_image_reads_resource_names_and_names_the_file_in_errors)
{
    put("head/7.png", png_bytes(gradient(2, 2)));
    put("head/broken.png", "not an image");
    auto loaded = engine::load_image("head/7.png");
    ASSERT_FALSE(loaded.is_error()) << loaded.error().message;
    EXPECT_EQ(loaded.value().pixels, gradient(2, 2).pixels);

    // The two failures differ: this file is found but cannot be decoded, the next one does not
    // exist. Both messages must carry the name as the caller gave it.
    auto broken = engine::load_image("head/broken.png");
    ASSERT_TRUE(broken.is_error());
    EXPECT_NE(broken.error().message.find("head/broken.png"), std::string::npos);
    auto missing = engine::load_image("head/none.png");
    ASSERT_TRUE(missing.is_error());
    EXPECT_NE(missing.error().message.find("head/none.png"), std::string::npos);
}

TEST_F(ImageDecode, saved_png_reloads_pixel_exact)
{
    Image source = gradient(6, 4);
    // Premultiplying by an alpha of 0 would turn 10, 20, 30 into 0, 0, 0 and the comparison at the
    // end would fail.
    source.set_pixel(0, 0, { 10, 20, 30, 0 }); // fully transparent keeps its colour (no premultiply)
    std::string path = folder() + "saved/head.png";
    ASSERT_FALSE(engine::save_png(source, path).is_error());
    auto reloaded = engine::load_image(path);
    ASSERT_FALSE(reloaded.is_error()) << reloaded.error().message;
    EXPECT_EQ(reloaded.value().width, 6);
    EXPECT_EQ(reloaded.value().height, 4);
    EXPECT_EQ(reloaded.value().pixels, source.pixels);
}

TEST_F(ImageDecode, save_refuses_empty_or_inconsistent_images_and_reports_unwritable_paths)
{
    EXPECT_TRUE(engine::save_png(Image(), folder() + "empty.png").is_error());
    Image inconsistent(4, 4);
    // A 4 x 4 image needs 64 bytes. With 10 left, an encoder trusting width and height would read
    // past the end of the buffer.
    inconsistent.pixels.resize(10);
    EXPECT_TRUE(engine::save_png(inconsistent, folder() + "bad.png").is_error());
    // A regular file now stands where the path below needs a folder, so the write cannot succeed.
    put("file", "x");
    auto unwritable = engine::save_png(gradient(2, 2), folder() + "file/under-a-file.png");
    EXPECT_TRUE(unwritable.is_error());
    // A refused save must not leave a file behind.
    EXPECT_FALSE(engine::Files::shared().exists(folder() + "empty.png"));
}
