/*
 * Issues random codes, trades each for a token once, and checks tokens later. Both kinds sit in
 * maps with their expiry and a pointer to the identity they stand for, and one mutex guards the
 * maps and the generator. Entries stay after expiry, which lets an old token be told from an
 * unknown one.
 */
#include "server/oauth/OAuthTokens.h"

namespace kqsrv {

// Only a reference is kept, so config must outlive this object.
OAuthTokens::OAuthTokens(const OAuthStubConfig& config) : m_config(config)
{
    std::random_device device;
    std::seed_seq seed { device(), device(), device(), device() };
    m_random.seed(seed);
}

// Draws from the shared generator without locking: callers must hold m_mutex.
std::string OAuthTokens::random_text(std::size_t length)
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The bounds are inclusive and sizeof counts the closing zero: 63 - 2 = 61, the last of 62
    // characters.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(alphabet[pick(m_random)]);
    return text;
}

std::string OAuthTokens::issue_code(const OAuthIdentity& identity)
{
    std::lock_guard lock(m_mutex);
    std::string code = random_text(32);
    m_codes[code] = Code { &identity, Clock::now() + std::chrono::seconds(m_config.code_lifetime_seconds), false };
    m_last_code = code;
    return code;
}

OAuthGrant OAuthTokens::redeem_code(const std::string& code)
{
    std::lock_guard lock(m_mutex);
    OAuthGrant grant;
    auto it = m_codes.find(code);
    // Expiry is tested before use, so a used code that has also expired reports 40029, not 40163.
    if (it == m_codes.end() || Clock::now() >= it->second.expires) {
        grant.error = { 40029, "invalid code" };
        return grant;
    }
    if (it->second.used) {
        grant.error = { 40163, "code been used" };
        return grant;
    }
    it->second.used = true;
    grant.identity = it->second.identity;
    grant.access_token = random_text(48);
    grant.refresh_token = random_text(48);
    grant.expires_in = m_config.token_lifetime_seconds;
    m_tokens[grant.access_token] =
        Token { grant.identity, Clock::now() + std::chrono::seconds(m_config.token_lifetime_seconds) };
    return grant;
}

OAuthError OAuthTokens::check_token(const std::string& access_token, const std::string& openid,
                                    const OAuthIdentity** identity)
{
    std::lock_guard lock(m_mutex);
    auto it = m_tokens.find(access_token);
    if (it == m_tokens.end())
        return { 40001, "invalid credential, access_token is invalid or not latest" };
    if (Clock::now() >= it->second.expires)
        return { 42001, "access_token expired" };
    if (it->second.identity->openid != openid)
        return { 40003, "invalid openid" };
    *identity = it->second.identity;
    return {};
}

void OAuthTokens::expire_all()
{
    std::lock_guard lock(m_mutex);
    // Takes effect at once, since check_token() treats a time equal to expires as expired.
    for (auto& [token, entry] : m_tokens)
        entry.expires = Clock::now();
}

std::string OAuthTokens::last_code()
{
    std::lock_guard lock(m_mutex);
    return m_last_code;
}

} // namespace kqsrv
