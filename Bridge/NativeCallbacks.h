#pragma once
// Calls from the host application to the module: the native methods of the host class "Native".
//
// The host may call these from any thread. Each one logs what it received (except the
// authorisation text, which carries the app secret), copies the text and posts the module's
// action to the main thread, where it runs on the next frame like every other event.

#include <functional>
#include <string>
#include <string_view>

namespace Native {

// "appid:secret:code:grant_type" -> MissionWeiXin::Req_Access_token.
void WxLoginGetAccessToken(std::string_view text);
// WeChat authorisation failed -> MissionWeiXin::Req_Fail_token.
void WxLoginGetFailToken(std::string_view text);
// A location text -> the receiver set with setGPSHandler (the user info's modeGPS).
void GPSGetPos(std::string_view text);
// Payment results -> the receivers set below (payment is handled elsewhere).
void WxPayResp(std::string_view text);
void HuiPayResp(std::string_view text);

// Receivers owned by other subsystems; an unset receiver drops the text with a log line.
// Main thread only.
using TextHandler = std::function<void(const std::string&)>;
void setGPSHandler(TextHandler handler);
void setWxPayHandler(TextHandler handler);
void setHuiPayHandler(TextHandler handler);

} // namespace Native
