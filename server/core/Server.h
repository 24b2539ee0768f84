#pragma once
// The servers' wire core: a non-blocking accept loop (epoll) on a loopback address, one session
// per connection with the server side of the framing and cipher, handlers by (main, sub), a
// heartbeat sender and per-session send queues with a cap.
//
// Threads: everything (handlers, open/close callbacks, posted functions) runs on the loop
// thread, the one inside run(). Register handlers before run()/start(). From other threads only
// send(id, ...), close(id), post(), stop() and the read-only getters are allowed.
//
// How the work is shared: the loop thread accepts, reads, deciphers, frames, dispatches and
// enciphers, so everything built on the core (tables, rooms, user lists, the talk relay) has
// one thread and sees the requests of all links in the order they arrived. Only the send()
// calls leave it: once per iteration each session's enciphered bytes go to one of a few write
// loops (WriteLoop, `ServerConfig::write_loops`), which write them and wait for room on full
// sockets. On loopback the kernel runs the receiving end's TCP inside the sender's send(), which
// is what saturated a single thread at a thousand busy links. Sessions of one write group (the
// server above sets it: a game table, say) share a write loop, so what one iteration sends to a
// table's players goes out in the order it was queued, one player after the other.
//
//     auto server = TRY(kqsrv::Server::create({}));          // 127.0.0.1, port 0
//     server->on(3, 302, [](kqsrv::Session& s, const kqsrv::Packet& p) { ...; return true; });
//     server->start();                                        // own thread (tests) - or run()
//     connect to server->port() ...
//     server->stop();

#include "server/core/Framing.h"
#include "server/core/WriteLoop.h"

#include "engine/core/Result.h"

#include <any>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kqsrv {

using SessionId = std::uint64_t;

struct ServerConfig {
    std::string host { "127.0.0.1" }; // numeric IPv4
    std::uint16_t port { 0 }; // 0: any free port (read it back with port())
    // Heartbeat (0, 1) to every keyed session; zero switches it off.
    std::chrono::milliseconds heartbeat_interval { std::chrono::seconds(5) };
    // A session that has sent nothing for this long (a client echoes every heartbeat, so a live
    // one never goes quiet) is closed; zero keeps silent sessions open. Counted from the accept,
    // so a connection that never says a word is closed too.
    std::chrono::milliseconds silence_timeout { std::chrono::seconds(60) };
    // Bytes a session may have waiting to be written; a peer that does not read is closed.
    std::size_t max_send_queue { 1024 * 1024 };
    // Connections the kernel may hold before they are accepted; a burst beyond it has its
    // connection attempts dropped and retried a second later. The kernel caps it (somaxconn).
    int listen_backlog { 4096 };
    // Threads that make the sockets' writes; 0: one per hardware thread, at most kMaxWriteLoops.
    unsigned write_loops { 0 };
    std::string name { "server" }; // prefix of the log lines
    // The cipher constants; none: the deployment's (config/cipher.json).
    std::optional<kqwire::CipherTables> tables;
};

inline constexpr unsigned kMaxWriteLoops = 8;
// The count of write loops `config_value` (ServerConfig::write_loops) stands for.
unsigned write_loop_count(unsigned config_value);

class Server;

class Session {
public:
    SessionId id() const { return m_id; }
    const std::string& peer() const { return m_peer; }
    // Queues one message. False (nothing queued) before the client's first packet, for a
    // payload over kMaxPayload, or when the queue cap is passed (the session is then closed).
    bool send(std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload = {});
    bool send(std::uint16_t main, std::uint16_t sub, const void* data, std::size_t size);
    // Closes once the queued bytes are written.
    void close();
    // Sessions of one group share a write loop (0: none, the session id picks one). Takes
    // effect once nothing of this session is waiting to be written.
    void set_write_group(std::uint64_t group) { m_write_group = group; }
    bool closing() const { return m_closing; }
    // Whatever the server built on the core keeps per session.
    std::any& user_data() { return m_user_data; }

private:
    friend class Server;
    Session(Server& server, SessionId id, int fd, std::string peer);

    Server& m_server;
    SessionId m_id;
    int m_fd;
    std::string m_peer;
    SessionCipher m_cipher;
    FrameReader m_reader;
    std::vector<std::uint8_t> m_out; // enciphered, not yet handed to the write loop
    // Bytes the write loop holds for this session (the queue cap counts them).
    std::shared_ptr<std::atomic<std::size_t>> m_unsent;
    int m_writer { -1 }; // the write loop holding the socket; -1: none (detached)
    std::uint64_t m_write_group { 0 };
    bool m_closing { false }; // close after the queue drains
    bool m_dead { false }; // close now
    bool m_flush_pending { false }; // listed in the server's m_to_flush
    std::uint32_t m_heartbeats { 0 };
    std::chrono::steady_clock::time_point m_last_heard; // the accept, then the last bytes read
    std::any m_user_data;
};

