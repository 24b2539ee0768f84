/*
 * Connects the module's named native calls to desktop services. The configuration is read from
 * JSON files; installing builds one HostBridge that owns the services and registers lambdas that
 * refer to it. Calls then arrive through NativeRegistry with their arguments and answer with text,
 * which is empty where there is nothing to report. Since the lambdas share that single object,
 * installing first removes a previous bridge, and uninstalling unregisters the methods before
 * destroying it.
 */
#include "host/bridge/HostBridge.h"

#include "Bridge/NativeCallbacks.h"
#include "Bridge/NativeRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "host/bridge/ShareFolder.h"
#include "host/bridge/WeChatAuthoriser.h"

#include <filesystem>
#include <memory>
#include <rapidjson/document.h>

namespace {

// JNI descriptors: parameter types in parentheses, then the return type, so kTextInt takes a
// string and an int and returns void. The lambdas behind void methods still return a string, an
// empty one.
constexpr const char* kTextText = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kTextInt = "(Ljava/lang/String;I)V";
constexpr const char* kUrlShare = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
constexpr const char* kText = "(Ljava/lang/String;)V";
constexpr const char* kReturnsText = "()Ljava/lang/String;";

struct HostBridge {
    HostBridgeConfig config;
    std::shared_ptr<host::WeChatAuthoriser> wechat;
    host::VoiceRecorder recorder;
    host::ShareFolder shares;
    host::WebViewLauncher web_views;

