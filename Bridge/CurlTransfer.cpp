#include "Bridge/CurlTransfer.h"

#include "Bridge/WebSafety.h"

#include <curl/curl.h>
#include <mutex>

namespace http_transfer {

namespace {

struct Sink {
    std::vector<char>* bytes { nullptr };
    bool too_large { false };
};

size_t write_body(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink->bytes->size() + n > kMaxBodyBytes) {
        sink->too_large = true;
        return 0; // libcurl ends the transfer with a write error
    }
    sink->bytes->insert(sink->bytes->end(), data, data + n);
    return n;
}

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

int check_cancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* flag = static_cast<const std::atomic<bool>*>(user);
    return flag && flag->load() ? 1 : 0;
}

struct EasyHandle {
    CURL* handle { curl_easy_init() };
    curl_slist* headers { nullptr };
    ~EasyHandle()
    {
        curl_slist_free_all(headers);
        if (handle)
            curl_easy_cleanup(handle);
    }
};

} // namespace

void global_init()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Result perform(const Job& job)
{
    Result result;
    if (!web_safety::is_http_url(job.url)) {
        result.error = "only http and https addresses are allowed";
        return result;
    }
    EasyHandle easy;
    CURL* curl = easy.handle;
    if (!curl) {
        result.error = "cannot create a transfer";
        return result;
    }

    char error_buffer[CURL_ERROR_SIZE] = {};
    Sink sink { &result.body };
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, job.connect_timeout_seconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, job.transfer_timeout_seconds);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.ca_bundle_path.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, job.ca_bundle_path.c_str());
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, write_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "KQMJ-client/1.0");
    if (job.cancelled) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, check_cancelled);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, job.cancelled.get());
    }
    for (const auto& line : job.headers)
        easy.headers = curl_slist_append(easy.headers, line.c_str());
    if (easy.headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, easy.headers);
    if (job.method == Job::Method::Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.empty() ? "" : job.body.data());
    }

    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.code);
    if (code != CURLE_OK) {
        if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED)
            result.error = "response body larger than 2 MiB";
        else if (code == CURLE_ABORTED_BY_CALLBACK)
            result.error = "cancelled";
        else
            result.error = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
        result.body.clear();
        return result;
    }
    if (result.code < 200 || result.code > 299) {
        result.error = "HTTP status " + std::to_string(result.code);
        return result;
    }
    result.succeed = true;
    return result;
}

} // namespace http_transfer
