// kq_wire_client: our client socket engine as the other end of the independent wire peer.
//
//     kq_wire_client --port N [--host 127.0.0.1] [--connections N] [--time SECONDS] [--wait SECONDS]
//                    [--first-size BYTES] [--config DIR]
//
// On every link it sends (1, 1, "hello") as its first message (with --first-size, a payload of
// that many bytes 0, 1, 2, ... instead, and (1, 2, "refused") when the engine refuses it); then
// it echoes each message it reads with the same commands and payload, and sends (0xFFFF, 0xFFFF)
// with no payload after each heart tick, so that the peer can tell the engine's own heartbeat
// answer from a delivered message. When a link ends it reconnects until it has made
// --connections of them. --time fixes the clock that seeds the initial key, so that the bytes on
// the wire can be reproduced. --config names a deployment folder whose cipher.json sets the
// cipher tables (default: the built-in ones, equal to the committed config/cipher.json).
// Exit status: 0 when every connection linked, 1 otherwise.

#include "GameLib/Kernel/network/CSocketEngine.h"

#include "engine/cli/Checks.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Files.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

namespace {

constexpr int kTickMain = 0xFFFF;
constexpr int kTickSub = 0xFFFF;

class EchoClient final : public ISocketEngineSink {
public:
    EchoClient(CSocketEngine& engine, std::optional<int> first_size)
        : m_engine(engine)
    {
        if (first_size) {
            for (int i = 0; i < *first_size; ++i)
                m_first.push_back(static_cast<char>(i));
        } else {
            m_first = "hello";
        }
    }

    bool onEventTCPSocketLink() override
    {
        ++m_links;
        std::printf("link %d\n", m_links);
        if (!m_engine.send(1, 1, m_first.data(), static_cast<int>(m_first.size()))) {
            std::printf("first send of %zu bytes refused\n", m_first.size());
            char refused[] = "refused";
            m_engine.send(1, 2, refused, 7);
        }
        return true;
    }
    bool onEventTCPSocketShut() override { return ended("shut"); }
    bool onEventTCPSocketError(int code) override { return ended(("error " + std::to_string(code)).c_str()); }
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override
    {
        ++m_reads;
        if (!m_engine.send(main, sub, data, size))
            std::printf("echo of (%d,%d) %d bytes refused\n", main, sub, size);
        return true;
    }
    bool onEventTCPHeartTick() override
    {
        ++m_ticks;
        m_engine.send(kTickMain, kTickSub, nullptr, 0);
        return true;
    }

    int links() const { return m_links; }
    int ended_count() const { return m_ended; }

private:
    bool ended(const char* how)
    {
        ++m_ended;
        std::printf("connection %d ended: %s after %d reads and %d heart ticks\n", m_ended, how, m_reads, m_ticks);
        std::fflush(stdout);
        m_reads = 0;
        m_ticks = 0;
        return true;
    }

    CSocketEngine& m_engine;
    std::string m_first;
    int m_links { 0 };
    int m_ended { 0 };
    int m_reads { 0 };
    int m_ticks { 0 };
};

struct ClientOptions {
    std::string host { "127.0.0.1" };
    int port { 0 };
    int connections { 1 };
    double wait_seconds { 600.0 };
    std::optional<std::uint32_t> fixed_time;
    std::optional<int> first_size;
    std::string config_dir;
    engine::cli::HelpRequest help;
};

void declare_options(CLI::App& app, ClientOptions& options)
{
    app.add_option("--port", options.port, "port of the peer's server")->required()->check(engine::cli::connect_port);
    app.add_option("--host", options.host, "address of the peer's server")->capture_default_str();
    app.add_option("--connections", options.connections, "links to make one after the other")
        ->capture_default_str()
        ->check(engine::cli::positive);
    app.add_option("--time", options.fixed_time, "fixed clock (seconds) that seeds the initial key");
    app.add_option("--wait", options.wait_seconds, "seconds to wait for every link to end")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 86400.0));
    app.add_option("--first-size", options.first_size, "bytes of the first message instead of \"hello\"")
        ->check(engine::cli::non_negative);
    app.add_option("--config", options.config_dir, "deployment folder whose cipher.json sets the cipher tables");
}

constexpr engine::cli::Declaration<ClientOptions> kCommandLine { "kq_wire_client",
    "Our client socket engine as the other end of the independent wire peer.", declare_options };

} // namespace

int main(int argc, char** argv)
{
    auto parsed = engine::cli::parse_with(kCommandLine, engine::cli::arguments(argc, argv));
    if (auto status = engine::cli::stop_early("kq_wire_client", parsed))
        return *status;
    const ClientOptions& options = parsed.value();
    const int connections = options.connections;
    engine::Files::shared().set_deployment_directory(options.config_dir);

    CSocketEngine engine;
    if (options.fixed_time)
        engine.setTimeSource([t = *options.fixed_time] { return t; });
    EchoClient client(engine, options.first_size);
    engine.setSocketEngineSink(&client);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.wait_seconds);
    int started = 0;
    while (client.ended_count() < connections && std::chrono::steady_clock::now() < deadline) {
        if (started == client.ended_count()) {
            ++started;
            engine.connect(options.host.c_str(), options.port);
        }
        // Small frame times keep the 5 s connection time-out (counted in frame time) out of reach.
        engine::Scheduler::main().tick(0.001f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    engine.setSocketEngineSink(nullptr);
    bool all_linked = client.links() == connections && client.ended_count() == connections;
    std::printf("%d of %d connections linked\n", client.links(), connections);
    return all_linked ? 0 : 1;
}
