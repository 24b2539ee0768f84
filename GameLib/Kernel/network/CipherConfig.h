#pragma once
// The cipher constants: chosen once for the deployment, kept in config/cipher.json and read by
// the client and by the servers alike. The file's format is
//     {"sendMap":[256 integers],"mapStep":n,"seedMultiplier":n,"seedAddend":n,"keyMask":n}
// where sendMap is a permutation of 0..255 (the receive map is its inverse, computed here).

#include "GameLib/Kernel/network/WireCipher.h"

#include "engine/core/Result.h"

#include <string>
#include <string_view>

namespace kqwire {

// Checks that send_map is a permutation and fills in its inverse.
engine::Result<CipherTables> make_cipher_tables(const std::array<std::uint8_t, 256>& send_map, std::uint8_t map_step,
                                                std::uint32_t seed_multiplier, std::uint32_t seed_addend,
                                                std::uint32_t key_mask);

engine::Result<CipherTables> parse_cipher_json(std::string_view json);
engine::Result<CipherTables> load_cipher_file(const std::string& path);

// The tables compiled into the program; equal to the committed config/cipher.json.
CipherTables builtin_cipher_tables();

// Where the deployment's file is looked for: $KQMJ_CIPHER_FILE, then the deployment folder the
// program named (engine::Files::deployment_file), then "config/cipher.json" on the resource
// search paths. "" when none exists.
std::string find_cipher_file();

// The process-wide tables: read once, on first use, from find_cipher_file(); the built-in
// tables when there is no file or it is invalid (logged). Thread-safe.
const CipherTables& cipher_tables();

} // namespace kqwire