    explicit HostBridge(const HostBridgeConfig& c)
        : config(c)
        , wechat(std::make_shared<host::WeChatAuthoriser>(c.wechat))
        , recorder(c.record_source, c.record_wav, c.max_record_seconds)
        , shares(c.shares_dir.empty() ? engine::Files::shared().writable_directory() + "shares/" : c.shares_dir)
        , web_views(c.display.value_or(host::WebViewLauncher::detect_display()), c.browser_command)
    {
    }
};

// The slot itself is never freed, so no bridge is destroyed during static destruction at exit;
// uninstall_host_bridge() is what ends it.
std::unique_ptr<HostBridge>& bridge()
{
    static auto* slot = new std::unique_ptr<HostBridge>;
    return *slot;
}

struct Registration {
    const char* name;
    const char* signature;
};

// Read when uninstalling. A method added to register_methods needs an entry here with the same
// name and signature, or its lambda would stay registered with a reference to a destroyed bridge.
constexpr Registration kMethods[] = {
    { "LoginWX", kTextText },       { "ShareImageWX", kTextInt },        { "ShareTextWX", kTextInt },
    { "ShareUrlWX", kUrlShare },    { "showWebView", kText },            { "startSoundRecord", kText },
    { "stopSoundRecord", kReturnsText }, { "startGPS", kReturnsText }, { "getGPSLocation", kReturnsText },
};

// A failed share is only logged: the module gets the same empty string as after a successful one.
void report(const engine::Result<std::string>& shared)
{
    if (shared.is_error())
        engine::log_format(engine::LogLevel::Error, "HOST: share failed: %s", shared.error().message.c_str());
}

void register_methods(HostBridge& b)
{
    auto& registry = NativeRegistry::shared();
    using R = NativeRegistry;
    registry.register_method("LoginWX", kTextText, [&b](const NativeArgs&) {
        b.wechat->authorise();
        return std::string();
    });
    registry.register_method("ShareImageWX", kTextInt, [&b](const NativeArgs& args) {
        report(b.shares.share_image(R::text_arg(args, 0), R::int_arg(args, 1)));
        return std::string();
    });
    registry.register_method("ShareTextWX", kTextInt, [&b](const NativeArgs& args) {
        report(b.shares.share_text(R::text_arg(args, 0), R::int_arg(args, 1)));
        return std::string();
    });
    registry.register_method("ShareUrlWX", kUrlShare, [&b](const NativeArgs& args) {
        report(b.shares.share_url(R::text_arg(args, 0), R::text_arg(args, 1), R::text_arg(args, 2), R::int_arg(args, 3)));
        return std::string();
    });
    registry.register_method("showWebView", kText, [&b](const NativeArgs& args) {
        b.web_views.open(R::text_arg(args, 0));
        return std::string();
    });
    registry.register_method("startSoundRecord", kText, [&b](const NativeArgs& args) {
        b.recorder.start(engine::Files::shared().writable_directory() + R::text_arg(args, 0));
        return std::string();
    });
    registry.register_method("stopSoundRecord", kReturnsText, [&b](const NativeArgs&) { return b.recorder.stop(); });
    // With no location configured GPSGetPos is not called, and getGPSLocation answers with an
    // empty string.
    registry.register_method("startGPS", kReturnsText, [&b](const NativeArgs&) {
        // A phone reports its position some time after the start; so does the desktop.
        if (!b.config.location.empty())
            Native::GPSGetPos(b.config.location);
        return std::string();
    });
    registry.register_method("getGPSLocation", kReturnsText, [&b](const NativeArgs&) { return b.config.location; });
}

// A missing key and a value of another type both give the fallback, so a number under "location"
// reads as unset instead of failing the load.
std::string text_member(const rapidjson::Value& object, const char* key, std::string fallback = {})
{
    auto member = object.FindMember(key);
    if (member == object.MemberEnd() || !member->value.IsString())
        return fallback;
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

std::string relative_to(const std::string& dir, const std::string& path)
{
    // Empty must stay empty, because it means not set; joined to the directory it would name the
    // directory itself. With dir "conf", "voice.wav" becomes "conf/voice.wav", while
    // "/tmp/voice.wav" is kept.
    if (path.empty() || path.front() == '/')
        return path;
    return (std::filesystem::path(dir) / path).string();
}

} // namespace

engine::Result<HostBridgeConfig> HostBridgeConfig::from_config_dir(const std::string& dir)
{
    HostBridgeConfig config;
    config.wechat = TRY(WeChatConfig::load(dir + "/wechat.json"));

    std::string path = dir + "/host-bridge.json";
    // Without this file the result is the WeChat settings plus the defaults declared in the
    // struct; a file that exists but does not parse to an object is an error.
    if (!engine::Files::shared().exists(path))
        return config;
    std::string text = TRY(engine::Files::shared().read(path));
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return engine::Error::with_message("HOST: " + path + " is not a JSON object");

    config.shares_dir = relative_to(dir, text_member(document, "shares_dir"));
    config.record_wav = relative_to(dir, text_member(document, "record_wav"));
    config.location = text_member(document, "location");
    config.browser_command = text_member(document, "browser_command", config.browser_command);
    // A misspelt string such as "mic" is refused below, but a missing or non-string value counts
    // as "auto" and leaves the default source.
    std::string source = text_member(document, "record_source", "auto");
    if (source == "microphone")
        config.record_source = host::VoiceRecorder::Source::Microphone;
    else if (source == "wav")
        config.record_source = host::VoiceRecorder::Source::WavFile;
    else if (source != "auto")
        return engine::Error::with_message("HOST: record_source of " + path + " must be auto, microphone or wav");
    const rapidjson::Value& root = document;
    // Zero, negative and non-integer values are ignored without an error: 5 is taken, while 0 or
    // 2.5 leaves the default of 8.
    if (auto seconds = root.FindMember("max_record_seconds");
        seconds != root.MemberEnd() && seconds->value.IsInt() && seconds->value.GetInt() > 0)
        config.max_record_seconds = seconds->value.GetInt();
    return config;
}

void install_host_bridge(const HostBridgeConfig& config)
{
    // Must come before the assignment below, which would otherwise destroy the old bridge while
    // its lambdas were still registered.
    uninstall_host_bridge();
    bridge() = std::make_unique<HostBridge>(config);
    config.wechat.apply_to_module();
    // The lambdas keep this reference, which stays valid because the bridge lives on the heap and
    // does not move until it is reset.
    register_methods(*bridge());
    engine::log_info("HOST: bridge installed");
}

void uninstall_host_bridge()
{
    // Makes a repeated call do nothing and lets install_host_bridge() call this unconditionally,
    // the first time included.
    if (!bridge())
        return;
    for (const auto& method : kMethods)
        NativeRegistry::shared().unregister_method(method.name, method.signature);
    // The launcher is a member of the bridge, so it has to be reaped before reset() destroys it
    // along with the recorder.
    bridge()->web_views.reap(true);
    bridge().reset();
}
