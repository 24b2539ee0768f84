#pragma once
// The headless demonstration of the lobby: once the logon screen shows, the WeChat button is
// pressed as a player's finger would (a touch at its centre through the input dispatch); when
// the home screen shows, what it shows the player (name, ID, room cards) is printed and the run
// stops with 0. A sign-in that is refused, fails or takes longer than `patience` ends it with 1.

#include <chrono>
#include <cstdio>
#include <optional>

namespace host {

class SignInDemo {
public:
    explicit SignInDemo(std::FILE* out, std::chrono::seconds patience = std::chrono::seconds(30))
        : m_out(out)
        , m_patience(patience)
    {
    }

    // After each frame: the exit status once the demonstration is over.
    std::optional<int> after_frame();

private:
    enum class Step { WaitForLogon, SigningIn, Done };

    void say(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::FILE* m_out;
    std::chrono::seconds m_patience;
    std::chrono::steady_clock::time_point m_started { std::chrono::steady_clock::now() };
    Step m_step { Step::WaitForLogon };
};

} // namespace host
