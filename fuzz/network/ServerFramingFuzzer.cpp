// The servers' receive path: arbitrary bytes into one session's frame reader.

#include "server/core/Framing.h"

#include "GameLib/Kernel/network/CipherConfig.h"

#include "engine/core/Log.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool quiet = [] {
        engine::set_log_console_echo(false);
        return true;
    }();
    (void)quiet;
    // Cipher and reader outlive the single feed, so a packet split across pieces can be completed
    // by a later one.
    kqsrv::SessionCipher cipher;
    kqsrv::FrameReader reader;
    // Byte 0 sets the read size, from 1 to 3316 bytes, and is also fed as data: a value of 2 gives
    // pieces of 27 bytes.
    std::size_t piece = size > 0 ? 1 + data[0] * 13u : 1;
    for (std::size_t at = 0; at < size; at += piece) {
        auto status = reader.feed(kqwire::cipher_tables(), cipher, { data + at, std::min(piece, size - at) },
                                  [](const kqsrv::Packet& packet) {
                                      if (packet.payload.size() > kqsrv::kMaxPayload)
                                          std::abort();
                                      volatile std::uint8_t sum = 0;
                                      for (std::uint8_t b : packet.payload)
                                          sum = static_cast<std::uint8_t>(sum + b);
                                      return true;
                                  });
        // Any status but Ok ends the session's input, so the check below applies only to a reader
        // that accepted the piece.
        if (status != kqsrv::FrameReader::Status::Ok)
            break;
        if (reader.held() >= SOCKET_TCP_PACKET)
            std::abort(); // a complete packet would have been cut
    }
    return 0;
}
