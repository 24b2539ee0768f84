// datastream pops and the tagged-field reader over arbitrary bytes: the first byte of each step
// chooses what to pop next; nothing may read past the stream or grow without bound.

#include "GameLib/Platform/PFDefine/PacketHelper.h"
#include "GameLib/Platform/PFDefine/datastream.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The plan length is capped at what follows byte 0: with 10 input bytes and data[0] = 3, the
    // plan is bytes 1 to 3 and the stream gets the last 6.
    const std::size_t plan_size = std::min<std::size_t>(data[0], size - 1);
    const std::uint8_t* plan = data + 1;
    datastream stream(data + 1 + plan_size, static_cast<int>(size - 1 - plan_size));
    const std::size_t start = stream.size();

    // A pop that consumes nothing still uses up a plan byte, so there are at most 255 steps.
    for (std::size_t step = 0; step < plan_size && !stream.empty(); ++step) {
        std::size_t before = stream.size();
        switch (plan[step] % 11) {
        case 0: { unsigned char v; stream.popValue(v); break; }
        case 1: { unsigned short v; stream.popValue(v); break; }
        case 2: { int v; stream.popValue(v); break; }
        case 3: { unsigned int v; stream.popValue(v); break; }
        case 4: { long long v; stream.popValue(v); break; }
        case 5: { std::string v; stream.popValue(v); if (v.size() > start) std::abort(); break; }
        case 6: { datastream v; stream.popValueData(v); if (v.size() > start) std::abort(); break; }
        // A 40-byte stream allows at most 11 elements here, so a huge element count in the data
        // cannot size the vector.
        case 7: { std::vector<int> v; stream.popValueVector(v); if (v.size() > start / 4 + 1) std::abort(); break; }
        case 8: { std::vector<std::string> v; stream.popValueVector(v); if (v.size() > start / 4 + 1) std::abort(); break; }
        case 9: { std::vector<unsigned char> v; stream.popValueVector(v); if (v.size() > start) std::abort(); break; }
        // The modulo keeps the request within raw: plan byte 186 picks this case and asks for 16
        // bytes, the whole buffer.
        case 10: { char raw[16]; stream.popValue(raw, plan[step] % 17u); break; }
        }
        if (stream.size() > before)
            std::abort();
    }

    // The same bytes as a tagged area.
    CRecvPacketHelper recv(data, static_cast<unsigned short>(std::min<std::size_t>(size, 0xFFFF)));
    tagDataDescribe describe;
    std::size_t walked = 0;
    for (;;) {
        void* entry = recv.GetData(describe);
        if (describe.wDataType == 0)
            break;
        // Each field counts at least 4 bytes even when its data is empty, so a reader that stops
        // advancing soon passes size and aborts instead of looping forever.
        walked += 4u + describe.wDataSize;
        if (walked > size)
            std::abort();
        // Volatile keeps the compiler from dropping the reads, which let ASan check the field's
        // whole extent.
        volatile std::uint8_t sum = 0;
        for (std::uint16_t i = 0; entry && i < describe.wDataSize; ++i)
            sum = static_cast<std::uint8_t>(sum + static_cast<const std::uint8_t*>(entry)[i]);
    }
    return 0;
}
