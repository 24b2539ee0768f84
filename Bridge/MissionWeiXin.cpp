/*
 * Runs WeChat sign-in as a chain of web requests and passes share calls on to the host through
 * JniFun. logonWeiXin either asks for the profile with the stored token or has the host authorise.
 * In the second case the host's text reaches Req_Access_token, whose reply handler stores the
 * tokens and calls Req_UserInfo, where both ways meet. Rsp_UserInfo ends the chain at the sink or
 * sends it back to the host. The shared Settings carry the tokens and ids from one run to the
 * next, and the sink must be set before a reply or failure arrives, or the outcome is only logged.
 */
#include "Bridge/MissionWeiXin.h"

#include "Bridge/BridgeLog.h"
#include "Bridge/JniFun.h"
#include "Bridge/MCWebReq.h"
#include "Bridge/WebSafety.h"
#include "engine/platform/Settings.h"

#include <vector>

namespace {

// Both paths begin with "/", which is why setOAuthRoot strips the one at the end of the root.
constexpr const char* kAccessTokenPath = "/sns/oauth2/access_token";
constexpr const char* kUserInfoPath = "/sns/userinfo";

// Empty parts are kept, so the count is one more than the number of delimiters: "a::c:d" gives
// four parts with an empty second one, "a:" gives two, and an empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char delimiter)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(delimiter, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        // After a trailing delimiter start equals the text's size; find and substr both accept
        // that, and the last part comes out empty.
        start = end + 1;
    }
}

// A failed write is only logged and the caller carries on, so a sign-in can still finish when its
// tokens could not be saved.
void flush_settings(engine::Settings& settings)
{
    if (auto written = settings.flush(); written.is_error())
        BridgeLogError("MissionWeiXin cannot store the WeChat tokens: %s", written.error().message.c_str());
}

} // namespace

MissionWeiXin::MissionWeiXin() = default;

void MissionWeiXin::setOAuthRoot(std::string kRoot)
{
    while (!kRoot.empty() && kRoot.back() == '/')
        kRoot.pop_back();
    m_kOAuthRoot = std::move(kRoot);
}

void MissionWeiXin::logonWeiXin()
{
    auto& settings = engine::Settings::shared();
    std::string kAccessToken = settings.get_string("access_token");
    std::string kOpenID = settings.get_string("openid");
    // Both values are needed for the profile request; if either is empty, the host has to
    // authorise again.
    if (!kAccessToken.empty() && !kOpenID.empty()) {
        Req_UserInfo(kAccessToken, kOpenID);
        return;
    }
    JniFun::longinWX("", "");
}

// Clears the two tokens but leaves openid and unionid stored. The empty access token alone is
// enough to make the next logonWeiXin go through the host.
void MissionWeiXin::restWeiXin()
{
    auto& settings = engine::Settings::shared();
    settings.set_string("access_token", "");
    settings.set_string("refresh_token", "");
    flush_settings(settings);
}

void MissionWeiXin::Req_Access_token(const std::string& kParam)
{
    std::vector<std::string> kVector = split(kParam, ':');
    // Exactly three colons are required. A value that itself contained ":" would shift the fields
    // after it, so "id:se:cret:code:type" makes five parts and is dropped without a request. The
    // text holds the app secret and is therefore left out of the log line.
    if (kVector.size() != 4) {
        BridgeLog("if (kVector.size() != 4)");
        return;
    }
    m_kAppID = kVector[0];
    m_kAppSecret = kVector[1];

    // The URL ends in "?" here, so pushValue puts no "&" before appid and one before each later
    // pair.
    std::string kUrl = m_kOAuthRoot + kAccessTokenPath + "?";
    MCWebReq::pushValue(kUrl, "appid", kVector[0]);
    MCWebReq::pushValue(kUrl, "secret", kVector[1]);
    MCWebReq::pushValue(kUrl, "code", kVector[2]);
    MCWebReq::pushValue(kUrl, "grant_type", kVector[3]);
    // The callback holds a plain pointer to this object, which must therefore outlive the request.
    MCWebReq::instance().sendRequestDocumentUrl(
        kUrl, [this](rapidjson::Document& kValue) { Rsp_Access_token(kValue); }, nullptr, "");
}

void MissionWeiXin::Req_Fail_token(const std::string& kParam)
{
    if (!m_pMissionSink) {
        BridgeLogError("MissionWeiXin::Req_Fail_token without a sink");
        return;
    }
    m_pMissionSink->onWxLoginFail(kParam);
}

