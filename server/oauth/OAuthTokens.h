#pragma once
// The stub's authorisation codes and access tokens. Safe to use from the HTTP server's threads.
//
// A code is good once and for code_lifetime_seconds; an access token for
// token_lifetime_seconds. Failures carry WeChat's error codes and texts.

#include "server/oauth/OAuthConfig.h"

#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <string>

namespace kqsrv {

struct OAuthError {
    int errcode { 0 };
    const char* errmsg { "ok" };
    explicit operator bool() const { return errcode != 0; }
};

struct OAuthGrant {
    OAuthError error;
    std::string access_token;
    std::string refresh_token;
    int expires_in { 0 };
    const OAuthIdentity* identity { nullptr };
};

class OAuthTokens {
public:
    explicit OAuthTokens(const OAuthStubConfig& config);

    std::string issue_code(const OAuthIdentity& identity);
    OAuthGrant redeem_code(const std::string& code);
    // The identity the token was issued for, when the token is good and belongs to `openid`.
    OAuthError check_token(const std::string& access_token, const std::string& openid,
                           const OAuthIdentity** identity);
    // Every token issued so far now reads as expired (operators and tests).
    void expire_all();
    // The code issued most recently ("" before the first): diagnostics for operators and tests.
    std::string last_code();

private:
    using Clock = std::chrono::steady_clock;
    struct Code {
        const OAuthIdentity* identity { nullptr };
        Clock::time_point expires;
        bool used { false };
    };
    struct Token {
        const OAuthIdentity* identity { nullptr };
        Clock::time_point expires;
    };
    std::string random_text(std::size_t length);

    const OAuthStubConfig& m_config;
    std::mutex m_mutex;
    std::mt19937_64 m_random;
    std::map<std::string, Code> m_codes;
    std::map<std::string, Token> m_tokens;
    std::string m_last_code;
};

} // namespace kqsrv
