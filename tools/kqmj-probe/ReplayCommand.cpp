#include "tools/kqmj-probe/ReplayCommand.h"

#include "host/HostLoop.h"
#include "host/HostOptions.h"
#include "host/Startup.h"
#include "host/bridge/HostBridge.h"
#include "tools/kqmj-probe/ProbeJson.h"
#include "tools/kqmj-probe/RecordReplayer.h"
#include "tools/kqmj-probe/ResourceFolders.h"

#include "GameLib/Game/Script/ScriptDataManager.h"

#include "engine/platform/Files.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>

namespace kqprobe {

namespace {

int fail(const std::string& reason)
{
    std::fprintf(stderr, "kqmj-probe replay: %s\n", reason.c_str());
    print_line(JsonLine("error").add("reason", reason).str());
    return 1;
}

// The name of the OAuth stub's identity with that openid in the deployment's wechat.json: the
// desktop bridge signs in by name, the other probe commands by openid.
std::optional<std::string> identity_with_openid(const std::string& config_dir, const std::string& openid)
{
    auto text = engine::Files::shared().read(config_dir + "/wechat.json");
    if (text.is_error())
        return std::nullopt;
    rapidjson::Document document;
    document.Parse(text.value().c_str(), text.value().size());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("identities")
        || !document["identities"].IsArray())
        return std::nullopt;
    for (const auto& identity : document["identities"].GetArray()) {
        if (!identity.IsObject() || !identity.HasMember("name") || !identity.HasMember("openid")
            || !identity["name"].IsString() || !identity["openid"].IsString())
            continue;
        if (identity["openid"].GetString() == openid)
            return std::string(identity["name"].GetString());
    }
    return std::nullopt;
}

} // namespace

int run_replay(const ProbeOptions& options, std::chrono::milliseconds timeout)
{
    const std::string config_dir = std::filesystem::absolute(options.config_dir).string();
    const std::optional<std::string> identity = identity_with_openid(config_dir, options.openid);
    if (!identity)
        return fail("no identity with openid " + options.openid + " in " + config_dir + "/wechat.json");
    auto bridge = HostBridgeConfig::from_config_dir(config_dir);
    if (bridge.is_error())
        return fail(bridge.error().message);
    bridge.value().wechat.identity = *identity;
    if (!options.oauth_url.empty())
        bridge.value().wechat.oauth_base_url = options.oauth_url;
    bridge.value().display = host::WebViewLauncher::Display::Absent;

    host::HostOptions module;
    module.display = host::HostOptions::Display::Headless;
    module.pace = host::HostOptions::Pace::AsFastAsPossible;
    module.frames = std::numeric_limits<int>::max(); // the replayer's patience bounds the run
    module.resource_paths = resource_folders(options.resource_paths);
    module.config_dir = config_dir;
    module.config_given = true;

    host::Startup startup(module);
    host::HostHooks hooks = startup.hooks();
    hooks.install_services = [&] {
        engine::Files::shared().set_deployment_directory(config_dir);
        install_host_bridge(bridge.value());
    };
    // The pack's script values name a logon server; the records are asked where this probe was
    // told. They are read when the scene manager is built, on the first frame.
    hooks.first_scene = [first = hooks.first_scene, &options] {
        engine::Scene* scene = first();
        ScriptDataManager::getInterface()->setValue<std::string>("address", options.address);
        ScriptDataManager::getInterface()->setValue<int>("Port", options.port);
        return scene;
    };
    RecordReplayer replayer({ options.replay_room, options.replay_hand }, timeout);
    hooks.after_frame = [&replayer] { return replayer.after_frame(); };
    hooks.headless_frame_seconds = [&replayer] { return replayer.frame_seconds(); };
    // The host loop's own lines go to standard error with the log; standard output is the JSON.
    const int status = host::run_host(module, hooks, stderr);
    uninstall_host_bridge();
    return status;
}

} // namespace kqprobe
