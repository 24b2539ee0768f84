#pragma once
// WeChat authorisation on the desktop: where the phone would show WeChat's consent screen, the
// host asks the configured OAuth endpoint for a code for the configured identity, then calls
// the module back with "appid:secret:code:authorization_code" (or the failure text).
//
// On a phone every authorisation waits for the player's consent, so the module may ask again
// whenever WeChat refuses a token. Unattended, a refused secret would loop at network speed;
// the host therefore authorises at most kMaxPerMinute times a minute, like a player would.

#include "Bridge/WeChatConfig.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace host {

class WeChatAuthoriser : public std::enable_shared_from_this<WeChatAuthoriser> {
public:
    explicit WeChatAuthoriser(WeChatConfig config);

    // Asynchronous: the answer reaches the module through the Native callbacks. An answer that
    // arrives after this object is gone is dropped.
    void authorise();

private:
    void on_answer(const std::string& state, bool ok, const std::string& body, const std::string& error);

    static constexpr std::size_t kMaxPerMinute = 3;

    WeChatConfig m_config;
    std::deque<std::chrono::steady_clock::time_point> m_recent;
    std::uint64_t m_next_state { 1 };
};

} // namespace host
