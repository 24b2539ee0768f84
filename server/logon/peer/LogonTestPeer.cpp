/*
 * Drives the logon protocol from the client's end over one blocking socket. Outgoing records pass
 * through the codec and then write_all; incoming bytes pass from fill into the codec, and receive
 * takes whole messages out of it. sign_in and call build complete conversations on top, each on a
 * link of its own that closes when the peer goes out of scope. The codec carries state from packet
 * to packet, so packets must be written in the order they were encoded.
 */
#include "server/logon/peer/LogonTestPeer.h"

#include "GameLib/Kernel/network/TCPHead.h"

#include <arpa/inet.h>
#include <cerrno>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kqsrv {

namespace {

// Clears the field first, so no stale bytes are sent and the text always ends in a zero. Longer
// text is cut: a 32-byte field takes at most 31 characters. The size must be at least 1, or `size
// - 1` would wrap around.
void put_text(char* field, std::size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

} // namespace

LogonTestPeer::LogonTestPeer(int fd, const kqwire::CipherTables& tables)
    : m_fd(fd)
    , m_codec(tables)
{
}

LogonTestPeer::~LogonTestPeer()
{
    close();
}

void LogonTestPeer::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Marks the socket as gone, so a second call, such as the one from the destructor, does not
    // close a descriptor number that may have been reused.
    m_fd = -1;
}

engine::Result<int> open_loopback_link(std::uint16_t port, const std::string& local_address)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return engine::Error::from_errno("peer: socket");
    // The error is built as the argument, before ::close runs, so errno is read before closing can
    // change it.
    const auto failed = [fd](engine::Error error) {
        ::close(fd);
        return error;
    };
    // The port stays 0, so the system picks a free one and several peers can share one local
    // address.
    sockaddr_in local {};
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, local_address.c_str(), &local.sin_addr) != 1)
        return failed(engine::Error::with_message("peer: not an IPv4 address: " + local_address));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0)
        return failed(engine::Error::from_errno("peer: bind " + local_address));
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in remote {};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) < 0)
        return failed(engine::Error::from_errno("peer: connect to port " + std::to_string(port)));
    return fd;
}

engine::Result<std::unique_ptr<LogonTestPeer>> LogonTestPeer::connect(
    std::uint16_t port, const std::string& local_address, const kqwire::CipherTables& tables)
{
    int fd = TRY(open_loopback_link(port, local_address));
    return std::unique_ptr<LogonTestPeer>(new LogonTestPeer(fd, tables));
}

engine::Result<void> LogonTestPeer::write_all(std::span<const std::uint8_t> bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed link into an error instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return engine::Error::from_errno("peer: send");
        sent += static_cast<std::size_t>(n);
    }
    return {};
}

engine::Result<void> LogonTestPeer::send_raw(std::span<const std::uint8_t> bytes)
{
    return write_all(bytes);
}

engine::Result<void> LogonTestPeer::send(std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload)
{
    auto packet = TRY(encode(main, sub, payload));
    return write_all(packet);
}

engine::Result<std::vector<std::uint8_t>> LogonTestPeer::encode(
    std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload)
{
    return m_codec.encode(main, sub, payload);
}

// Waits for input until the deadline and feeds one chunk to the codec. True means only that bytes
// arrived, not that a message is complete, so callers loop.
bool LogonTestPeer::fill(std::chrono::steady_clock::time_point deadline)
{
    if (m_eof || m_fd < 0)
        return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry { m_fd, POLLIN, 0 };
    // A negative time-out would make poll wait forever, so a passed deadline becomes 0, which
    // still picks up data that has already arrived.
    int ready = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
    if (ready <= 0)
        return false;
    std::uint8_t chunk[65536];
    ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    // 0 is an orderly close and a negative value an error; both end the input for good, and later
    // calls return at once.
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_codec.feed(std::span(chunk, static_cast<std::size_t>(n)));
    return true;
}

engine::Result<PeerMessage> LogonTestPeer::receive(std::chrono::milliseconds timeout)
{
    // One deadline covers the whole call, so a stream of heartbeats or partial packets does not
    // extend the wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The codec is asked before the socket, because one read can bring several packets and the
        // later ones would otherwise wait for new bytes.
        std::optional<PeerMessage> message = TRY(m_codec.next());
        if (!message) {
            if (!fill(deadline))
                return engine::Error::with_message(
                    m_eof ? "peer: the server closed the link" : "peer: no reply in time");
            continue;
        }
        if (message->is_heartbeat()) {
            // The heartbeat goes back with the same codes and payload. It is answered only while
            // receive is being called, so a peer that is left idle stays silent.
            TRY(send(message->main, message->sub, message->payload));
            if (m_heartbeats_visible)
                return std::move(*message);
            continue;
        }
        return std::move(*message);
    }
}

// Reads until the link ends or the time is up. fill returns false in both cases, and `m_eof` tells
// them apart.
bool LogonTestPeer::closed_by_server(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_eof) {
        if (!fill(deadline))
            return m_eof;
        // Nobody will decode this input, so it is discarded rather than left to pile up.
        m_codec.drop_input();
    }
    return true;
}

