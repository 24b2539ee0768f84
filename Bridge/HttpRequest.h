#pragma once
// One HTTP request and its response, as the module's HTTP client hands them around.
//
// Both are reference counted. A request is retained by the client while it is in flight and by
// its response; a response lives until its last holder releases it (the image download keeps
// responses for a later frame). Both are touched on the main thread only: the transfer thread
// works on a copy of the request and hands back a plain result.

#include "engine/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

class HttpClientEx;
class HttpResponse;

using HttpResponseCallback = std::function<void(HttpClientEx*, HttpResponse*)>;

class HttpRequest : public engine::Ref {
public:
    enum class Type { GET, POST };

    // A new request owned by the returned pointer.
    static engine::RefPtr<HttpRequest> create();

    void setRequestType(Type type) { m_type = type; }
    Type getRequestType() const { return m_type; }
    void setUrl(std::string url) { m_url = std::move(url); }
    const std::string& getUrl() const { return m_url; }
    void setRequestData(const char* data, std::size_t size) { m_data.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return m_data; }
    // Extra header lines ("Name: value"), sent as they are.
    void setHeaders(std::vector<std::string> headers) { m_headers = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return m_headers; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    const std::string& getTag() const { return m_tag; }
    void setResponseCallback(HttpResponseCallback callback) { m_callback = std::move(callback); }
    const HttpResponseCallback& getResponseCallback() const { return m_callback; }

private:
    HttpRequest() = default;

    Type m_type { Type::GET };
    std::string m_url;
    std::vector<char> m_data;
    std::vector<std::string> m_headers;
    std::string m_tag;
    HttpResponseCallback m_callback;
};

class HttpResponse : public engine::Ref {
public:
    static engine::RefPtr<HttpResponse> create(HttpRequest* request);

    HttpRequest* getHttpRequest() const { return m_request.get(); }
    // The transfer completed and the server answered 2xx.
    bool isSucceed() const { return m_succeed; }
    // The HTTP status, 0 when no answer arrived.
    long getResponseCode() const { return m_code; }
    const std::vector<char>& getResponseData() const { return m_data; }
    const std::vector<char>& getResponseHeader() const { return m_header; }
    const std::string& getErrorBuffer() const { return m_error; }

    void setSucceed(bool succeed) { m_succeed = succeed; }
    void setResponseCode(long code) { m_code = code; }
    void setResponseData(std::vector<char> data) { m_data = std::move(data); }
    void setResponseHeader(std::vector<char> header) { m_header = std::move(header); }
    void setErrorBuffer(std::string error) { m_error = std::move(error); }

private:
    explicit HttpResponse(HttpRequest* request) : m_request(request) {}

    engine::RefPtr<HttpRequest> m_request;
    bool m_succeed { false };
    long m_code { 0 };
    std::vector<char> m_data;
    std::vector<char> m_header;
    std::string m_error;
};
