// Head images are bytes from the network: decoding must reject, never crash or over-allocate.

#include "engine/core/Log.h"
#include "engine/media/Image.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto image = engine::decode_image(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!image.is_error()) {
        const engine::Image& decoded = image.value();
        if (decoded.pixels.size() != static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height) * 4)
            __builtin_trap();
    }
    return 0;
}