CMD_GP_LogonAccounts logon_request(const std::string& accounts, const std::string& password)
{
    // Zeroed first, because send_record sends the record's raw bytes, including fields not set
    // here.
    CMD_GP_LogonAccounts request {};
    request.lead = LOGON_LEAD;
    request.tail = LOGON_TAIL;
    put_text(request.accounts, sizeof request.accounts, accounts);
    put_text(request.password, sizeof request.password, password);
    return request;
}

CMD_GP_RegisterAccounts register_request(
    const std::string& accounts, const std::string& password, const std::string& nickname, std::uint8_t gender)
{
    CMD_GP_RegisterAccounts request {};
    request.lead = LOGON_LEAD;
    request.tail = LOGON_TAIL;
    request.gender = gender;
    put_text(request.accounts, sizeof request.accounts, accounts);
    put_text(request.password, sizeof request.password, password);
    put_text(request.nickName, sizeof request.nickName, nickname);
    return request;
}

std::string text_at(const std::vector<std::uint8_t>& payload, std::size_t at)
{
    std::string text;
    // Stops at the payload's end if there is no zero byte; a start beyond the end gives an empty
    // text.
    for (std::size_t i = at; i < payload.size() && payload[i] != 0; ++i)
        text.push_back(static_cast<char>(payload[i]));
    return text;
}

// Holds one conversation and collects what the server says. A refusal is not an error here: it
// ends up in `refusals` with the outcome returned normally. Errors are kept for a failed link, a
// packet that cannot be decoded or a missing reply.
engine::Result<SignInOutcome> sign_in(std::uint16_t port, const std::string& accounts, const std::string& password,
    const std::string& nickname, std::uint8_t gender, const std::string& local_address)
{
    auto peer = TRY(LogonTestPeer::connect(port, local_address));
    TRY(peer->send_record(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logon_request(accounts, password)));
    SignInOutcome outcome;
    bool registered = false;
    for (;;) {
        PeerMessage message = TRY(peer->receive());
        outcome.order.emplace_back(message.main, message.sub);
        if (message.main == MDM_GP_LOGON && message.sub == SUB_GP_LOGON_FAILURE) {
            // Read before the message is moved into `refusals`. A payload too short to hold a code
            // counts as 0.
            std::uint32_t code = message.payload.size() >= 4 ? kqwire::read_u32le(message.payload.data()) : 0;
            outcome.refusals.push_back(std::move(message));
            bool unknown = code == LOGON_CODE_UNKNOWN_ACCOUNT || code == LOGON_CODE_UNKNOWN_ACCOUNT_ALT;
            // Only the first refusal for an unknown account leads to a registration. A second one
            // ends the loop, so the two sides cannot go round in circles.
            if (!unknown || registered)
                break;
            registered = true;
            TRY(peer->send_record(
                MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, register_request(accounts, password, nickname, gender)));
            continue;
        }
        if (message.main == MDM_GP_LOGON && message.sub == SUB_GP_LOGON_SUCCESS) {
            outcome.success = message.as<CMD_GP_LogonSuccess>();
            // The nickname follows the fixed part of the record, so it is read from the payload
            // separately.
            outcome.success_nickname = text_at(message.payload, CMD_GP_LogonSuccess_FIXED);
        } else if (message.main == MDM_GP_SERVER_LIST && message.sub == SUB_GP_LIST_KIND) {
            // Takes whole records only and ignores a shorter remainder: with 10-byte records, 25
            // bytes give two. Further list messages append to the same vector.
            for (std::size_t at = 0; at + sizeof(tagGameKind) <= message.payload.size(); at += sizeof(tagGameKind)) {
                tagGameKind kind;
                // Copied rather than cast, since a record inside the payload need not be aligned
                // for its type.
                std::memcpy(&kind, message.payload.data() + at, sizeof kind);
                outcome.kinds.push_back(kind);
            }
        } else if (message.main == MDM_GP_SERVER_LIST && message.sub == SUB_GP_LIST_SERVER) {
            for (std::size_t at = 0; at + sizeof(tagGameServer) <= message.payload.size();
                 at += sizeof(tagGameServer)) {
                tagGameServer server;
                std::memcpy(&server, message.payload.data() + at, sizeof server);
                outcome.servers.push_back(server);
            }
        } else if (message.main == MDM_GP_SERVER_LIST && message.sub == SUB_GP_LIST_FINISH) {
            outcome.list_finished = true;
        } else if (message.main == MDM_GP_LOGON && message.sub == SUB_GP_LOGON_FINISH) {
            outcome.logon_finished = true;
            break;
        }
    }
    return outcome;
}

// Reply i belongs to request i. The first failure returns an error and drops the replies gathered
// so far.
engine::Result<std::vector<PeerMessage>> call(std::uint16_t port,
    const std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>>& requests, const std::string& local_address)
{
    auto peer = TRY(LogonTestPeer::connect(port, local_address));
    std::vector<PeerMessage> replies;
    // One at a time, as a call mission does: the next request goes out after the last reply.
    for (const auto& [sub, payload] : requests) {
        TRY(peer->send(MDM_GP_USER_SERVICE, sub, payload));
        replies.push_back(TRY(peer->receive()));
    }
    return replies;
}

} // namespace kqsrv
