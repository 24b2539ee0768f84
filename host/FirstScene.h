#pragma once
// What the host installs for the module at start. Which scene comes first is Startup's choice
// (host/Startup.h).

#include <string>

namespace host {

// Installs the host's bridge methods for the module from the deployment settings in
// `config_dir`. A folder without usable settings leaves the bridge out (every bridge call then
// takes the module's "not available" path) and says so in the log.
void install_host_services(const std::string& config_dir);
void uninstall_host_services();

} // namespace host
