#pragma once
// A blocking client of the logon protocol on the wire library alone, for the loopback tests and
// the load check: it frames and enciphers as the client does (the key travels in its first
// packet), answers heartbeats by itself, and can bind its end to any loopback address, so one
// machine can play several players "from different addresses" (127.0.0.2, 127.0.0.3, ...).
//
// Not thread-safe; one peer per thread.

#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "server/logon/peer/PacketCodec.h"

#include "engine/core/Result.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kqsrv {

class LogonTestPeer {
public:
    static constexpr std::chrono::milliseconds kPatience { 20000 };

    // `tables`: the cipher constants to speak with (a server may run with its deployment's own).
    static engine::Result<std::unique_ptr<LogonTestPeer>> connect(std::uint16_t port,
        const std::string& local_address = "127.0.0.1", const kqwire::CipherTables& tables = kqwire::cipher_tables());
    ~LogonTestPeer();
    LogonTestPeer(const LogonTestPeer&) = delete;
    LogonTestPeer& operator=(const LogonTestPeer&) = delete;

    engine::Result<void> send(std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload = {});
    template <typename Record>
    engine::Result<void> send_record(std::uint16_t main, std::uint16_t sub, const Record& record)
    {
        return send(main, sub, std::span(reinterpret_cast<const std::uint8_t*>(&record), sizeof(Record)));
    }
    // Bytes exactly as given, for malformed input.
    engine::Result<void> send_raw(std::span<const std::uint8_t> bytes);
    // One packet as send() would write it (the cipher moves on), for sending several at once.
    engine::Result<std::vector<std::uint8_t>> encode(
        std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload = {});

    // The next message other than a heartbeat; an error when the server closes the link, a packet
    // does not decipher, or nothing arrives in time.
    engine::Result<PeerMessage> receive(std::chrono::milliseconds timeout = kPatience);
    // Whether receive() also returns the heartbeats (still answered first); off by default.
    void set_heartbeats_visible(bool visible) { m_heartbeats_visible = visible; }
    // True once the server has closed the link (what it still sends is read and dropped).
    bool closed_by_server(std::chrono::milliseconds timeout = kPatience);
    void close();

private:
    LogonTestPeer(int fd, const kqwire::CipherTables& tables);
    engine::Result<void> write_all(std::span<const std::uint8_t> bytes);
    // Reads what arrives within the time-out; false on close or time-out.
    bool fill(std::chrono::steady_clock::time_point deadline);

    int m_fd { -1 };
    PacketCodec m_codec;
    bool m_eof { false };
    bool m_heartbeats_visible { false };
};

// A blocking TCP link to 127.0.0.1:port from `local_address` (any loopback address), no delay on.
engine::Result<int> open_loopback_link(std::uint16_t port, const std::string& local_address = "127.0.0.1");

// Request records filled as the client fills them.
CMD_GP_LogonAccounts logon_request(const std::string& accounts, const std::string& password);
CMD_GP_RegisterAccounts register_request(
    const std::string& accounts, const std::string& password, const std::string& nickname, std::uint8_t gender);

// The replies of one sign-in conversation.
struct SignInOutcome {
    std::vector<PeerMessage> refusals; // (1,101) in order
    std::optional<CMD_GP_LogonSuccess> success;
    std::string success_nickname; // GBK, as sent
    std::vector<tagGameKind> kinds;
    std::vector<tagGameServer> servers;
    bool list_finished { false }; // (2,200)
    bool logon_finished { false }; // (1,102), the last message
    std::vector<std::pair<int, int>> order; // (main, sub) of every message
};

// The client's sign-in: a logon, on refusal 1 or 3 one registration on the same link, then
// everything up to the logon finish (or the next refusal). The link is closed at the end.
engine::Result<SignInOutcome> sign_in(std::uint16_t port, const std::string& accounts, const std::string& password,
    const std::string& nickname, std::uint8_t gender = 1, const std::string& local_address = "127.0.0.1");

// The replies a call link gives, one per request, in order; the link is closed at the end.
engine::Result<std::vector<PeerMessage>> call(std::uint16_t port,
    const std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>>& requests,
    const std::string& local_address = "127.0.0.1");

template <typename Record>
std::vector<std::uint8_t> record_bytes(const Record& record)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    return std::vector<std::uint8_t>(bytes, bytes + sizeof(Record));
}

// The zero-terminated text that starts at `at` in a payload (up to its end).
std::string text_at(const std::vector<std::uint8_t>& payload, std::size_t at);

} // namespace kqsrv
