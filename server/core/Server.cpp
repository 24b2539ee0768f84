/*
 * Accepts TCP sessions with epoll, turns received bytes into handler calls and passes enciphered
 * replies to the write loops. Each iteration of run() handles socket events and posted functions,
 * then due timers, and ends in reap(), which flushes queued output, removes finished sessions and
 * submits the commands gathered meanwhile. Code that ends a session only sets m_dead or m_closing;
 * the Session object stays in place until reap() erases it, so references held during the
 * iteration remain valid. Other threads reach the loop through two mutex-guarded lists, posted
 * functions and failed session ids, and an eventfd that wakes it.
 */
#include "server/core/Server.h"

#include "GameLib/Kernel/network/CipherConfig.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kqsrv {

namespace {

// Size of the stack buffer for one recv; four full reads use up the budget below.
constexpr std::size_t kReadChunk = 64 * 1024;
// Bytes read from one session per wake-up, so one busy peer cannot starve the others.
constexpr std::size_t kReadBudget = 256 * 1024;

// How often silent sessions are looked for: a tenth of the allowed silence, so a session is
// closed at most 10% late, but never more than once every 10 ms or less than once a second.
std::chrono::milliseconds silence_sweep_interval(std::chrono::milliseconds silence)
{
    // A silence of 500 ms gives a sweep every 50 ms; 60 s would give 6 s and is cut to 1 s; 20 ms
    // would give 2 ms and is raised to 10 ms.
    return std::clamp(silence / 10, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
}

std::uint32_t handler_key(std::uint16_t main, std::uint16_t sub)
{
    // The cast comes before the shift because a 16-bit value would otherwise be promoted to signed
    // int. Example: (3, 302) gives 3 * 65536 + 302 = 196910.
    return (static_cast<std::uint32_t>(main) << 16) | sub;
}

std::string peer_text(const sockaddr_in& address)
{
    // Starts out empty so that a failed conversion still leaves a valid string.
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

} // namespace

unsigned write_loop_count(unsigned config_value)
{
    // A configured 20 is cut to 8. For 0 the hardware count is used, and as that may be reported
    // as 0 when unknown, the lower bound of 1 matters: sessions are assigned with a modulo by the
    // number of loops.
    if (config_value > 0)
        return std::min(config_value, kMaxWriteLoops);
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWriteLoops);
}

// Takes an already started va_list, so the variadic caller does the va_start and va_end. A handler
// can return the result directly: dispatch() takes the false as a refusal and marks the session
// dead.
bool refuse_session(Session& session, const char* part, const char* format, std::va_list args)
{
    char reason[256];
    // Cuts a longer reason to 255 characters plus the terminator.
    std::vsnprintf(reason, sizeof reason, format, args);
    engine::log_format(engine::LogLevel::Warning, "%s: session %llu from %s: %s, closing", part,
        static_cast<unsigned long long>(session.id()), session.peer().c_str(), reason);
    return false;
}

// --- Session ---

Session::Session(Server& server, SessionId id, int fd, std::string peer)
    : m_server(server)
    , m_id(id)
    , m_fd(fd)
    , m_peer(std::move(peer))
    , m_unsent(std::make_shared<std::atomic<std::size_t>>(0))
{
}

// Enciphers straight into m_out and touches the server's flush list without a lock, so it must run
// on the loop thread. Other threads go through Server::send, which takes an id.
bool Session::send(std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload)
{
    if (m_dead || m_closing)
        return false;
    if (!m_cipher.keyed) {
        engine::log_format(engine::LogLevel::Warning, "SRV: %s: no send to session %llu before its first packet",
            m_server.m_config.name.c_str(), static_cast<unsigned long long>(m_id));
        return false;
    }
    if (payload.size() > kMaxPayload) {
        engine::log_format(engine::LogLevel::Error, "SRV: %s: (%u, %u) payload of %zu bytes does not fit a packet",
            m_server.m_config.name.c_str(), main, sub, payload.size());
        return false;
    }
    // Counts both the bytes still in m_out and those already handed to the write loop. With the
    // default cap of 1048576, 1048000 bytes waiting and a payload of 600 are already over it
    // before the header is added.
    std::size_t waiting = m_out.size() + m_unsent->load();
    if (waiting + SIZE_TCP_HEAD + payload.size() > m_server.m_config.max_send_queue) {
        engine::log_format(engine::LogLevel::Warning,
            "SRV: %s: session %llu does not read (%zu bytes waiting), closing", m_server.m_config.name.c_str(),
            static_cast<unsigned long long>(m_id), waiting);
        // Only marked, not erased: the caller may be walking m_sessions, as send_heartbeats()
        // does, or still be using this reference.
        m_dead = true;
        return false;
    }
    bool encoded = encode_packet(m_server.m_tables, m_cipher, main, sub, payload, m_out);
    // Handed to the write loop at the end of the loop iteration, together with everything else
    // queued for this session meanwhile: one write for a burst of broadcasts.
    m_server.schedule_flush(*this);
    return encoded;
}

bool Session::send(std::uint16_t main, std::uint16_t sub, const void* data, std::size_t size)
{
    // A null pointer is sent as an empty payload, whatever size says.
    return send(main, sub, std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), data ? size : 0));
}

