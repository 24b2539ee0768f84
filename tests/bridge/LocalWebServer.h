#pragma once
// A small loopback HTTP server for cases the OAuth stub has no reason to serve (oversized
// bodies, redirects, silence). Routes are added before start().

#include <chrono>
#include <httplib.h>
#include <memory>
#include <string>
#include <thread>

class LocalWebServer {
public:
    httplib::Server& routes() { return m_server; }

    int start()
    {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_port;
    }

    ~LocalWebServer()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    std::string root() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port { 0 };
};

// A port that accepts connections and never answers: the kernel completes the handshake on
// the listen queue and nobody reads.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    int port() const { return m_port; }

private:
    int m_fd { -1 };
    int m_port { 0 };
};

// A port nobody listens on (bound, read back, closed): connections are refused.
int refused_port();
