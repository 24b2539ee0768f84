// Desktop host entry point: a window when there is a display, off-screen otherwise; the module
// when the resource pack holds it, else (or with --gallery) the engine gallery.

#include "host/FirstScene.h"
#include "host/HostLoop.h"
#include "host/HostOptions.h"
#include "host/RoomDemo.h"
#include "host/SignInDemo.h"
#include "host/Startup.h"

#include <optional>

int main(int argc, char** argv)
{
    auto options = host::HostOptions::parse(argc, argv);
    if (auto status = engine::cli::stop_early("kqmj-host", options))
        return *status;
    host::Startup startup(options.value());
    host::HostHooks hooks = startup.hooks();
    const std::string config_dir = options.value().config_dir;
    hooks.install_services = [config_dir] { host::install_host_services(config_dir); };
    std::optional<host::SignInDemo> sign_in;
    std::optional<host::RoomDemo> room;
    if (options.value().room_demo) {
        room.emplace(stdout, options.value().demo_discards);
        hooks.after_frame = [&room] { return room->after_frame(); };
    } else if (options.value().sign_in_demo) {
        sign_in.emplace(stdout);
        hooks.after_frame = [&sign_in] { return sign_in->after_frame(); };
    }
    int status = host::run_host(options.value(), hooks);
    host::uninstall_host_services();
    return status;
}