void Session::close()
{
    // From here send() refuses new messages and dispatch() reports that reading should stop, while
    // bytes already in m_out still go out. Calling it again changes nothing.
    m_closing = true;
    m_server.schedule_flush(*this);
}

// --- Server ---

Server::Server(ServerConfig config)
    : m_config(std::move(config))
    , m_tables(m_config.tables ? *m_config.tables : kqwire::cipher_tables())
{
}

// If any step fails, the half-built server is destroyed on return; the descriptors start at -1, so
// the destructor closes just those that were opened. The write loops are created here but started
// in run().
engine::Result<std::unique_ptr<Server>> Server::create(ServerConfig config)
{
    std::unique_ptr<Server> server(new Server(std::move(config)));
    TRY(server->open_listener());
    unsigned writers = write_loop_count(server->m_config.write_loops);
    for (unsigned i = 0; i < writers; ++i) {
        // The raw pointer is enough because ~Server destroys the write loops before the members
        // that take_failed() uses.
        auto loop = TRY(WriteLoop::create(server->m_config.name + " writer " + std::to_string(i),
            [raw = server.get()](std::vector<SessionId>&& failed) { raw->take_failed(std::move(failed)); }));
        server->m_writers.push_back(std::move(loop));
    }
    // One command list per write loop, under the same index as in m_writers.
    server->m_commands.resize(writers);
    return server;
}

Server::~Server()
{
    // Joins the thread of start() first, as the loop uses everything torn down below.
    stop();
    m_writers.clear(); // their threads end; the sockets they were told to close are closed
    for (auto& [id, session] : m_sessions)
        if (session->m_fd >= 0)
            ::close(session->m_fd);
    // Holds raw pointers into m_sessions, so it is emptied before the sessions go.
    m_to_flush.clear();
    m_sessions.clear();
    // Closed after the write loops have ended, since take_failed() writes to m_wake_fd from their
    // threads.
    for (int fd : { m_listen_fd, m_epoll_fd, m_wake_fd }) {
        if (fd >= 0)
            ::close(fd);
    }
}

