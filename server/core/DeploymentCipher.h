#pragma once
// The cipher constants of a deployment folder (the servers' --config DIR): DIR/cipher.json, so
// that the folder a server is started with also decides how it enciphers.

#include "GameLib/Kernel/network/WireCipher.h"

#include "engine/core/Result.h"

#include <string>

namespace kqsrv {

// The tables of `config_dir`/cipher.json. A folder without the file gives the built-in tables
// (they equal the committed file; the fallback is logged). A file that is there but unreadable or
// invalid is an error: a server must not start with constants its clients may not share.
engine::Result<kqwire::CipherTables> load_deployment_cipher(const std::string& config_dir);

} // namespace kqsrv
