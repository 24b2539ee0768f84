// Transport throughput: encipher + decipher of one packet, each direction alone, a memcpy of the
// same bytes, and request/reply messages per second between the client engine and the server
// core over loopback.

#include "GameLib/Kernel/network/CSocketEngine.h"
#include "GameLib/Kernel/network/CipherConfig.h"
#include "GameLib/Kernel/network/WireCipher.h"
#include "server/core/Framing.h"
#include "server/core/Server.h"

#include "AllocationCounter.h"

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void BM_EncipherDecipher(benchmark::State& state)
{
    const auto packet = static_cast<std::size_t>(state.range(0));
    const kqwire::CipherTables& tables = kqwire::cipher_tables();
    std::vector<std::uint8_t> plain(packet + kqwire::kCipherSpare);
    for (std::size_t i = 0; i < packet; ++i)
        plain[i] = static_cast<std::uint8_t>(i * 31);
    std::vector<std::uint8_t> area(plain.size());
    kqwire::CipherStream up { 0, 0x12345678 };
    kqwire::CipherStream down = up;
    for (auto _ : state) {
        std::memcpy(area.data(), plain.data(), packet);
        kqwire::encipher_packet(tables, up, area.data(), packet);
        bool ok = kqwire::decipher_packet(tables, down, area.data(), packet);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(area.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(packet));
}
BENCHMARK(BM_EncipherDecipher)->Arg(64)->Arg(512)->Arg(16384);

// Each direction on its own, in place over the same area again and again: the cipher does the
// same work whatever the bytes are, so no copy is needed to keep the input fresh.
enum class Direction { Encipher, Decipher };

void run_one_direction(benchmark::State& state, Direction direction)
{
    const auto packet = static_cast<std::size_t>(state.range(0));
    const kqwire::CipherTables& tables = kqwire::cipher_tables();
    std::vector<std::uint8_t> area(packet + kqwire::kCipherSpare);
    for (std::size_t i = 0; i < packet; ++i)
        area[i] = static_cast<std::uint8_t>(i * 31);
    kqwire::CipherStream stream { 0, 0x12345678 };
    for (auto _ : state) {
        if (direction == Direction::Encipher) {
            kqwire::encipher_packet(tables, stream, area.data(), packet);
        } else {
            bool ok = kqwire::decipher_packet(tables, stream, area.data(), packet);
            benchmark::DoNotOptimize(ok);
        }
        benchmark::DoNotOptimize(area.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(packet));
}

void BM_Encipher(benchmark::State& state)
{
    run_one_direction(state, Direction::Encipher);
}
BENCHMARK(BM_Encipher)->Arg(64)->Arg(512)->Arg(16384);

void BM_Decipher(benchmark::State& state)
{
    run_one_direction(state, Direction::Decipher);
}
BENCHMARK(BM_Decipher)->Arg(64)->Arg(512)->Arg(16384);

void BM_Memcpy(benchmark::State& state)
{
    const auto packet = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> plain(packet, 0x5A);
    std::vector<std::uint8_t> area(packet);
    for (auto _ : state) {
        std::memcpy(area.data(), plain.data(), packet);
        benchmark::DoNotOptimize(area.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(packet));
}
BENCHMARK(BM_Memcpy)->Arg(64)->Arg(16384);

class CountingSink : public ISocketEngineSink {
public:
    bool onEventTCPSocketLink() override { return true; }
    bool onEventTCPSocketShut() override { return true; }
    bool onEventTCPSocketError(int) override { return true; }
    bool onEventTCPSocketRead(int, int, void*, int) override
    {
        ++replies;
        return true;
    }
    long replies { 0 };
};

// The client's receive path end to end without a socket: reads of what the socket layer hands
// over at most (20480 bytes) go into the engine, which cuts, deciphers and delivers every
// packet to a sink. A stream of server packets of range(0) payload bytes each, replayed from
// the start of a connection's cipher state every pass.
void BM_ReceivePath(benchmark::State& state)
{
    engine::set_log_console_echo(false);
    const auto payload_size = static_cast<std::size_t>(state.range(0));
    const kqwire::CipherTables& tables = kqwire::cipher_tables();
    kqsrv::SessionCipher server;
    server.keyed = true; // the engine's receive key before any first packet: 0
    std::vector<std::uint8_t> payload(payload_size, 0x5A);
    std::vector<std::uint8_t> stream;
    std::size_t packets = 0;
    while (stream.size() < 256 * 1024) {
        kqsrv::encode_packet(tables, server, 1, 1, payload, stream);
        ++packets;
    }
    constexpr std::size_t kReadSize = 20480;

    CountingSink sink;
    CSocketEngine client;
    client.setSocketEngineSink(&sink);
    long long allocations = 0;
    for (auto _ : state) {
        client.disconnect(); // both cipher streams back to their start
        long long before = allocation_count();
        for (std::size_t at = 0; at < stream.size(); at += kReadSize)
            client.onSocketData(stream.data() + at, static_cast<int>(std::min(kReadSize, stream.size() - at)));
        allocations += allocation_count() - before;
    }
    if (sink.replies != static_cast<long>(packets * state.iterations()))
        state.SkipWithError("the engine did not deliver every packet");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * packets));
    state.counters["allocs/packet"]
        = static_cast<double>(allocations) / static_cast<double>(packets * state.iterations());
}
BENCHMARK(BM_ReceivePath)->Arg(64)->Arg(512)->Arg(16376);

// Messages per second, each sent only after the previous reply arrived (range(0) in flight at
// a time), payload range(1) bytes. The client is pumped as fast as the loop goes, as a frame
// loop without a frame cap would.
void BM_LoopbackRoundTrip(benchmark::State& state)
{
    engine::set_log_console_echo(false);
    kqsrv::ServerConfig config;
    config.heartbeat_interval = std::chrono::milliseconds(0);
    config.name = "bench";
    auto server = kqsrv::Server::create(config).release_value();
    server->on_unhandled([](kqsrv::Session& session, const kqsrv::Packet& packet) {
        return session.send(packet.main, packet.sub, packet.payload);
    });
    server->start();

    CountingSink sink;
    CSocketEngine client;
    client.setSocketEngineSink(&sink);
    client.connect("127.0.0.1", server->port());
    while (!client.isAlive())
        engine::Scheduler::main().tick(0.0f);

    const long in_flight = state.range(0);
    std::vector<std::uint8_t> payload(static_cast<std::size_t>(state.range(1)), 0x33);
    long sent = 0;
    long expected = 0;
    for (auto _ : state) {
        long target = ++expected;
        while (sent < target + in_flight - 1) {
            client.send(1, 1, payload.data(), static_cast<int>(payload.size()));
            ++sent;
        }
        while (sink.replies < target)
            engine::Scheduler::main().tick(0.0f);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    client.disconnect();
    server->stop();
}
BENCHMARK(BM_LoopbackRoundTrip)->Args({ 1, 64 })->Args({ 32, 64 })->UseRealTime();

} // namespace
