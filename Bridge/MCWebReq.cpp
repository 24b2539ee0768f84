/*
 * Builds web requests, sends them through HttpClientEx and hands the answers to text or JSON
 * callbacks. The send methods for text and JSON all end in sendRequestDocumentUrl, which posts the
 * body and records the callbacks in m_kSendList; resCallBack later finds that record by its
 * request pointer. File downloads bypass the list and give their callback straight to the request.
 * The remaining helpers assemble parameters and read JSON fields with defaults.
 */
#include "Bridge/MCWebReq.h"

#include "Bridge/BridgeLog.h"
#include "Bridge/HttpClientEx.h"
#include "Bridge/WebSafety.h"

MCWebReq& MCWebReq::instance()
{
    // Allocated once and never deleted, so the pointer captured by the response callbacks stays
    // valid until the process ends.
    static auto* requests = new MCWebReq;
    return *requests;
}

// Adds "&" unless the text is empty or ends in "?". With id = 5, "list?" becomes "list?id=5", but
// "list" becomes "list&id=5", so the caller supplies the question mark. Only the value is encoded;
// the key goes in as it is.
void MCWebReq::pushValue(std::string& url, const std::string& key, const std::string& value)
{
    if (!url.empty() && url.back() != '?')
        url += "&";
    url += key;
    url += "=";
    url += web_safety::percent_encode(value);
}

void MCWebReq::sendRequestDocumentUrl(const std::string& url, JsonCallback jsonCallback, TextCallback textCallback,
                                      const std::string& body)
{
    engine::RefPtr<HttpRequest> request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::POST);
    request->setUrl(url);
    request->setRequestData(body.data(), body.size());
    request->setResponseCallback(
        [this](HttpClientEx* client, HttpResponse* response) { resCallBack(client, response); });
    // The list holds its own reference to the request, so the pointer compared in resCallBack
    // cannot be reused by another request while the entry exists.
    m_kSendList.push_back(SendStructInfo { request, std::move(textCallback), std::move(jsonCallback) });
    HttpClientEx::getInstance()->sendImmediate(request.get());
}

void MCWebReq::sendRequestDocument(const std::string& url, JsonCallback jsonCallback)
{
    sendRequestDocumentUrl(url, std::move(jsonCallback), nullptr, "");
}

void MCWebReq::sendRequestStr(const std::string& url, TextCallback textCallback)
{
    sendRequestDocumentUrl(url, nullptr, std::move(textCallback), "");
}

void MCWebReq::sendRequestStr(const std::string& url, TextCallback textCallback, const std::string& body)
{
    sendRequestDocumentUrl(url, nullptr, std::move(textCallback), body);
}

HttpRequest* MCWebReq::getFile(const std::string& url, HttpResponseCallback callback)
{
    return getFileEx(url, std::move(callback));
}

// The returned pointer carries no reference. The client keeps the request alive until its response
// is delivered; a caller that needs it longer must hold a RefPtr.
HttpRequest* MCWebReq::getFileEx(const std::string& url, HttpResponseCallback callback)
{
    engine::RefPtr<HttpRequest> request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setResponseCallback(std::move(callback));
    HttpClientEx::getInstance()->sendImmediate(request.get());
    return request.get();
}

void MCWebReq::resCallBack(HttpClientEx*, HttpResponse* response)
{
    // A null response gives a null request, which matches no entry, so the function returns before
    // the response is used.
    HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    auto it = m_kSendList.begin();
    while (it != m_kSendList.end() && it->pRequest.get() != request)
        ++it;
    if (it == m_kSendList.end()) {
        BridgeLogError("resCallBack");
        return;
    }
    // Removed before the callbacks run, because they may send new requests and so change the list.
    SendStructInfo info = std::move(*it);
    m_kSendList.erase(it);

    std::string text;
    if (response->isSucceed()) {
        const auto& data = response->getResponseData();
        text.assign(data.begin(), data.end());
    } else {
        BridgeLog("error:%s, code:%ld", response->getErrorBuffer().c_str(), response->getResponseCode());
        BridgeLog("WebReq::getParseResData error = %s", response->getErrorBuffer().c_str());
    }

    // Runs on failure too, with empty text, so the callback cannot tell a failed transfer from an
    // empty answer.
    if (info.kCallBack)
        info.kCallBack(text);
    if (info.kJsonCallBack) {
        // The JSON callback is skipped for an empty answer, a failed transfer or a parse error;
        // callers get no other signal.
        if (text.empty())
            return;
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        if (document.HasParseError()) {
            BridgeLog("WebReq JSON parse error %d", static_cast<int>(document.GetParseError()));
            return;
        }
        // The document is local to this call, so the callback must copy what it wants to keep.
        info.kJsonCallBack(document);
    }
}

std::string MCWebReq::getDataValueStr(const rapidjson::Value& json, const std::string& key)
{
    if (!json.IsObject())
        return {};
    auto member = json.FindMember(key.c_str());
    if (member == json.MemberEnd() || !member->value.IsString())
        return {};
    // Built with the stored length, so a NUL character inside the text does not cut it short.
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

int MCWebReq::getDataValueInt(const rapidjson::Value& json, const std::string& key)
{
    if (!json.IsObject())
        return 0;
    auto member = json.FindMember(key.c_str());
    // Quoted numbers, fractions and values beyond the int range yield 0, just like a missing key.
    if (member == json.MemberEnd() || !member->value.IsInt())
        return 0;
    return member->value.GetInt();
}

// Pairs come out in key order, whatever the order of insertion: b = 2 and a = 1 give "a=1&b=2".
// Unlike pushValue it encodes nothing, so values containing "&" or "=" must arrive already
// encoded.
std::string MCWebReq::getPostData(const std::map<std::string, std::string>& values)
{
    std::string data;
    bool first = true;
    for (const auto& [key, value] : values) {
        if (!first)
            data += "&";
        first = false;
        data += key;
        data += "=";
        data += value;
    }
    return data;
}

std::string MCWebReq::joinMapToData(const std::map<std::string, std::string>& values)
{
    return getPostData(values);
}

// Both fields are overwritten each time; a missing or non-text entry leaves an empty string
// instead of the earlier value.
void MCWebReq::CB_IP(rapidjson::Document& json)
{
    m_kWebServiceRoot = getDataValueStr(json, "web_service_root");
    m_kLogonServerIP = getDataValueStr(json, "logon_server_ip");
}
