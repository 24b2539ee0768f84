#include "host/FirstScene.h"

#include "host/bridge/HostBridge.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

#include <filesystem>

namespace host {

namespace {
bool s_bridge_installed = false;
}

void install_host_services(const std::string& config_dir)
{
    // Resource lookups take relative names against the search paths; the settings folder is
    // named relative to where the host was started. The module finds its deployment settings
    // (cipher.json, logon.json) there too.
    engine::Files::shared().set_deployment_directory(config_dir);
    auto config = HostBridgeConfig::from_config_dir(std::filesystem::absolute(config_dir).string());
    if (config.is_error()) {
        engine::log_format(engine::LogLevel::Warning, "HOST: no host bridge (%s)", config.error().message.c_str());
        return;
    }
    install_host_bridge(config.value());
    s_bridge_installed = true;
}

void uninstall_host_services()
{
    if (s_bridge_installed) {
        uninstall_host_bridge();
        s_bridge_installed = false;
    }
}

} // namespace host
