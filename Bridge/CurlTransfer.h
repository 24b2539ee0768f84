#pragma once
// One HTTP(S) transfer as a libcurl easy handle, set up from a job and read back into a plain
// result. The transfer worker drives the handle; nothing here touches the main thread.
//
// Only http and https are spoken, redirects included (at most kMaxRedirects); certificate and
// host-name verification are always on; the body is kept in memory up to kMaxBodyBytes, and a
// larger one fails the transfer. Time-outs never use signals.

#include <atomic>
#include <cstddef>
#include <curl/curl.h>
#include <memory>
#include <optional>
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

    static Result failure(std::string error)
    {
        Result result;
        result.error = std::move(error);
        return result;
    }
};

// Process-wide libcurl start-up; call once on the main thread before the first transfer.
void global_init();

class Transfer {
public:
    // Sets the handle up. When the job cannot start (an address that is not http or https, no
    // handle), refusal() holds its failed result and handle() is null.
    explicit Transfer(Job job);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* handle() const { return m_handle; }
    const std::optional<Result>& refusal() const { return m_refusal; }
    bool is_cancelled() const { return m_job.cancelled && m_job.cancelled->load(); }

    // The result once libcurl is done with the handle (`code` is its outcome). Call once.
    Result finish(CURLcode code);

    // Where libcurl writes the body; too_large once it passed kMaxBodyBytes.
    struct BodySink {
        std::vector<char>* bytes { nullptr };
        bool too_large { false };
    };

private:
    Job m_job;
    CURL* m_handle { nullptr };
    curl_slist* m_header_list { nullptr };
    Result m_result;
    BodySink m_sink;
    char m_error_buffer[CURL_ERROR_SIZE] {};
    std::optional<Result> m_refusal;
};

} // namespace http_transfer
