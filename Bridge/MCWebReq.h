#pragma once
// The module's small web request helper: POST requests with text or JSON replies, GET
// downloads, and the query and form builders. One process-wide instance, main thread only.
//
// Every request is remembered with its callbacks until its response arrives; responses are
// matched to their own request, so requests in flight never swap callbacks.

#include "Bridge/HttpRequest.h"

#include <rapidjson/document.h>

#include <functional>
#include <list>
#include <map>
#include <string>

class MCWebReq {
public:
    using JsonCallback = std::function<void(rapidjson::Document&)>;
    using TextCallback = std::function<void(const std::string&)>;

    struct SendStructInfo {
        engine::RefPtr<HttpRequest> pRequest;
        TextCallback kCallBack;
        JsonCallback kJsonCallBack;
    };

    static MCWebReq& instance();

    // Appends "key=value" to a query, with "&" first unless `url` is empty or ends with "?".
    // The value is percent-encoded (codes and tokens pass unchanged).
    static void pushValue(std::string& url, const std::string& key, const std::string& value);

    void sendRequestDocumentUrl(const std::string& url, JsonCallback jsonCallback, TextCallback textCallback,
                                const std::string& body);
    void sendRequestDocument(const std::string& url, JsonCallback jsonCallback);
    void sendRequestStr(const std::string& url, TextCallback textCallback);
    void sendRequestStr(const std::string& url, TextCallback textCallback, const std::string& body);

    // GET of `url`; the raw response goes to `callback` on the main thread. Returns the request
    // (the HTTP client holds it until the response is delivered).
    HttpRequest* getFile(const std::string& url, HttpResponseCallback callback);
    HttpRequest* getFileEx(const std::string& url, HttpResponseCallback callback);

    static std::string getDataValueStr(const rapidjson::Value& json, const std::string& key);
    static int getDataValueInt(const rapidjson::Value& json, const std::string& key);

    // "k1=v1&k2=v2", in key order.
    static std::string getPostData(const std::map<std::string, std::string>& values);
    static std::string joinMapToData(const std::map<std::string, std::string>& values);

    // A configuration reply: keeps "web_service_root" and "logon_server_ip".
    void CB_IP(rapidjson::Document& json);
    const std::string& getWebServiceRoot() const { return m_kWebServiceRoot; }
    const std::string& getLogonServerIP() const { return m_kLogonServerIP; }

    std::size_t pendingCount() const { return m_kSendList.size(); }
    // Forgets pending requests (tests reset between cases).
    void clearPending() { m_kSendList.clear(); }

private:
    MCWebReq() = default;
    void resCallBack(HttpClientEx* client, HttpResponse* response);

    std::string m_kWebServiceRoot;
    std::string m_kLogonServerIP;
    std::list<SendStructInfo> m_kSendList;
};
