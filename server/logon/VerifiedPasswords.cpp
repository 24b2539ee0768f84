/*
 * Keeps one keyed digest per user id, with the time it was made. remember stores the digest after
 * a successful check, and matches recomputes it from the offered password and compares. The mutex
 * guards the map alone: digests are computed outside it, since the key does not change after
 * construction.
 */
#include "server/logon/VerifiedPasswords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace kqsrv {

VerifiedPasswords::VerifiedPasswords(std::chrono::seconds lifetime, std::size_t capacity)
    : m_lifetime(lifetime)
    , m_capacity(capacity)
{
    if (RAND_bytes(m_key, sizeof m_key) != 1) {
        // Without a secret key the digests would be plain hashes of the passwords: remember nothing.
        m_capacity = 0;
    }
}

std::string VerifiedPasswords::digest(std::string_view stored_hash, std::string_view password) const
{
    // The stored hash goes into the message, so a new password hash makes every old digest wrong.
    std::string message;
    message.reserve(stored_hash.size() + 1 + password.size());
    // The zero byte marks where the stored hash ends, so "ab" with "c" and "a" with "bc" do not
    // form the same message.
    message.append(stored_hash).push_back('\0');
    message.append(password);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), m_key, sizeof m_key, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
            out, &size))
        return {};
    OPENSSL_cleanse(message.data(), message.size());
    return std::string(reinterpret_cast<const char*>(out), size);
}

void VerifiedPasswords::remember(std::uint32_t user_id, std::string_view stored_hash, std::string_view password)
{
    if (m_capacity == 0)
        return;
    std::string made = digest(stored_hash, password);
    if (made.empty())
        return;
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    if (m_entries.size() >= m_capacity) {
        // Expired entries go first, and the whole map is emptied only if that frees no room. A
        // forgotten account merely fails matches until it is remembered again.
        std::erase_if(m_entries, [&](const auto& entry) { return now - entry.second.made >= m_lifetime; });
        if (m_entries.size() >= m_capacity)
            m_entries.clear(); // a flood of distinct accounts: start over rather than grow
    }
    m_entries[user_id] = { std::move(made), now };
}

bool VerifiedPasswords::matches(std::uint32_t user_id, std::string_view stored_hash, std::string_view password)
{
    std::string expected;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(user_id);
        if (it == m_entries.end())
            return false;
        // An entry exactly `m_lifetime` old already counts as expired. The steady clock keeps
        // changes of the system time from stretching or shortening that.
        if (std::chrono::steady_clock::now() - it->second.made >= m_lifetime) {
            m_entries.erase(it);
            return false;
        }
        // Copied out because another thread may replace or erase the entry once the lock is gone.
        expected = it->second.digest;
    }
    std::string got = digest(stored_hash, password);
    // An empty digest means the HMAC failed and must not count as a match.
    return !got.empty() && got.size() == expected.size() && CRYPTO_memcmp(got.data(), expected.data(), got.size()) == 0;
}

} // namespace kqsrv
