#pragma once
// One blocking HTTP(S) transfer on the libcurl easy interface. Runs on a transfer thread and
// touches nothing but its own job and result.
//
// Only http and https are spoken, redirects included (at most kMaxRedirects); certificate and
// host-name verification are always on; the body is kept in memory up to kMaxBodyBytes, and a
// larger one fails the transfer. Time-outs never use signals.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace http_transfer {

inline constexpr std::size_t kMaxBodyBytes = 2u * 1024u * 1024u;
inline constexpr long kMaxRedirects = 5;

struct Job {
    enum class Method { Get, Post };
    Method method { Method::Get };
    std::string url;
    std::vector<char> body;
    std::vector<std::string> headers;
    long connect_timeout_seconds { 30 };
    long transfer_timeout_seconds { 60 };
    // "" = the system's CA bundle.
    std::string ca_bundle_path;
    // Set from the main thread to abort the transfer (it then fails with "cancelled").
    std::shared_ptr<std::atomic<bool>> cancelled;
};

struct Result {
    bool succeed { false };
    long code { 0 };
    std::vector<char> body;
    std::vector<char> headers;
    std::string error;
};

// Process-wide libcurl start-up; call once on the main thread before the first transfer.
void global_init();

Result perform(const Job& job);

} // namespace http_transfer
