/*
 * Asks the OAuth endpoint for a sign-in code and passes the outcome to the module. authorise()
 * checks the settings and the rate limit, then sends a request whose response callback hands the
 * answer to on_answer(). An answered attempt ends in one Native callback, for success or failure.
 * The object must be owned by a shared_ptr: the response callback holds it only weakly, and
 * without an owner the answer would be dropped.
 */
#include "host/bridge/WeChatAuthoriser.h"

#include "Bridge/HttpClientEx.h"
#include "Bridge/MCWebReq.h"
#include "Bridge/NativeCallbacks.h"
#include "engine/core/Log.h"

#include <random>
#include <rapidjson/document.h>

namespace host {

WeChatAuthoriser::WeChatAuthoriser(WeChatConfig config) : m_config(std::move(config))
{
    std::random_device device;
    // Two 32-bit draws fill the upper and lower half of the start value; each request then adds
    // one.
    m_next_state = (static_cast<std::uint64_t>(device()) << 32) | device();
}

void WeChatAuthoriser::authorise()
{
    if (m_config.app_id.empty() || m_config.app_secret.empty() || m_config.identity.empty()) {
        engine::log_error("HOST: WeChat sign-in needs app_id, app_secret and identity in wechat.json");
        Native::WxLoginGetFailToken("WeChat is not configured");
        return;
    }
    auto now = std::chrono::steady_clock::now();
    // A sliding window with the oldest start at the front. After starts at 0, 10 and 20 s, a call
    // at 30 s is refused and one at 61 s goes through, since the first has expired. Refused calls
    // are not recorded, so they do not lengthen the wait.
    while (!m_recent.empty() && now - m_recent.front() > std::chrono::minutes(1))
        m_recent.pop_front();
    if (m_recent.size() >= kMaxPerMinute) {
        engine::log_warning("HOST: WeChat authorisation asked for too often; refused");
        Native::WxLoginGetFailToken("too many authorisation attempts");
        return;
    }
    m_recent.push_back(now);

    // The state ties the answer to this request, as WeChat's own flow does.
    std::string state = std::to_string(m_next_state++);
    std::string url = m_config.oauth_base_url + "/connect/oauth2/authorize?";
    MCWebReq::pushValue(url, "appid", m_config.app_id);
    MCWebReq::pushValue(url, "identity", m_config.identity);
    MCWebReq::pushValue(url, "scope", "snsapi_userinfo");
    MCWebReq::pushValue(url, "state", state);

    engine::RefPtr<HttpRequest> request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setResponseCallback([self = weak_from_this(), state](HttpClientEx*, HttpResponse* response) {
        auto authoriser = self.lock();
        if (!authoriser)
            return;
        const auto& data = response->getResponseData();
        authoriser->on_answer(state, response->isSucceed(), std::string(data.begin(), data.end()), response->getErrorBuffer());
    });
    HttpClientEx::getInstance()->sendImmediate(request.get());
}

void WeChatAuthoriser::on_answer(const std::string& state, bool ok, const std::string& body, const std::string& error)
{
    if (!ok) {
        Native::WxLoginGetFailToken("WeChat authorisation failed: " + error);
        return;
    }
    rapidjson::Document answer;
    answer.Parse(body.c_str(), body.size());
    // RapidJSON members can be looked up only in an object, so arrays and bare values stop here.
    if (answer.HasParseError() || !answer.IsObject()) {
        Native::WxLoginGetFailToken("WeChat authorisation failed: unreadable answer");
        return;
    }
    if (int code = MCWebReq::getDataValueInt(answer, "errcode"); code != 0) {
        Native::WxLoginGetFailToken("WeChat authorisation refused: " + MCWebReq::getDataValueStr(answer, "errmsg"));
        return;
    }
    std::string code = MCWebReq::getDataValueStr(answer, "code");
    // An answer with another request's state is refused even when it holds a code.
    if (code.empty() || MCWebReq::getDataValueStr(answer, "state") != state) {
        Native::WxLoginGetFailToken("WeChat authorisation failed: no code for this request");
        return;
    }
    Native::WxLoginGetAccessToken(m_config.app_id + ":" + m_config.app_secret + ":" + code + ":authorization_code");
}

} // namespace host