engine::Result<void> Server::open_listener()
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_config.port);
    // inet_pton does no name lookup, so a host such as "localhost" is refused here.
    if (inet_pton(AF_INET, m_config.host.c_str(), &address.sin_addr) != 1)
        return engine::Error::with_message("not a numeric IPv4 address: " + m_config.host);

    m_listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listen_fd < 0)
        return engine::Error::from_errno("socket");
    // Lets a restarted server bind its port while connections of the previous run are still in
    // TIME_WAIT.
    int on = 1;
    ::setsockopt(m_listen_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0)
        return engine::Error::from_errno("bind " + m_config.host + ":" + std::to_string(m_config.port));
    if (::listen(m_listen_fd, m_config.listen_backlog) < 0)
        return engine::Error::from_errno("listen");
    // With port 0 the kernel picks the port at bind, so the real one is read back for port().
    socklen_t length = sizeof address;
    if (::getsockname(m_listen_fd, reinterpret_cast<sockaddr*>(&address), &length) < 0)
        return engine::Error::from_errno("getsockname");
    m_port = ntohs(address.sin_port);

    m_epoll_fd = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll_fd < 0)
        return engine::Error::from_errno("epoll_create1");
    // Non-blocking, so reading it with a zero counter cannot stall the loop.
    m_wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake_fd < 0)
        return engine::Error::from_errno("eventfd");
    for (int fd : { m_listen_fd, m_wake_fd }) {
        epoll_event event {};
        // Level-triggered: a descriptor is reported again for as long as it has something unread.
        // accept_all() and read_session() rely on this when they return early.
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (::epoll_ctl(m_epoll_fd, EPOLL_CTL_ADD, fd, &event) < 0)
            return engine::Error::from_errno("epoll_ctl");
    }
    engine::log_format(
        engine::LogLevel::Info, "SRV: %s listening on %s:%u", m_config.name.c_str(), m_config.host.c_str(), m_port);
    return {};
}

void Server::on(std::uint16_t main, std::uint16_t sub, Handler handler)
{
    // Registering the same pair again replaces the earlier handler.
    m_handlers[handler_key(main, sub)] = std::move(handler);
}

bool Server::on_loop_thread() const
{
    // While no loop runs the stored id is the default one, which matches no running thread, so
    // send() and close() by id are posted then.
    return m_loop_thread.load() == std::this_thread::get_id();
}

// Functions run on the loop thread in the order they were posted. One posted before run() is not
// lost: the eventfd stays readable, so the first epoll_wait returns at once.
void Server::post(std::function<void()> function)
{
    {
        std::lock_guard lock(m_posted_mutex);
        m_posted.push_back(std::move(function));
    }
    wake();
}

void Server::wake()
{
    // The eventfd adds up its writes, so several wakes may show as one event. That suffices
    // because the loop takes the whole list each time. A write can fail on a full counter, but
    // then the descriptor is readable anyway.
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake_fd, &one, sizeof one);
}

void Server::send(SessionId id, std::uint16_t main, std::uint16_t sub, std::vector<std::uint8_t> payload)
{
    // Captures the id, not a Session pointer, because the session may be erased before a posted
    // call runs; find() then returns null and the message is dropped.
    auto deliver = [this, id, main, sub, payload = std::move(payload)] {
        if (Session* session = find(id))
            session->send(main, sub, payload);
    };
    // Run directly on the loop thread, so the message keeps its place among the loop's other
    // sends.
    if (on_loop_thread()) {
        deliver();
        return;
    }
    post(std::move(deliver));
}

void Server::close(SessionId id)
{
    auto closer = [this, id] {
        if (Session* session = find(id))
            session->close();
    };
    if (on_loop_thread()) {
        closer();
        return;
    }
    post(std::move(closer));
}

Session* Server::find(SessionId id)
{
    // A session marked dead or closing is still found until reap() erases it, so callers that care
    // must check the flags.
    auto it = m_sessions.find(id);
    return it == m_sessions.end() ? nullptr : it->second.get();
}

void Server::start()
{
    // Also true for a loop that has ended but was not joined yet; stop() has to come before
    // another start().
    if (m_thread.joinable())
        return;
    // Cleared before the thread exists, so a stop() right after start() is not overwritten.
    m_stop = false;
    m_thread = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "kq-serve"); // for top -H and perf
        auto result = run();
        if (result.is_error())
            engine::log_error("SRV: " + m_config.name + ": " + result.error().message);
    });
}

