#pragma once
// What the host shows and installs at start. Kept apart from the loop so the module's start-up
// can replace the gallery here without touching the loop.

#include "engine/nodes/Forward.h"

namespace host {

// The first scene: the gallery for now.
engine::Scene* create_first_scene();

// Installs the host's services for the module (the bridge methods, once they exist).
void install_host_services();

} // namespace host
