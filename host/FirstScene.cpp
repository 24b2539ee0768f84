#include "host/FirstScene.h"

#include "host/gallery/Gallery.h"

namespace host {

engine::Scene* create_first_scene()
{
    return gallery::create_scene();
}

void install_host_services()
{
    // NOTE: the host bridge (host/bridge) registers its methods here once it is part of the host.
}

} // namespace host