void Server::stop()
{
    // Set before the wake, so the woken loop sees it.
    m_stop = true;
    if (m_wake_fd >= 0)
        wake();
    // A handler may call stop() on the loop thread, which cannot join itself; the join is then
    // left to a later stop() or the destructor. When run() was called directly there is no thread
    // to join, and stop() returns without waiting for the loop.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

// Does not reset m_stop, so a stop() made before a direct run() leads straight to the shutdown
// part.
engine::Result<void> Server::run()
{
    m_loop_thread = std::this_thread::get_id();
    for (auto& writer : m_writers)
        writer->start();
    auto started = std::chrono::steady_clock::now();
    m_next_heartbeat = started + m_config.heartbeat_interval;
    m_next_silence_sweep = started + silence_sweep_interval(m_config.silence_timeout);
    std::vector<epoll_event> events(64);
    while (!m_stop) {
        int count = ::epoll_wait(
            m_epoll_fd, events.data(), static_cast<int>(events.size()), next_wait(std::chrono::steady_clock::now()));
        if (count < 0) {
            // A signal interrupted the wait; going round again also checks m_stop.
            if (errno == EINTR)
                continue;
            auto error = engine::Error::from_errno("epoll_wait");
            // Same teardown as a normal stop: mark everything, let reap() queue the commands, then
            // stop the write loops.
            for (auto& [id, session] : m_sessions)
                session->m_dead = true;
            reap();
            for (auto& writer : m_writers)
                writer->stop();
            m_loop_thread = std::thread::id {};
            return error;
        }
        for (int i = 0; i < count; ++i) {
            int fd = events[static_cast<std::size_t>(i)].data.fd;
            std::uint32_t flags = events[static_cast<std::size_t>(i)].events;
            if (fd == m_listen_fd) {
                accept_all();
                continue;
            }
            if (fd == m_wake_fd) {
                std::uint64_t value = 0;
                // The counter is reset before the lists are taken. The other way round, a function
                // posted between the two steps would lose its wake-up and could wait until some
                // other event.
                [[maybe_unused]] ssize_t n = ::read(m_wake_fd, &value, sizeof value);
                run_posted();
                mark_failed();
                continue;
            }
            auto it = m_by_fd.find(fd);
            if (it == m_by_fd.end())
                continue;
            Session* session = find(it->second);
            if (!session)
                continue;
            // epoll reports hang-ups and errors unasked. They are handled by reading too, as recv
            // then returns what is left, the end or the error.
            if (flags & (EPOLLIN | EPOLLHUP | EPOLLERR))
                read_session(*session);
        }
        auto now = std::chrono::steady_clock::now();
        // The next beat is counted from now, not from the missed due time, so a delayed loop does
        // not send a burst to catch up.
        if (m_config.heartbeat_interval.count() > 0 && now >= m_next_heartbeat) {
            send_heartbeats();
            m_next_heartbeat = now + m_config.heartbeat_interval;
        }
        if (m_config.silence_timeout.count() > 0 && now >= m_next_silence_sweep) {
            drop_silent(now);
            m_next_silence_sweep = now + silence_sweep_interval(m_config.silence_timeout);
        }
        reap(); // writes everything this iteration queued
    }
    // A clean stop closes every session (their peers see the connection end).
    run_posted();
    // Marked dead after the last posted functions, so reap() drops bytes not yet handed over
    // instead of writing them.
    for (auto& [id, session] : m_sessions)
        session->m_dead = true;
    reap();
    for (auto& writer : m_writers)
        writer->stop(); // after the closes above are queued
    m_loop_thread = std::thread::id {};
    return {};
}

int Server::next_wait(std::chrono::steady_clock::time_point now) const
{
    std::optional<std::chrono::steady_clock::time_point> due;
    if (m_config.heartbeat_interval.count() > 0)
        due = m_next_heartbeat;
    if (m_config.silence_timeout.count() > 0)
        due = due ? std::min(*due, m_next_silence_sweep) : m_next_silence_sweep;
    if (!due)
        return -1;
    // Rounded up: with 0.4 ms left, a timeout of 0 would make the loop spin until the time came. A
    // due time already past gives a negative number, which epoll would take as waiting forever,
    // hence the floor of 0.
    return static_cast<int>(
        std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(*due - now).count()));
}

