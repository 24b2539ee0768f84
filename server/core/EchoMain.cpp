// kqsrv_echo: answers every message with the same main, sub and payload, and sends heartbeats.
//
//     kqsrv_echo [--port N] [--heartbeat-ms N] [--cipher FILE]
//
// Prints "listening on 127.0.0.1:PORT" once ready (port 0, the default, picks a free one).

#include "server/core/Server.h"

#include "GameLib/Kernel/network/CipherConfig.h"

#include "engine/cli/Checks.h"
#include "engine/core/Log.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace {
// A signal handler receives just the signal number, so it reaches the server through this
// non-owning pointer. It is set only around run(); outside that time the handler does nothing.
kqsrv::Server* g_server = nullptr;

void on_signal(int)
{
    if (g_server)
        g_server->stop(); // only sets a flag and writes an eventfd: signal-safe enough here
}

struct EchoOptions {
    int port { 0 };
    // Taken from a default ServerConfig, so the value shown in the usage text follows the server's
    // own default.
    int heartbeat_ms { static_cast<int>(kqsrv::ServerConfig {}.heartbeat_interval.count()) };
    std::string cipher_file;
    engine::cli::HelpRequest help;
};

void declare_options(CLI::App& app, EchoOptions& options)
{
    app.add_option("--port", options.port, "port to listen on (0: a free one)")->check(engine::cli::listen_port);
    app.add_option("--heartbeat-ms", options.heartbeat_ms, "milliseconds between heartbeats (0: none)")
        ->capture_default_str()
        ->check(engine::cli::non_negative);
    app.add_option("--cipher", options.cipher_file, "cipher tables file (default: the built-in tables)");
}

constexpr engine::cli::Declaration<EchoOptions> kCommandLine { "kqsrv_echo",
    "Answers every message with the same main, sub and payload, and sends heartbeats.", declare_options };

} // namespace

int main(int argc, char** argv)
{
    auto parsed = engine::cli::parse_with(kCommandLine, engine::cli::arguments(argc, argv));
    if (auto status = engine::cli::stop_early("kqsrv_echo", parsed))
        return *status;
    const EchoOptions& options = parsed.value();
    kqsrv::ServerConfig config;
    config.name = "echo";
    config.port = static_cast<std::uint16_t>(options.port);
    config.heartbeat_interval = std::chrono::milliseconds(options.heartbeat_ms);
    // Without --cipher, config.tables keeps its initial value.
    if (!options.cipher_file.empty()) {
        auto tables = kqwire::load_cipher_file(options.cipher_file);
        if (tables.is_error()) {
            std::fprintf(stderr, "kqsrv_echo: %s\n", tables.error().message.c_str());
            return 1;
        }
        config.tables = tables.release_value();
    }

    auto server = kqsrv::Server::create(config);
    if (server.is_error()) {
        std::fprintf(stderr, "kqsrv_echo: %s\n", server.error().message.c_str());
        return 1;
    }
    // Registered before run() so that the first message already finds it. The payload is a view
    // valid during this callback only, which is why the answer is sent from inside it.
    server.value()->on_unhandled([](kqsrv::Session& session, const kqsrv::Packet& packet) {
        return session.send(packet.main, packet.sub, packet.payload);
    });
    // The port is asked of the server, since the option may be 0. The flush is needed because
    // run() holds this thread until the server stops.
    std::printf("listening on %s:%u\n", config.host.c_str(), server.value()->port());
    std::fflush(stdout);

    // Set before the handlers are installed, so a signal arriving right after finds the server to
    // stop.
    g_server = server.value().get();
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    auto result = server.value()->run();
    // The handlers stay installed after run(), while the server is destroyed when main returns;
    // clearing the pointer keeps a late signal from using it.
    g_server = nullptr;
    if (result.is_error()) {
        std::fprintf(stderr, "kqsrv_echo: %s\n", result.error().message.c_str());
        return 1;
    }
    return 0;
}