// Saves the new token and ids before asking for the profile, so a later logonWeiXin can skip the
// authorisation even if the profile request gets no answer.
void MissionWeiXin::Rsp_Access_token(rapidjson::Document& kValue)
{
    std::string kAccessToken = MCWebReq::getDataValueStr(kValue, "access_token");
    int nExpiresIn = MCWebReq::getDataValueInt(kValue, "expires_in");
    std::string kRefreshToken = MCWebReq::getDataValueStr(kValue, "refresh_token");
    std::string kOpenID = MCWebReq::getDataValueStr(kValue, "openid");
    std::string kScope = MCWebReq::getDataValueStr(kValue, "scope");
    std::string kUnionID = MCWebReq::getDataValueStr(kValue, "unionid");

    BridgeLog(" JNIMission expires_in:%d", nExpiresIn);
    BridgeLog(" JNIMission openid:%s", web_safety::mask_secret(kOpenID).c_str());
    BridgeLog(" JNIMission scope:%s", kScope.c_str());
    BridgeLog(" JNIMission unionid:%s", web_safety::mask_secret(kUnionID).c_str());

    auto& settings = engine::Settings::shared();
    settings.set_string("access_token", kAccessToken);
    settings.set_string("refresh_token", kRefreshToken);
    settings.set_string("openid", kOpenID);
    settings.set_string("unionid", kUnionID);
    flush_settings(settings);

    Req_UserInfo(kAccessToken, kOpenID);
}

void MissionWeiXin::Req_UserInfo(const std::string& kAccessToken, const std::string& kOpenID)
{
    std::string kUrl = m_kOAuthRoot + kUserInfoPath + "?";
    MCWebReq::pushValue(kUrl, "access_token", kAccessToken);
    MCWebReq::pushValue(kUrl, "openid", kOpenID);
    MCWebReq::instance().sendRequestDocumentUrl(
        kUrl, [this](rapidjson::Document& kValue) { Rsp_UserInfo(kValue); }, nullptr, "");
}

// Checks errcode before reading any profile field, so a refusal never overwrites the stored ids or
// reaches the sink. The refused token stays in the settings until Rsp_Access_token replaces it or
// restWeiXin clears it.
void MissionWeiXin::Rsp_UserInfo(rapidjson::Document& kValue)
{
    if (MCWebReq::getDataValueInt(kValue, "errcode") != 0) {
        // WeChat no longer accepts the stored token: authorise again.
        JniFun::longinWX("", "");
        return;
    }
    WxUserInfo kInfo;
    kInfo.openid = MCWebReq::getDataValueStr(kValue, "openid");
    kInfo.nickname = MCWebReq::getDataValueStr(kValue, "nickname");
    // Only 2 maps to 0; every other value, including 0, maps to 1.
    kInfo.sex = MCWebReq::getDataValueInt(kValue, "sex") == 2 ? 0 : 1;
    kInfo.province = MCWebReq::getDataValueStr(kValue, "province");
    kInfo.city = MCWebReq::getDataValueStr(kValue, "city");
    kInfo.country = MCWebReq::getDataValueStr(kValue, "country");
    kInfo.headimgurl = MCWebReq::getDataValueStr(kValue, "headimgurl");
    kInfo.unionid = MCWebReq::getDataValueStr(kValue, "unionid");

    auto& settings = engine::Settings::shared();
    settings.set_string("openid", kInfo.openid);
    settings.set_string("unionid", kInfo.unionid);
    flush_settings(settings);

    // The ids are already saved at this point, so without a sink only the notification is lost.
    if (!m_pMissionSink) {
        BridgeLogError("MissionWeiXin::Rsp_UserInfo without a sink");
        return;
    }
    m_pMissionSink->onWxLoginSuccess(kInfo);
}

void MissionWeiXin::shareTextWeiXin(const std::string& kText, int nType)
{
    JniFun::shareTextWX(kText, nType);
}

void MissionWeiXin::shareUrlWeiXin(const std::string& kUrl, const std::string& kTitle, const std::string& kDesc,
                                   int nType)
{
    JniFun::shareUrlWX(kUrl, kTitle, kDesc, nType);
}

// Takes no picture itself: strImagic goes on unchanged, and the fixed true selects the success
// branch of captureScreen.
void MissionWeiXin::shareScreenWeiXin(const std::string& strImagic, int nType)
{
    captureScreen(true, strImagic, nType);
}

void MissionWeiXin::captureScreen(bool bOk, const std::string& strImagic, int nType)
{
    if (!bOk) {
        BridgeLog("MissionWeiXin captureScreen failed!");
        return;
    }
    BridgeLog("MissionWeiXin captureScreen:%s", strImagic.c_str());
    JniFun::shareImageWX(strImagic, nType);
}
