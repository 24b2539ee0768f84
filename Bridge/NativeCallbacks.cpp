#include "Bridge/NativeCallbacks.h"

#include "Bridge/BridgeLog.h"
#include "Bridge/MissionWeiXin.h"
#include "engine/core/MainThreadQueue.h"

namespace Native {

namespace {

struct Handlers {
    TextHandler gps;
    TextHandler wx_pay;
    TextHandler hui_pay;
};

Handlers& handlers()
{
    static auto* h = new Handlers;
    return *h;
}

void post(std::function<void()> action)
{
    engine::MainThreadQueue::main().post(std::move(action));
}

// Runs a receiver that other subsystems set; the receiver is read on the main thread, when the
// posted action runs, so setting it never races with a callback.
void post_to_handler(const char* name, TextHandler Handlers::*slot, std::string text)
{
    post([name, slot, text = std::move(text)] {
        const TextHandler& handler = handlers().*slot;
        if (!handler) {
            BridgeLogError("NATIVE: %s has no receiver; dropped", name);
            return;
        }
        handler(text);
    });
}

} // namespace

void WxLoginGetAccessToken(std::string_view text)
{
    // The text carries the app secret and the authorisation code: never logged.
    post([text = std::string(text)] { MissionWeiXin::Instance().Req_Access_token(text); });
}

void WxLoginGetFailToken(std::string_view text)
{
    std::string copy(text);
    BridgeLog("JinCallBack :%s", copy.c_str());
    post([copy] { MissionWeiXin::Instance().Req_Fail_token(copy); });
}

void GPSGetPos(std::string_view text)
{
    std::string copy(text);
    BridgeLog("JinCallBack :%s", copy.c_str());
    post_to_handler("GPSGetPos", &Handlers::gps, std::move(copy));
}

void WxPayResp(std::string_view text)
{
    std::string copy(text);
    BridgeLog("JinCallBack :%s", copy.c_str());
    post_to_handler("WxPayResp", &Handlers::wx_pay, std::move(copy));
}

void HuiPayResp(std::string_view text)
{
    std::string copy(text);
    BridgeLog("JinCallBack :%s", copy.c_str());
    post_to_handler("HuiPayResp", &Handlers::hui_pay, std::move(copy));
}

void setGPSHandler(TextHandler handler)
{
    handlers().gps = std::move(handler);
}

void setWxPayHandler(TextHandler handler)
{
    handlers().wx_pay = std::move(handler);
}

void setHuiPayHandler(TextHandler handler)
{
    handlers().hui_pay = std::move(handler);
}

} // namespace Native
