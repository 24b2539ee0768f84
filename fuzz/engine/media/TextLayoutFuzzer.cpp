// Announcement and chat texts come from servers and players: any bytes must lay out in bounds.

#include "engine/media/TextLayout.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

class ByteMeasurer final : public engine::LineMeasurer {
public:
    int line_width(std::string_view line) override { return static_cast<int>(line.size()) * 7; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    engine::TextStyle style;
    style.dimensions = { static_cast<float>(data[0]), static_cast<float>(data[1] & 0x7f) };
    ByteMeasurer measurer;
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    engine::TextLayout layout = engine::layout_text(text, style, 12, data[1] >> 7, measurer);
    std::size_t covered = 0;
    for (const auto& line : layout.lines) {
        // Every line is a piece of the text.
        if (line.text.data() < text.data() || line.text.data() + line.text.size() > text.data() + text.size())
            __builtin_trap();
        covered += line.text.size();
    }
    if (covered > text.size() || layout.width > engine::max_text_extent || layout.height > engine::max_text_extent)
        __builtin_trap();
    return 0;
}
