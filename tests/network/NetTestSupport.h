#pragma once
// Shared pieces of the network tests: a frame pump, a recording engine sink and a raw loopback
// peer that the test drives byte by byte.

#include "GameLib/Kernel/network/ISocketEngine.h"

#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nettest {

// Frame time per tick while waiting for real sockets: small, so that the 5 s connection time-out
// (counted in frame time) stays far away however slow the machine is.
inline constexpr float kWaitDt = 0.001f;

// Ticks the main scheduler until `done` holds or `wall_seconds` passed; true when done.
inline bool pump_until(const std::function<bool()>& done, double wall_seconds = 20.0, float dt = kWaitDt)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        engine::Scheduler::main().tick(dt);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

inline void pump_frames(int frames, float dt = kWaitDt)
{
    for (int i = 0; i < frames; ++i)
        engine::Scheduler::main().tick(dt);
}

struct Message {
    int main;
    int sub;
    std::vector<std::uint8_t> payload;
};

// Records every engine event in order ("link", "shut", "error 4", "read 3/100", "heart").
class RecordingSink : public ISocketEngineSink {
public:
    bool onEventTCPSocketLink() override { return record("link"); }
    bool onEventTCPSocketShut() override { return record("shut"); }
    bool onEventTCPSocketError(int code) override { return record("error " + std::to_string(code)); }
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        messages.push_back(Message { main, sub, std::vector<std::uint8_t>(bytes, bytes + size) });
        record("read " + std::to_string(main) + "/" + std::to_string(sub));
        return on_read ? on_read(main, sub) : true;
    }
    bool onEventTCPHeartTick() override { return record("heart"); }

    bool has(const std::string& event) const
    {
        for (const auto& e : events) {
            if (e == event)
                return true;
        }
        return false;
    }

    std::vector<std::string> events;
    std::vector<Message> messages;
    std::function<bool(int, int)> on_read;

private:
    bool record(std::string event)
    {
        events.push_back(std::move(event));
        return true;
    }
};

inline sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port on 127.0.0.1 where nothing listens (bound once, then released).
inline std::uint16_t refused_port()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A listening socket on 127.0.0.1 with one accepted connection that the test reads and writes.
class RawPeer {
public:
    explicit RawPeer(int backlog = 8)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        EXPECT_EQ(::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listen, backlog), 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~RawPeer()
    {
        close_connection();
        ::close(m_listen);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    std::uint16_t port() const { return m_port; }
    int listen_fd() const { return m_listen; }
    bool connected() const { return m_fd >= 0; }

    // Non-blocking: accepts a waiting connection if there is one.
    bool try_accept()
    {
        if (m_fd >= 0)
            return true;
        pollfd entry { m_listen, POLLIN, 0 };
        if (::poll(&entry, 1, 0) <= 0)
            return false;
        m_fd = ::accept(m_listen, nullptr, nullptr);
        return m_fd >= 0;
    }

    void write(const std::vector<std::uint8_t>& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            sent += static_cast<std::size_t>(n);
        }
    }

    // Reads what is there now (non-blocking) and appends it to received(); false on EOF.
    bool read_available()
    {
        for (;;) {
            pollfd entry { m_fd, POLLIN, 0 };
            if (::poll(&entry, 1, 0) <= 0)
                return true;
            std::uint8_t chunk[65536];
            ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                m_eof = true;
                return false;
            }
            m_received.insert(m_received.end(), chunk, chunk + n);
        }
    }
    bool eof() const { return m_eof; }

    // Waits until the other end has acknowledged every byte written so far, that is until they all
    // wait in its receive queue; false when that did not happen within `wall_seconds`.
    bool wait_acknowledged(double wall_seconds = 10.0) const
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_seconds);
        for (;;) {
            int unacknowledged = 0;
            if (::ioctl(m_fd, SIOCOUTQ, &unacknowledged) != 0)
                return false;
            if (unacknowledged == 0)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    std::vector<std::uint8_t>& received() { return m_received; }

    void close_connection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_listen { -1 };
    int m_fd { -1 };
    std::uint16_t m_port { 0 };
    std::vector<std::uint8_t> m_received;
    bool m_eof { false };
};

// A listener on 127.0.0.1 whose accept queue is already full: the kernel drops further SYNs, so
// a connection attempt to port() stays pending (its retry is a second of wall time away).
class FullListener {
public:
    FullListener()
        : m_peer(0)
    {
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(m_peer.port());
        EXPECT_EQ(::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~FullListener() { ::close(m_filler); }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;

    std::uint16_t port() const { return m_peer.port(); }

private:
    RawPeer m_peer;
    int m_filler { -1 };
};

} // namespace nettest
