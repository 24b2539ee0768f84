/*
 * Turns a password into a self-describing text and checks a password against such a text.
 * hash_password draws a fresh salt, runs derive and joins scheme, iteration count, salt and hash
 * with '$'. verify_password splits the text again and repeats derive with the salt, count and hash
 * length found in it, then compares the two hashes. A malformed text and a failed derivation both
 * count as a mismatch.
 */
#include "server/logon/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

namespace kqsrv {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// Refuses stored texts that would make one check take minutes.
constexpr unsigned kMaxIterations = 10'000'000;

std::string to_hex(const std::uint8_t* bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first: 0x3f becomes "3f", the order in which from_hex reads the pair back.
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

bool from_hex(std::string_view text, std::vector<std::uint8_t>& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::uint8_t value = 0;
        auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // from_chars may stop early, so the end is checked too: "4g" yields 4 after one character
        // and is refused.
        if (error != std::errc() || end != text.data() + i + 2)
            return false;
        out.push_back(value);
    }
    return true;
}

bool derive(std::string_view password, const std::uint8_t* salt, std::size_t salt_size, unsigned iterations,
            std::uint8_t* out, std::size_t out_size)
{
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(salt_size),
                             static_cast<int>(iterations), EVP_sha256(), static_cast<int>(out_size), out)
        == 1;
}

} // namespace

engine::Result<std::string> hash_password(std::string_view password, unsigned iterations)
{
    // The same range is checked in verify_password, so a text made here is not refused there for
    // its count. It also keeps the cast to int in derive from overflowing.
    if (iterations == 0 || iterations > kMaxIterations)
        return engine::Error::with_message("password hash: iteration count out of range");
    std::array<std::uint8_t, kSaltBytes> salt {};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        return engine::Error::with_message("password hash: no random salt");
    std::array<std::uint8_t, kHashBytes> hash {};
    if (!derive(password, salt.data(), salt.size(), iterations, hash.data(), hash.size()))
        return engine::Error::with_message("password hash: derivation failed");
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + to_hex(salt.data(), salt.size()) + "$"
        + to_hex(hash.data(), hash.size());
}

bool verify_password(std::string_view password, std::string_view stored)
{
    // Moves the part before the next '$' into the field and leaves the rest in `stored`. With no
    // '$' left the field gets everything and `stored` becomes empty, so a cut-off text ends up
    // with an empty hash and is refused.
    auto take = [&](std::string_view& field) {
        std::size_t at = stored.find('$');
        field = stored.substr(0, at);
        stored = at == std::string_view::npos ? std::string_view() : stored.substr(at + 1);
    };
    std::string_view scheme, iteration_text, salt_text, hash_text;
    take(scheme);
    take(iteration_text);
    take(salt_text);
    hash_text = stored;
    if (scheme != kScheme)
        return false;
    unsigned iterations = 0;
    auto [end, error] = std::from_chars(iteration_text.data(), iteration_text.data() + iteration_text.size(), iterations);
    if (error != std::errc() || end != iteration_text.data() + iteration_text.size() || iterations == 0
        || iterations > kMaxIterations)
        return false;
    std::vector<std::uint8_t> salt, expected;
    // An empty hash has to be refused here, because comparing zero bytes would succeed for every
    // password.
    if (!from_hex(salt_text, salt) || !from_hex(hash_text, expected) || expected.empty())
        return false;
    std::vector<std::uint8_t> actual(expected.size());
    if (!derive(password, salt.data(), salt.size(), iterations, actual.data(), actual.size()))
        return false;
    // The comparison takes the same time wherever the first difference lies, so timing does not
    // tell how much of the hash matched.
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

} // namespace kqsrv