void Server::drop_silent(std::chrono::steady_clock::time_point now)
{
    for (auto& [id, session] : m_sessions) {
        // A session quiet for exactly the timeout is closed. Marking is enough here, as run()
        // calls reap() later in the same iteration.
        if (session->m_dead || now - session->m_last_heard < m_config.silence_timeout)
            continue;
        auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - session->m_last_heard);
        engine::log_format(engine::LogLevel::Warning, "SRV: %s: session %llu from %s silent for %lld ms, closing",
            m_config.name.c_str(), static_cast<unsigned long long>(id), session->m_peer.c_str(),
            static_cast<long long>(quiet.count()));
        session->m_dead = true;
    }
}

void Server::accept_all()
{
    for (;;) {
        sockaddr_in address {};
        socklen_t length = sizeof address;
        int fd = ::accept4(m_listen_fd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // EAGAIN is the normal end, with no connection left. After EINTR the listener is
            // simply reported again if more are waiting.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                engine::log_format(engine::LogLevel::Warning, "SRV: %s: accept failed: %s", m_config.name.c_str(),
                    std::strerror(errno));
            return;
        }
        // Turns off Nagle's delay; output is already gathered per iteration, so small packets need
        // not wait for more.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (::epoll_ctl(m_epoll_fd, EPOLL_CTL_ADD, fd, &event) < 0) {
            ::close(fd);
            continue;
        }
        SessionId id = m_next_id++;
        auto session = std::unique_ptr<Session>(new Session(*this, id, fd, peer_text(address)));
        Session& ref = *session;
        ref.m_last_heard = std::chrono::steady_clock::now();
        // Spreads sessions by id: with 4 write loops, session 6 goes to loop 2. follow_group() may
        // move it later.
        ref.m_writer = static_cast<int>(id % m_writers.size());
        // Queued before any Write of this session can be, so its loop knows the socket first. The
        // byte counter is shared and stays valid if the loop still needs it after the Session is
        // erased.
        m_commands[static_cast<std::size_t>(ref.m_writer)].push_back(
            { WriteLoop::Command::Kind::Adopt, id, fd, ref.m_unsent, {} });
        m_sessions.emplace(id, std::move(session));
        m_by_fd.emplace(fd, id);
        ++m_accepted;
        m_session_count = m_sessions.size();
        engine::log_format(engine::LogLevel::Debug, "SRV: %s: session %llu from %s", m_config.name.c_str(),
            static_cast<unsigned long long>(id), ref.m_peer.c_str());
        // Called once both maps hold the session, so the callback can already use its id.
        if (m_on_open)
            m_on_open(ref);
    }
}

// Reads until the socket is empty, the session is dead or the budget is spent; what remains in the
// socket is reported by the next epoll_wait.
void Server::read_session(Session& session)
{
    std::uint8_t chunk[kReadChunk];
    std::size_t budget = kReadBudget;
    while (!session.m_dead && budget > 0) {
        ssize_t n = ::recv(session.m_fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            session.m_dead = true; // the peer closed or the connection failed
            return;
        }
        // Capped because the budget is unsigned: with 1000 left and 65536 read, a plain
        // subtraction would wrap to a huge value instead of ending the loop.
        budget -= std::min(budget, static_cast<std::size_t>(n));
        session.m_last_heard = std::chrono::steady_clock::now();
        if (session.m_closing)
            continue; // closing: what the peer still says is not read any more
        auto status = session.m_reader.feed(m_tables, session.m_cipher,
            std::span<const std::uint8_t>(chunk, static_cast<std::size_t>(n)),
            [&](const Packet& packet) { return dispatch(session, packet); });
        // A refusal needs no handling here, as dispatch() has already set m_dead.
        if (status == FrameReader::Status::BadFrame) {
            engine::log_format(engine::LogLevel::Warning, "SRV: %s: session %llu sent a bad packet, closing",
                m_config.name.c_str(), static_cast<unsigned long long>(session.m_id));
            session.m_dead = true;
        }
    }
}

