// kqmj-probe: drives the client's logon-server missions headless and prints one JSON line per
// result, for poking at any logon server (see ProbeOptions.h for the commands).

#include "tools/kqmj-probe/ProbeCommands.h"
#include "tools/kqmj-probe/ProbeOptions.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The probe keeps its settings in a folder of its own, so it never touches a real client's
// settings (its stored room, its account name) and leaves nothing behind.
std::string make_state_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kqmj-probe-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern + "/";
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    auto parsed = kqprobe::ProbeOptions::parse(engine::cli::arguments(argc, argv));
    if (auto status = engine::cli::stop_early("kqmj-probe", parsed))
        return *status;
    // Results go to standard output; the log stays on standard error.
    std::string state = make_state_folder();
    if (state.empty()) {
        std::fprintf(stderr, "kqmj-probe: no temporary folder for the client's settings\n");
        return 1;
    }
    engine::Files::shared().set_writable_directory(state);
    // The cipher tables and the account password come from the deployment named on the command line.
    engine::Files::shared().set_deployment_directory(parsed.value().config_dir);
    engine::Settings::reset_shared(state + "settings.xml");

    int exit_code = kqprobe::run_probe(parsed.value());

    std::error_code ignored;
    std::filesystem::remove_all(state, ignored);
    return exit_code;
}
