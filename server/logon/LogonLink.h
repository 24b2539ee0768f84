#pragma once
// What the logon server keeps per connection, and the helpers every conversation of it shares.
// Internal to server/logon.

#include "server/core/Server.h"
#include "server/logon/LogonStore.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

namespace kqsrv {

struct LogonLink {
    enum class Purpose { Unknown, SignIn, Calls };
    enum class SignIn { Waiting, Refused, Done };

    std::string ip; // the peer's address without the port
    Purpose purpose { Purpose::Unknown };
    SignIn sign_in { SignIn::Waiting };
    unsigned refusals { 0 };
    // A password is being checked for this link's request; a client waits for the answer, so
    // anything it sends meanwhile is out of turn.
    bool busy { false };
};

// The address part of "a.b.c.d:port".
std::string address_of(const std::string& peer);

// Logs why the request is refused and answers false, which closes the connection.
bool refuse(Session& session, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The player behind this connection is the account's owner: its last sign-in came from here.
bool owns(const LogonLink& link, const Account& account);

// A fixed-layout request: the payload must have exactly the record's size.
template<typename Record>
bool read_exact(const Packet& packet, Record& record)
{
    if (packet.payload.size() != sizeof(Record))
        return false;
    std::memcpy(&record, packet.payload.data(), sizeof(Record));
    return true;
}

// Result codes of the logon server's refusals and answers.
namespace codes {
inline constexpr std::uint32_t kOk = 0;
inline constexpr std::uint32_t kUnknownAccount = 1; // the client registers after this one
inline constexpr std::uint32_t kWrongPassword = 2;
inline constexpr std::uint32_t kSignInAgain = 3;    // a call for a player not signed in from here
inline constexpr std::uint32_t kAccountTaken = 4;
inline constexpr std::uint32_t kBadText = 5;
inline constexpr std::uint32_t kBusy = 7;
inline constexpr std::uint32_t kUnknownUser = 1;    // main 3: no such user id
inline constexpr std::uint32_t kNoNotice = 1;
} // namespace codes

} // namespace kqsrv
