#pragma once
// Who sits in a chair, as a table's game sees it: a remote player (a link of the server core), a
// bot in this process, or a test player. The game hands each seat only what that seat may see.

#include <cstdint>
#include <span>

namespace kqsrv::game {

class Seat {
public:
    virtual ~Seat() = default;
    virtual std::uint32_t user_id() const = 0;
    // One message for this seat. A seat that cannot take it now (a link gone, a client before its
    // game option) drops it; the game never waits for a seat.
    virtual void deliver(std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload) = 0;
};

} // namespace kqsrv::game
