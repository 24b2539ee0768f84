#pragma once
// What the host shows and installs at start. Kept apart from the loop so the module's start-up
// can replace the gallery here without touching the loop.

#include "engine/nodes/Forward.h"

#include <string>

namespace host {

// The first scene: the gallery for now.
engine::Scene* create_first_scene();

// Installs the host's bridge methods for the module from the deployment settings in
// `config_dir`. A folder without usable settings leaves the bridge out (every bridge call then
// takes the module's "not available" path) and says so in the log.
void install_host_services(const std::string& config_dir);
void uninstall_host_services();

} // namespace host