bool Server::dispatch(Session& session, const Packet& packet)
{
    // A registered handler comes first, even for the heartbeat pair, then the built-in echo case,
    // then the catch-all.
    auto it = m_handlers.find(handler_key(packet.main, packet.sub));
    bool accepted;
    if (it != m_handlers.end()) {
        accepted = it->second(session, packet);
    } else if (packet.main == MDM_KN_COMMAND && packet.sub == SUB_KN_DETECT_SOCKET) {
        accepted = true; // the heartbeat's echo
    } else if (m_unhandled) {
        accepted = m_unhandled(session, packet);
    } else {
        engine::log_format(engine::LogLevel::Warning, "SRV: %s: no handler for (%u, %u), closing session %llu",
            m_config.name.c_str(), packet.main, packet.sub, static_cast<unsigned long long>(session.m_id));
        accepted = false;
    }
    if (!accepted)
        session.m_dead = true;
    // Tells the caller whether to go on with this session. A handler that calls close() and
    // returns true accepted its packet, yet the result is false.
    return accepted && !session.m_dead && !session.m_closing;
}

SessionId Server::open_detached(std::string peer)
{
    SessionId id = m_next_id++;
    // With descriptor -1 and no write loop, the session never enters m_by_fd, and
    // flush_scheduled() discards its output.
    auto session = std::unique_ptr<Session>(new Session(*this, id, -1, std::move(peer)));
    Session& ref = *session;
    ref.m_cipher.keyed = true;
    ref.m_last_heard = std::chrono::steady_clock::now();
    m_sessions.emplace(id, std::move(session));
    ++m_accepted;
    m_session_count = m_sessions.size();
    if (m_on_open)
        m_on_open(ref);
    return id;
}

bool Server::deliver(SessionId id, std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload)
{
    Session* session = find(id);
    if (!session || session->m_dead || session->m_closing)
        return false;
    return dispatch(*session, Packet { main, sub, payload });
}

void Server::settle()
{
    // Runs first, so what the posted functions send or close is dealt with by the reap() that
    // follows.
    run_posted();
    reap();
}

void Server::schedule_flush(Session& session)
{
    // Keeps a session in the list once: three sends in one iteration make one entry and one Write
    // command.
    if (session.m_flush_pending)
        return;
    session.m_flush_pending = true;
    m_to_flush.push_back(&session);
}

void Server::follow_group(Session& session)
{
    if (session.m_write_group == 0 || session.m_unsent->load() != 0)
        return;
    // Example: group 10 with 4 write loops gives loop 2.
    int wanted = static_cast<int>(session.m_write_group % m_writers.size());
    if (wanted == session.m_writer)
        return;
    // Nothing is in flight, so the old loop has nothing left to write before the new one starts.
    m_commands[static_cast<std::size_t>(session.m_writer)].push_back(
        { WriteLoop::Command::Kind::Release, session.m_id, -1, {}, {} });
    m_commands[static_cast<std::size_t>(wanted)].push_back(
        { WriteLoop::Command::Kind::Adopt, session.m_id, session.m_fd, session.m_unsent, {} });
    // Updated before flush_scheduled() picks the command list, so the Write that follows lands
    // behind the Adopt.
    session.m_writer = wanted;
}

