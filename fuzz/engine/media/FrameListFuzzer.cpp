// Frame lists are resource files; a broken one must be skipped line by line, never crash.

#include "engine/media/FrameList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto parsed = engine::parse_frame_list(std::string_view(reinterpret_cast<const char*>(data), size));
    // Whatever was accepted must write back and read back to the same entries.
    auto text = engine::format_frame_list(parsed.entries);
    if (text.is_error())
        __builtin_trap();
    auto again = engine::parse_frame_list(text.value());
    if (again.entries.size() != parsed.entries.size() || !again.problems.empty())
        __builtin_trap();
    return 0;
}
