#pragma once
// Stored passwords: PBKDF2-HMAC-SHA256 with a random 16-byte salt per account, kept as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" so the cost can be raised later without
// invalidating existing accounts.

#include "engine/core/Result.h"

#include <string>
#include <string_view>

namespace kqsrv {

engine::Result<std::string> hash_password(std::string_view password, unsigned iterations);
// False for a wrong password and for a stored text that is not one of ours.
bool verify_password(std::string_view password, std::string_view stored);

} // namespace kqsrv
