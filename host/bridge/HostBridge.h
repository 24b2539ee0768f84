#pragma once
// The desktop host's implementation of the host class "Native": WeChat sign-in against the
// configured OAuth endpoint, voice recording, shares into a folder, web views and location.
//
// install_host_bridge() registers every method with the module's bridge (NativeRegistry) and
// points the module's sign-in and HTTP client at the configured WeChat deployment. Main thread.

#include "Bridge/WeChatConfig.h"
#include "engine/core/Result.h"
#include "host/bridge/VoiceRecorder.h"
#include "host/bridge/WebViewLauncher.h"

#include <optional>
#include <string>

struct HostBridgeConfig {
    WeChatConfig wechat;
    // Where shares are written; "" = <writable directory>/shares/.
    std::string shares_dir;
    host::VoiceRecorder::Source record_source { host::VoiceRecorder::Source::Auto };
    // Stands in for the microphone when there is none.
    std::string record_wav;
    // Recordings are cut to this length (the table stops them at 8 s).
    int max_record_seconds { 8 };
    // What getGPSLocation answers ("latitude:longitude"; "" = unknown).
    std::string location;
    // Unset = decide from $DISPLAY / $WAYLAND_DISPLAY.
    std::optional<host::WebViewLauncher::Display> display;
    std::string browser_command { "xdg-open" };

    // Reads <dir>/wechat.json and, when present, <dir>/host-bridge.json ("shares_dir",
    // "record_source" ("auto", "microphone", "wav"), "record_wav", "max_record_seconds",
    // "location", "browser_command"; relative paths are taken from <dir>).
    static engine::Result<HostBridgeConfig> from_config_dir(const std::string& dir);
};

void install_host_bridge(const HostBridgeConfig& config);
// Unregisters the methods and ends what the host started (recordings, browser processes).
void uninstall_host_bridge();
