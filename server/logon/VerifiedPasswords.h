#pragma once
// A short memory of passwords that passed the slow check, so the next check of the same password
// against the same stored hash - the game logon that follows every sign-in, a reconnect - costs a
// keyed hash instead of PBKDF2's thousands of rounds.
//
// Holds HMAC-SHA256 digests under a random key made when this object is (never the password,
// never written anywhere); an entry counts only while the account's stored hash is the one it was
// made with (a changed password voids it) and for `lifetime` after it was made.
//
// Thread-safe.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kqsrv {

class VerifiedPasswords {
public:
    explicit VerifiedPasswords(std::chrono::seconds lifetime = std::chrono::minutes(10), std::size_t capacity = 200000);

    // `password` has just been verified against `stored_hash` (or hashed into it).
    void remember(std::uint32_t user_id, std::string_view stored_hash, std::string_view password);
    // True when `password` is the one remembered for this account and stored hash.
    bool matches(std::uint32_t user_id, std::string_view stored_hash, std::string_view password);

private:
    struct Entry {
        std::string digest;
        std::chrono::steady_clock::time_point made;
    };
    std::string digest(std::string_view stored_hash, std::string_view password) const;

    std::chrono::seconds m_lifetime;
    std::size_t m_capacity;
    unsigned char m_key[32] {};
    std::mutex m_mutex;
    std::unordered_map<std::uint32_t, Entry> m_entries;
};

} // namespace kqsrv
