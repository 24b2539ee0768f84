/*
 * Resolves a folder's cipher.json to an absolute path and loads it, falling back to the built-in
 * tables only when the file does not exist.
 */
#include "server/core/DeploymentCipher.h"

#include "GameLib/Kernel/network/CipherConfig.h"

#include "engine/core/Log.h"

#include <filesystem>
#include <system_error>

namespace kqsrv {

engine::Result<kqwire::CipherTables> load_deployment_cipher(const std::string& config_dir)
{
    // Absolute: a relative name would be looked up in the resource folders instead.
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(config_dir) / "cipher.json", error);
    if (error)
        return engine::Error::with_message("cannot resolve " + config_dir + "/cipher.json: " + error.message());
    // Only not_found leads to the fallback. A path that exists but cannot be examined, for example
    // for lack of permission, yields another type and goes on to load_cipher_file, whose failure
    // is returned as an error.
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        engine::log_warning("SERVER: no " + path.string() + ", using the built-in cipher tables");
        return kqwire::builtin_cipher_tables();
    }
    auto tables = kqwire::load_cipher_file(path.string());
    if (tables.is_error())
        return engine::Error::with_message("cipher tables not loaded: " + tables.error().message);
    engine::log_info("SERVER: cipher tables from " + path.string());
    return tables;
}

} // namespace kqsrv
