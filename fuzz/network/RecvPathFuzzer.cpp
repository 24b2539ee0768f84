// The client's receive path: arbitrary bytes, split into arbitrary reads, go into the socket
// engine, which must cut, check and decipher them without ever reading or writing out of bounds,
// and hand the sink only payloads that fit a packet. Half of the inputs are first turned into
// well-formed enciphered packets so the fuzzer also reaches the delivery path.

#include "GameLib/Kernel/network/CSocketEngine.h"
#include "GameLib/Kernel/network/CipherConfig.h"
#include "server/core/Framing.h"

#include "engine/core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class CheckingSink : public ISocketEngineSink {
public:
    bool onEventTCPSocketLink() override { return true; }
    bool onEventTCPSocketShut() override { return true; }
    bool onEventTCPSocketError(int) override { return true; }
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override
    {
        if (size < 0 || size > SOCKET_TCP_PAYLOAD || (size > 0 && data == nullptr) || main > 0xFFFF || sub > 0xFFFF)
            std::abort();
        // Touch every byte: ASan reports a payload pointer that does not cover its size.
        volatile std::uint8_t sum = 0;
        for (int i = 0; i < size; ++i)
            sum = static_cast<std::uint8_t>(sum + static_cast<const std::uint8_t*>(data)[i]);
        return (sub & 0x0F) != 0x0F; // sometimes refuse, to cover the drop path
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool quiet = [] {
        engine::set_log_console_echo(false);
        return true;
    }();
    (void)quiet;
    if (size < 2)
        return 0;

    std::vector<std::uint8_t> stream;
    const bool encode = data[0] & 1;
    const std::uint8_t split = data[1];
    data += 2;
    size -= 2;
    if (encode) {
        // The input is a list of (main, sub, length, payload) records, enciphered with a session
        // keyed like the client; byte 0 bit 1 flips one byte of the result.
        kqsrv::SessionCipher cipher;
        cipher.keyed = true;
        std::size_t at = 0;
        while (at + 5 <= size) {
            std::uint16_t main = static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
            std::uint16_t sub = static_cast<std::uint16_t>(data[at + 2] | (data[at + 3] << 8));
            std::size_t length = std::min<std::size_t>(data[at + 4] * 64u, size - at - 5);
            kqsrv::encode_packet(kqwire::cipher_tables(), cipher, main, sub, { data + at + 5, length }, stream);
            at += 5 + length;
        }
        if ((split & 0x80) && !stream.empty())
            stream[split % stream.size()] ^= 0x20;
    } else {
        stream.assign(data, data + size);
    }

    CSocketEngine engine;
    CheckingSink sink;
    engine.setSocketEngineSink(&sink);
    // Reads of varying size, as a real socket hands them over.
    std::size_t piece = 1 + (split & 0x7F) * 97u;
    for (std::size_t at = 0; at < stream.size(); at += piece)
        engine.onSocketData(stream.data() + at, static_cast<int>(std::min(piece, stream.size() - at)));
    return 0;
}
