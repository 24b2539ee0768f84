/*
 * Sends queued bytes on many sockets from one thread. Other threads put commands in a queue under
 * a mutex and wake the thread through an eventfd; run() takes the whole queue at once and passes
 * each command to carry_out(), which updates a per-session record and tries to send new bytes at
 * once. A socket that is full joins the epoll set until it has room. The records belong to the
 * running thread and have no lock; stop() touches them only after the join.
 */
#include "server/core/WriteLoop.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kqsrv {

namespace {

// Session ids start at 1, so 0 marks the wake descriptor in the epoll set.
constexpr std::uint64_t kWakeKey = 0;

void wake(int fd)
{
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

} // namespace

WriteLoop::WriteLoop(std::string name, FailedSink failed)
    : m_name(std::move(name))
    , m_failed_sink(std::move(failed))
{
}

engine::Result<std::unique_ptr<WriteLoop>> WriteLoop::create(std::string name, FailedSink failed)
{
    // Owned from here on, so each early return below runs the destructor, which closes the
    // descriptors opened so far and skips those still at -1.
    std::unique_ptr<WriteLoop> loop(new WriteLoop(std::move(name), std::move(failed)));
    loop->m_epoll_fd = ::epoll_create1(EPOLL_CLOEXEC);
    if (loop->m_epoll_fd < 0)
        return engine::Error::from_errno("epoll_create1");
    loop->m_wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (loop->m_wake_fd < 0)
        return engine::Error::from_errno("eventfd");
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.u64 = kWakeKey;
    if (::epoll_ctl(loop->m_epoll_fd, EPOLL_CTL_ADD, loop->m_wake_fd, &event) < 0)
        return engine::Error::from_errno("epoll_ctl");
    return loop;
}

WriteLoop::~WriteLoop()
{
    stop();
    for (int fd : { m_epoll_fd, m_wake_fd }) {
        if (fd >= 0)
            ::close(fd);
    }
}

void WriteLoop::submit(std::vector<Command>&& commands)
{
    if (commands.empty())
        return;
    // Only the submit that turns the queue from empty to filled sends a wake: three submits before
    // the loop gets to it cost one eventfd write, and the loop takes all three together.
    bool was_empty;
    {
        std::lock_guard lock(m_mutex);
        was_empty = m_commands.empty();
        if (was_empty)
            m_commands.swap(commands);
        else
            std::move(commands.begin(), commands.end(), std::back_inserter(m_commands));
    }
    commands.clear();
    // The loop takes the queue only after it has read the wake counter, so a queue found empty
    // is one it comes back for only when woken.
    if (was_empty)
        wake(m_wake_fd);
}

void WriteLoop::start()
{
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "kq-write"); // for top -H and perf
        run();
    });
}

void WriteLoop::stop()
{
    // Set before the wake, so that the loop woken by it sees the flag. Must not be called from the
    // failed sink: that runs on the thread being joined here.
    m_stop = true;
    if (m_wake_fd >= 0)
        wake(m_wake_fd);
    if (m_thread.joinable())
        m_thread.join();
    // What is still queued: the closes are carried out (the sockets are ours by then), the
    // writes are dropped.
    std::vector<Command> left;
    {
        std::lock_guard lock(m_mutex);
        left.swap(m_commands);
    }
    // Replayed in queue order, so an Adopt followed by a Close still closes its socket, while an
    // Adopt followed by a Release leaves it open.
    for (Command& command : left) {
        if (command.kind == Command::Kind::Adopt)
            m_connections[command.id].fd = command.fd;
        else if (command.kind == Command::Kind::Release)
            m_connections.erase(command.id);
        else if (command.kind == Command::Kind::Close || command.kind == Command::Kind::Abort)
            close_now(command.id);
    }
    // A graceful close still waiting for its last bytes ends now; the other sockets are still
    // the service loop's.
    for (auto& [id, connection] : m_connections) {
        if (connection.closing)
            ::close(connection.fd);
    }
    m_connections.clear();
    m_lingering = 0;
    m_failed.clear();
}

void WriteLoop::run()
{
    std::vector<epoll_event> events(256);
    while (!m_stop) {
        // With nobody lingering the thread sleeps until an event; otherwise it looks at the
        // deadlines about every 100 ms, so a close can come that much after its deadline.
        int timeout = m_lingering > 0 ? 100 : -1;
        int count = ::epoll_wait(m_epoll_fd, events.data(), static_cast<int>(events.size()), timeout);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            engine::log_format(
                engine::LogLevel::Error, "SRV: %s: epoll_wait failed: %s", m_name.c_str(), std::strerror(errno));
            return;
        }
        for (int i = 0; i < count; ++i) {
            const epoll_event& event = events[static_cast<std::size_t>(i)];
            if (event.data.u64 == kWakeKey) {
                std::uint64_t value = 0;
                // Reading sets the counter back to 0 and has to precede the swap. The other way
                // round, a submit between the two would find the queue empty, and its wake would
                // be swallowed by this read, leaving its commands stuck.
                [[maybe_unused]] ssize_t n = ::read(m_wake_fd, &value, sizeof value);
                std::vector<Command> commands;
                {
                    std::lock_guard lock(m_mutex);
                    commands.swap(m_commands);
                }
                for (Command& command : commands)
                    carry_out(command);
                continue;
            }
            SessionId id = event.data.u64; // a copy: epoll_event is packed, its u64 unaligned
            // Looked up by id, since a command handled earlier in this same batch may have closed
            // or released the session.
            auto it = m_connections.find(id);
            if (it != m_connections.end())
                write(id, it->second);
        }
        if (m_lingering > 0)
            expire_lingering(std::chrono::steady_clock::now());
        if (!m_failed.empty()) {
            m_failed_sink(std::move(m_failed));
            m_failed.clear();
        }
    }
}

