#pragma once
// One writing thread of the server core. The service loop (Server) reads, frames, deciphers,
// dispatches and enciphers; what a session is to be sent it hands, once per loop iteration, to
// the write loop that holds the session, which makes the send() calls and waits for room on
// sockets that are full. Why: on loopback the kernel runs the receiving end's side of TCP (and
// the wake-up of its reader) inside the sender's send(), so at a thousand busy links the sends
// alone saturate one thread. Nothing above the core ever runs here.
//
// Order: the commands of one session come from the service loop in order and are carried out
// in order. A session moves to another write loop only while nothing of it is waiting to be
// written (Server takes care of that), so its bytes never overtake each other.
//
// The socket stays the service loop's until a Close or Abort: from then on the write loop closes
// it (after the last bytes, for a Close).

#include "engine/core/Result.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kqsrv {

using SessionId = std::uint64_t;

class WriteLoop {
public:
    // How long a session the service loop has closed may take to write what it still holds.
    static constexpr std::chrono::seconds kCloseLinger { 10 };

    struct Command {
        enum class Kind {
            Adopt, // start writing to `fd` for session `id`
            Release, // forget the session, leaving its socket open (it moves to another loop)
            Write, // append `bytes`
            Close, // close the socket once everything is written (at most kCloseLinger later)
            Abort, // close the socket now, dropping what is unwritten
        };
        Kind kind;
        SessionId id;
        int fd { -1 };
        std::shared_ptr<std::atomic<std::size_t>> unsent; // Adopt: bytes handed over, not yet sent
        std::vector<std::uint8_t> bytes;
    };
    // Sessions whose socket failed on a write; runs on the loop's thread.
    using FailedSink = std::function<void(std::vector<SessionId>&&)>;

    static engine::Result<std::unique_ptr<WriteLoop>> create(std::string name, FailedSink failed);
    ~WriteLoop();
    WriteLoop(const WriteLoop&) = delete;
    WriteLoop& operator=(const WriteLoop&) = delete;

    // Any thread.
    void submit(std::vector<Command>&& commands);
    void start();
    // Ends the thread; the sockets it was told to close are closed.
    void stop();

private:
    struct Connection {
        int fd { -1 };
        std::shared_ptr<std::atomic<std::size_t>> unsent;
        std::vector<std::uint8_t> out;
        std::size_t out_sent { 0 };
        bool watched { false }; // in the epoll set, waiting for room (EPOLLOUT)
        bool failed { false }; // a write failed: nothing more is written
        bool closing { false };
        std::chrono::steady_clock::time_point deadline {};
    };

    WriteLoop(std::string name, FailedSink failed);
    void run();
    void carry_out(Command& command);
    void write(SessionId id, Connection& connection);
    void watch(SessionId id, Connection& connection, bool on);
    // Closes the socket (after reading off what the peer still sent, so the close is a clean
    // end rather than a reset that could cost the peer our last bytes).
    void close_now(SessionId id);
    void expire_lingering(std::chrono::steady_clock::time_point now);

    std::string m_name;
    FailedSink m_failed_sink;
    int m_epoll_fd { -1 };
    int m_wake_fd { -1 };
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    std::vector<Command> m_commands;
    std::unordered_map<SessionId, Connection> m_connections;
    std::size_t m_lingering { 0 };
    std::vector<SessionId> m_failed; // this wake-up's failed writes, handed over at its end
    std::thread m_thread;
};

} // namespace kqsrv
