// kqsrv_echo: answers every message with the same main, sub and payload, and sends heartbeats.
//
//     kqsrv_echo [--port N] [--heartbeat-ms N] [--cipher FILE]
//
// Prints "listening on 127.0.0.1:PORT" once ready (port 0, the default, picks a free one).

#include "server/core/Server.h"

#include "GameLib/Kernel/network/CipherConfig.h"

#include "engine/core/Log.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
kqsrv::Server* g_server = nullptr;

void on_signal(int)
{
    if (g_server)
        g_server->stop(); // only sets a flag and writes an eventfd: signal-safe enough here
}
} // namespace

int main(int argc, char** argv)
{
    kqsrv::ServerConfig config;
    config.name = "echo";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--port") {
            config.port = static_cast<std::uint16_t>(std::strtoul(argv[i + 1], nullptr, 10));
        } else if (option == "--heartbeat-ms") {
            config.heartbeat_interval = std::chrono::milliseconds(std::strtol(argv[i + 1], nullptr, 10));
        } else if (option == "--cipher") {
            auto tables = kqwire::load_cipher_file(argv[i + 1]);
            if (tables.is_error()) {
                std::fprintf(stderr, "kqsrv_echo: %s\n", tables.error().message.c_str());
                return 1;
            }
            config.tables = tables.release_value();
        } else {
            std::fprintf(stderr, "usage: kqsrv_echo [--port N] [--heartbeat-ms N] [--cipher FILE]\n");
            return 2;
        }
    }

    auto server = kqsrv::Server::create(config);
    if (server.is_error()) {
        std::fprintf(stderr, "kqsrv_echo: %s\n", server.error().message.c_str());
        return 1;
    }
    server.value()->on_unhandled([](kqsrv::Session& session, const kqsrv::Packet& packet) {
        return session.send(packet.main, packet.sub, packet.payload);
    });
    std::printf("listening on %s:%u\n", config.host.c_str(), server.value()->port());
    std::fflush(stdout);

    g_server = server.value().get();
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    auto result = server.value()->run();
    g_server = nullptr;
    if (result.is_error()) {
        std::fprintf(stderr, "kqsrv_echo: %s\n", result.error().message.c_str());
        return 1;
    }
    return 0;
}