void WriteLoop::carry_out(Command& command)
{
    if (command.kind == Command::Kind::Adopt) {
        Connection& connection = m_connections[command.id];
        connection.fd = command.fd;
        connection.unsent = std::move(command.unsent);
        return;
    }
    auto it = m_connections.find(command.id);
    if (it == m_connections.end())
        return;
    Connection& connection = it->second;
    switch (command.kind) {
    case Command::Kind::Write:
        if (connection.failed || connection.closing)
            return;
        if (connection.out.empty())
            connection.out.swap(command.bytes);
        else
            connection.out.insert(connection.out.end(), command.bytes.begin(), command.bytes.end());
        if (!connection.watched)
            write(command.id, connection); // else the socket is full and says when it has room
        return;
    case Command::Kind::Release:
        watch(command.id, connection, false);
        m_connections.erase(it);
        return;
    case Command::Kind::Close:
        connection.closing = true;
        if (connection.failed || connection.out_sent >= connection.out.size()) {
            close_now(command.id);
            return;
        }
        // A set deadline also marks the session as counted in m_lingering; close_now() goes by it
        // when it takes the count back.
        connection.deadline = std::chrono::steady_clock::now() + kCloseLinger;
        ++m_lingering;
        return;
    case Command::Kind::Abort:
        close_now(command.id);
        return;
    case Command::Kind::Adopt:
        return;
    }
}

void WriteLoop::write(SessionId id, Connection& connection)
{
    while (!connection.failed && connection.out_sent < connection.out.size()) {
        // Stopping at a full socket needs the descriptor to be non-blocking, as no MSG_DONTWAIT is
        // passed. MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE,
        // which by default ends the process.
        ssize_t n = ::send(connection.fd, connection.out.data() + connection.out_sent,
            connection.out.size() - connection.out_sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            connection.failed = true; // the service loop hears it and closes the session
            if (!connection.closing)
                m_failed.push_back(id);
            break;
        }
        connection.out_sent += static_cast<std::size_t>(n);
        *connection.unsent -= static_cast<std::size_t>(n);
    }
    bool drained = connection.failed || connection.out_sent == connection.out.size();
    if (drained) {
        connection.out.clear();
        connection.out_sent = 0;
        if (connection.closing) {
            // Erases the record, so `connection` must not be used afterwards.
            close_now(id);
            return;
        }
    } else if (connection.out_sent > connection.out.size() / 2) {
        // Cuts off the sent part only when it is over half: with 600 of 1000 bytes sent, 400 move
        // to the front; with 400 sent, nothing moves. A slow peer thus does not cost a copy per
        // send.
        connection.out.erase(
            connection.out.begin(), connection.out.begin() + static_cast<std::ptrdiff_t>(connection.out_sent));
        connection.out_sent = 0;
    }
    watch(id, connection, !drained);
}

void WriteLoop::watch(SessionId id, Connection& connection, bool on)
{
    // epoll refuses to add a descriptor twice or remove an absent one. The watch must end once all
    // is written: epoll is level-triggered here, and a socket with room would wake the loop
    // without pause.
    if (on == connection.watched)
        return;
    epoll_event event {};
    event.events = EPOLLOUT;
    event.data.u64 = id;
    if (::epoll_ctl(m_epoll_fd, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, connection.fd, &event) == 0)
        connection.watched = on;
}

void WriteLoop::close_now(SessionId id)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    Connection& connection = it->second;
    watch(id, connection, false);
    if (connection.deadline != std::chrono::steady_clock::time_point {})
        --m_lingering;
    // At most 16 reads of 4096 bytes, 65536 in all, so a peer that keeps sending cannot hold up
    // the thread.
    std::uint8_t sink[4096];
    for (int i = 0; i < 16 && ::recv(connection.fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) { }
    ::close(connection.fd);
    m_connections.erase(it);
}

void WriteLoop::expire_lingering(std::chrono::steady_clock::time_point now)
{
    // Collected first, as close_now() erases from the map and would invalidate the iteration.
    std::vector<SessionId> expired;
    for (auto& [id, connection] : m_connections) {
        if (connection.deadline != std::chrono::steady_clock::time_point {} && now >= connection.deadline)
            expired.push_back(id);
    }
    for (SessionId id : expired) {
        engine::log_format(engine::LogLevel::Warning,
            "SRV: %s: session %llu did not take its last bytes in %lld s, closing", m_name.c_str(),
            static_cast<unsigned long long>(id), static_cast<long long>(kCloseLinger.count()));
        close_now(id);
    }
}

} // namespace kqsrv
