/*
 * Drives the logon as a state machine stepped once per frame: it waits for a visible logon button,
 * touches it, then polls until the home screen shows or the sign-in session ends short of
 * Complete. A call never blocks, and it returns a value only when the run is over. The patience
 * clock starts at construction and covers both waits together.
 */
#include "host/SignInDemo.h"

#include "GameLib/Game/Widget/WidgetFun.h"
#include "Scene/KQHomeScence.h"
#include "Scene/KQLogonScence.h"

#include "host/TouchInput.h"
#include "host/Transcript.h"

#include <cstdarg>

namespace host {

namespace {

constexpr const char* sign_in_button = "Button_WeiXinLogon";

bool home_shown()
{
    KQHomeScence* home = KQHomeScence::pInstance();
    return home && home->is_visible_in_tree() && WidgetFun::isWidgetVisble(home, "HomeScencePlane");
}

} // namespace

void SignInDemo::say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    say_v(m_out, format, args);
    va_end(args);
}

std::optional<int> SignInDemo::after_frame()
{
    // Tested before the clock, so calls after a success keep answering 0 however late they come.
    if (m_step == Step::Done)
        return 0;
    if (std::chrono::steady_clock::now() - m_started > m_patience) {
        say("sign-in demonstration: no home screen after %lld s", static_cast<long long>(m_patience.count()));
        return 1;
    }
    KQLogonScence* logon = KQLogonScence::pInstance();
    if (m_step == Step::WaitForLogon) {
        engine::Node* button = logon ? WidgetFun::getChildWidget(logon, sign_in_button) : nullptr;
        if (!button || !button->is_visible_in_tree())
            return std::nullopt;
        say("logon screen: pressing %s", sign_in_button);
        touch_widget(button);
        m_step = Step::SigningIn;
        return std::nullopt;
    }
    if (home_shown()) {
        KQHomeScence* home = KQHomeScence::pInstance();
        say("home screen: %s, ID %s, room cards %s", WidgetFun::getText(home, "HomeName").c_str(),
            WidgetFun::getText(home, "HomeID").c_str(), WidgetFun::getText(home, "HomeFangKa").c_str());
        m_step = Step::Done;
        return 0;
    }
    // A finished session in state Complete is no failure: the home screen may still be on its way,
    // so polling goes on until it shows or patience runs out.
    if (logon && logon->getSignIn().finished()
        && logon->getSignIn().state() != weixin_account::SignInSession::State::Complete) {
        say("sign-in demonstration: the sign-in did not complete (state %d)",
            static_cast<int>(logon->getSignIn().state()));
        return 1;
    }
    return std::nullopt;
}

} // namespace host
