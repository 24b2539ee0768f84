/*
 * Wraps a libcurl easy handle for the length of one request. The constructor either fills
 * m_refusal or configures the handle; whoever drives the handle then lets the callbacks collect
 * body and headers into m_result, and finish() turns libcurl's outcome and the HTTP status into a
 * Result. libcurl holds raw pointers into the Transfer's members, so the object must stay in place
 * until the handle is cleaned up.
 */
#include "Bridge/CurlTransfer.h"

#include "Bridge/WebSafety.h"

#include <mutex>

namespace http_transfer {

namespace {

// Appends one chunk, or none of it if the total would pass the cap. libcurl treats a return value
// other than n as a failure, and too_large lets finish() name the real cause.
size_t write_body(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Transfer::BodySink*>(user);
    size_t n = size * count;
    if (sink->bytes->size() + n > kMaxBodyBytes) {
        sink->too_large = true;
        return 0; // libcurl ends the transfer with a write error
    }
    sink->bytes->insert(sink->bytes->end(), data, data + n);
    return n;
}

// libcurl calls this for the header lines of each response, so after a redirect the buffer holds
// the headers of both answers.
size_t write_header(char* data, size_t size, size_t count, void* user)
{
    auto* headers = static_cast<std::vector<char>*>(user);
    size_t n = size * count;
    // Headers are small; a server streaming endless header lines hits the same cap as a body.
    if (headers->size() + n > kMaxBodyBytes)
        return 0;
    headers->insert(headers->end(), data, data + n);
    return n;
}

} // namespace

void global_init()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// m_sink takes the address of m_result.body, and the options below point into m_job, so the job is
// moved into the member first.
Transfer::Transfer(Job job)
    : m_job(std::move(job))
    , m_sink { &m_result.body, false }
{
    if (!web_safety::is_http_url(m_job.url)) {
        m_refusal = Result::failure("only http and https addresses are allowed");
        return;
    }
    m_handle = curl_easy_init();
    if (!m_handle) {
        m_refusal = Result::failure("cannot create a transfer");
        return;
    }
    CURL* curl = m_handle;
    curl_easy_setopt(curl, CURLOPT_URL, m_job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_error_buffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_job.connect_timeout_seconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, m_job.transfer_timeout_seconds);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_job.ca_bundle_path.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_job.ca_bundle_path.c_str());
    // Stops early when the server announces its length; write_body enforces the cap when it does
    // not.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &m_sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, write_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &m_result.headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "KQMJ-client/1.0");
    // Requests are rare and go to several hosts: an idle kept-alive connection would only hold a
    // socket (ours and the server's) open until the server times it out.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    for (const auto& line : m_job.headers)
        m_header_list = curl_slist_append(m_header_list, line.c_str());
    if (m_header_list)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_header_list);
    if (m_job.method == Job::Method::Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_job.body.size()));
        // libcurl does not copy this buffer, so m_job.body must not change during the transfer. An
        // empty vector's data() may be null, which would make libcurl ask its read callback for
        // the body.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, m_job.body.empty() ? "" : m_job.body.data());
    }
}

Transfer::~Transfer()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
    // Freed after the handle that refers to it; a null list is accepted.
    curl_slist_free_all(m_header_list);
}

// Moves m_result out, so a second call would find it emptied. It needs a non-null handle, which
// means a Transfer without a refusal.
Result Transfer::finish(CURLcode code)
{
    Result result = std::move(m_result);
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &result.code);
    if (code != CURLE_OK) {
        if (m_sink.too_large || code == CURLE_FILESIZE_EXCEEDED)
            result.error = "response body larger than 2 MiB";
        else
            result.error = m_error_buffer[0] ? m_error_buffer : curl_easy_strerror(code);
        result.body.clear();
        return result;
    }
    // Unlike a transport failure, a status such as 404 keeps the body, so the caller can read the
    // server's explanation.
    if (result.code < 200 || result.code > 299) {
        result.error = "HTTP status " + std::to_string(result.code);
        return result;
    }
    result.succeed = true;
    return result;
}

} // namespace http_transfer
