#pragma once
// WeChat sign-in and sharing.
//
// Sign-in: with a stored access token and open id the profile is asked for at once; otherwise
// the host authorises and calls back with "appid:secret:code:grant_type", the code becomes a
// token (stored, settings file mode 0600) and the token a profile, which goes to the sink. A
// token WeChat refuses ("errcode") starts the authorisation again. Everything runs on the main
// thread. No secret, token, code or open id is ever logged in full.

#include "Bridge/WxUserInfo.h"
#include "GameLib/Game/FV/FvSingleton.h"

#include <rapidjson/document.h>

#include <string>

class IWeiXinMissionSink {
public:
    virtual ~IWeiXinMissionSink() = default;
    virtual void onWxLoginSuccess(WxUserInfo kWxUserInfo) = 0;
    virtual void onWxLoginFail(std::string kError) = 0;
};

class MissionWeiXin : public FvSingleton<MissionWeiXin> {
public:
    MissionWeiXin();

    void setMissionSink(IWeiXinMissionSink* pSink) { m_pMissionSink = pSink; }
    IWeiXinMissionSink* getMissionSink() const { return m_pMissionSink; }

    // The root of WeChat's OAuth web interface ("https://host[:port]", no trailing "/"). A
    // deployment setting; the default is the one WeChat publishes.
    void setOAuthRoot(std::string kRoot);
    const std::string& getOAuthRoot() const { return m_kOAuthRoot; }

    void logonWeiXin();
    void restWeiXin();

    void Req_Access_token(const std::string& kParam);
    void Req_Fail_token(const std::string& kParam);
    void Rsp_Access_token(rapidjson::Document& kValue);
    void Req_UserInfo(const std::string& kAccessToken, const std::string& kOpenID);
    void Rsp_UserInfo(rapidjson::Document& kValue);

    void shareTextWeiXin(const std::string& kText, int nType);
    void shareUrlWeiXin(const std::string& kUrl, const std::string& kTitle, const std::string& kDesc, int nType);
    void shareScreenWeiXin(const std::string& strImagic, int nType);
    void captureScreen(bool bOk, const std::string& strImagic, int nType);

    static constexpr const char* kDefaultOAuthRoot = "https://api.weixin.qq.com";

private:
    IWeiXinMissionSink* m_pMissionSink { nullptr };
    std::string m_kAppID;
    std::string m_kAppSecret;
    std::string m_kSpare;
    std::string m_kOAuthRoot { kDefaultOAuthRoot };
};