void Server::flush_scheduled()
{
    // A hand-over queues nothing new, but swap anyway so the list is never walked while it grows.
    std::vector<Session*> sessions;
    sessions.swap(m_to_flush);
    for (Session* session : sessions) {
        // Cleared before the skips below, so a later send can list the session again.
        session->m_flush_pending = false;
        if (session->m_out.empty())
            continue;
        if (session->m_dead || session->m_writer < 0) {
            session->m_out.clear(); // dropped: closing at once, or a detached session nobody reads
            continue;
        }
        // Has to come before m_unsent is raised, since a session moves only while that count is
        // zero.
        follow_group(*session);
        *session->m_unsent += session->m_out.size();
        m_commands[static_cast<std::size_t>(session->m_writer)].push_back(
            { WriteLoop::Command::Kind::Write, session->m_id, -1, {}, std::move(session->m_out) });
        // A moved-from vector has unspecified contents; clearing makes it surely empty for the
        // next send.
        session->m_out.clear();
    }
    sessions.clear();
    if (m_to_flush.empty())
        m_to_flush.swap(sessions); // keeps the capacity for the next iteration
}

// Called at the end of reap(), so each loop gets its commands for the iteration as one batch in
// queueing order.
void Server::submit_commands()
{
    for (std::size_t i = 0; i < m_writers.size(); ++i)
        m_writers[i]->submit(std::move(m_commands[i]));
}

// Runs on a write loop's thread, so it only stores ids; session flags belong to the loop thread,
// which sets them in mark_failed().
void Server::take_failed(std::vector<SessionId>&& failed)
{
    {
        std::lock_guard lock(m_failed_mutex);
        m_failed.insert(m_failed.end(), failed.begin(), failed.end());
    }
    wake();
}

void Server::mark_failed()
{
    std::vector<SessionId> failed;
    {
        std::lock_guard lock(m_failed_mutex);
        failed.swap(m_failed);
    }
    // Ids are used because a session may have been reaped since its write failed.
    for (SessionId id : failed) {
        if (Session* session = find(id))
            session->m_dead = true; // the connection failed
    }
}

void Server::send_heartbeats()
{
    for (auto& [id, session] : m_sessions) {
        // Skipping sessions without a key also avoids the warning send() would log for them at
        // every beat.
        if (!session->m_cipher.keyed || session->m_dead || session->m_closing)
            continue;
        std::uint8_t payload[4];
        // The count is raised first, so the first heartbeat carries 1.
        kqwire::write_u32le(payload, ++session->m_heartbeats);
        session->send(MDM_KN_COMMAND, SUB_KN_DETECT_SOCKET, payload, sizeof payload);
    }
}

void Server::run_posted()
{
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(m_posted_mutex);
        // Swapped out so the functions run without the lock: one that calls post() would otherwise
        // deadlock. What it posts goes to the new list and waits for the next run.
        posted.swap(m_posted);
    }
    for (auto& function : posted)
        function();
}

void Server::reap()
{
    // Queued bytes are handed over first, so a graceful close comes after them.
    flush_scheduled();
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        Session& session = *it->second;
        // If both flags are set, dead wins and the write loop gets Abort rather than Close.
        if (session.m_dead || session.m_closing) {
            if (m_on_close)
                m_on_close(session);
            // A close callback may have touched this session (or one reaped after it) again.
            if (session.m_flush_pending)
                std::erase(m_to_flush, &session);
            // Removed from epoll and m_by_fd before the write loop can close the descriptor,
            // because the kernel may then give the same number to a new connection.
            if (session.m_fd >= 0) {
                ::epoll_ctl(m_epoll_fd, EPOLL_CTL_DEL, session.m_fd, nullptr);
                m_by_fd.erase(session.m_fd);
                // From here the socket is the write loop's: it writes what it still holds on a
                // graceful close, then closes it.
                m_commands[static_cast<std::size_t>(session.m_writer)].push_back(
                    { session.m_dead ? WriteLoop::Command::Kind::Abort : WriteLoop::Command::Kind::Close, session.m_id,
                        -1, {}, {} });
            }
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
    flush_scheduled(); // what the close callbacks sent to the sessions that stay
    submit_commands();
    // Published as an atomic so session_count() can be read from other threads without touching
    // the map.
    m_session_count = m_sessions.size();
}

} // namespace kqsrv