// Logs "<part>: session N from ADDRESS: <reason>, closing" and answers false, the handler's way
// of closing a link over a malformed or unexpected request.
bool refuse_session(Session& session, const char* part, const char* format, std::va_list args)
    __attribute__((format(printf, 3, 0)));

class Server {
public:
    // Answers true when the message was accepted (or knowingly ignored); false closes the session.
    using Handler = std::function<bool(Session&, const Packet&)>;
    using SessionCallback = std::function<void(Session&)>;

    static engine::Result<std::unique_ptr<Server>> create(ServerConfig config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t port() const { return m_port; }
    const ServerConfig& config() const { return m_config; }

    void on(std::uint16_t main, std::uint16_t sub, Handler handler);
    // Messages without a handler; the default refuses them (the session is closed). The
    // heartbeat echo (0, 1) is accepted when nobody handles it.
    void on_unhandled(Handler handler) { m_unhandled = std::move(handler); }
    void on_open(SessionCallback callback) { m_on_open = std::move(callback); }
    void on_close(SessionCallback callback) { m_on_close = std::move(callback); }

    // Any thread.
    void send(SessionId id, std::uint16_t main, std::uint16_t sub, std::vector<std::uint8_t> payload = {});
    void close(SessionId id);
    void post(std::function<void()> function);
    std::size_t session_count() const { return m_session_count.load(); }
    std::uint64_t accepted_count() const { return m_accepted.load(); }

    // Runs the loop in the calling thread until stop().
    engine::Result<void> run();
    // Runs the loop on a thread of its own.
    void start();
    // Ends the loop and closes every session; joins the thread of start(). Any thread.
    void stop();

    // Sessions without a socket, for drivers (fuzzers) that feed the handlers directly, on the
    // thread that owns the server while no loop runs. A detached session opens as an accept opens
    // one and is keyed at once; what it is sent is enciphered as usual and then dropped. deliver()
    // hands one message to the same dispatch a read does (false: the session is gone or closes);
    // settle() does what the loop does between reads: the posted functions, then closing the
    // sessions that are done.
    SessionId open_detached(std::string peer);
    bool deliver(SessionId id, std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload);
    void settle();

private:
    friend class Session;
    explicit Server(ServerConfig config);
    engine::Result<void> open_listener();
    void accept_all();
    void read_session(Session& session);
    // Marks a session for the hand-over at the end of the loop iteration.
    void schedule_flush(Session& session);
    // Hands what every scheduled session has queued to its write loop.
    void flush_scheduled();
    // Moves the session to its group's write loop if that is another and nothing is in flight.
    void follow_group(Session& session);
    // Sends this iteration's commands to the write loops, one hand-over each.
    void submit_commands();
    void take_failed(std::vector<SessionId>&& failed);
    void mark_failed();
    bool dispatch(Session& session, const Packet& packet);
    void send_heartbeats();
    void drop_silent(std::chrono::steady_clock::time_point now);
    // Milliseconds epoll may sleep before the next heartbeat or silence sweep is due (-1: none).
    int next_wait(std::chrono::steady_clock::time_point now) const;
    void reap();
    void run_posted();
    void wake();
    bool on_loop_thread() const;
    Session* find(SessionId id);

    ServerConfig m_config;
    kqwire::CipherTables m_tables;
    std::vector<std::unique_ptr<WriteLoop>> m_writers;
    std::vector<std::vector<WriteLoop::Command>> m_commands; // per write loop, this iteration's
    std::mutex m_failed_mutex;
    std::vector<SessionId> m_failed; // sessions whose writes failed, from the write loops
    int m_listen_fd { -1 };
    int m_epoll_fd { -1 };
    int m_wake_fd { -1 };
    std::uint16_t m_port { 0 };
    std::map<std::uint32_t, Handler> m_handlers; // key: main << 16 | sub
    Handler m_unhandled;
    SessionCallback m_on_open;
    SessionCallback m_on_close;
    std::unordered_map<SessionId, std::unique_ptr<Session>> m_sessions;
    std::unordered_map<int, SessionId> m_by_fd;
    // Sessions with bytes queued (or a close) since the last flush; sessions are only reaped
    // after the flush, so the pointers stay valid.
    std::vector<Session*> m_to_flush;
    SessionId m_next_id { 1 };
    std::atomic<std::size_t> m_session_count { 0 };
    std::atomic<std::uint64_t> m_accepted { 0 };
    std::atomic<bool> m_stop { false };
    std::atomic<std::thread::id> m_loop_thread {};
    std::thread m_thread;
    std::mutex m_posted_mutex;
    std::vector<std::function<void()>> m_posted;
    std::chrono::steady_clock::time_point m_next_heartbeat;
    std::chrono::steady_clock::time_point m_next_silence_sweep;
};

} // namespace kqsrv
