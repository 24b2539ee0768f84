// The desktop host's bridge methods as the module calls them: shares land in a folder, web
// views open in a browser (started without a shell) or are logged, recordings become AMR-NB.

#include "BridgeTestSupport.h"

#include "Bridge/JniFun.h"
#include "Bridge/MissionWeiXin.h"
#include "Bridge/NativeCallbacks.h"
#include "engine/core/Log.h"
#include "host/bridge/AmrEncoder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <rapidjson/document.h>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Calls the host bridge through JniFun and MissionWeiXin and judges it by what comes out: files in
// the test's folder, captured log lines and returned strings. A case that needs the bridge takes
// base_config(), changes the fields it is about and passes the result to install_host_bridge();
// the methods answer until uninstall_host_bridge(), which BridgeTest also calls in TearDown. The
// helpers read results back and write the WAV used as recording input. The last cases leave the
// bridge out and load HostBridgeConfig from a folder.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A missing file reads as empty text, which leaves a parse error and no members in the document,
// so look members up only where the file is expected. Parse copies the strings, so the temporary
// text may go away.
rapidjson::Document json_file(const std::string& path)
{
    rapidjson::Document document;
    document.Parse(read_file(path).c_str());
    return document;
}

// A 16-bit WAV of `seconds` of a tone at `rate` Hz with `channels` channels, written by SDL's
// own format rules (RIFF, fmt, data).
void write_wav(const std::string& path, double seconds, int rate, int channels)
{
    // A fraction of a frame is cut off. One second at 16000 Hz in stereo gives 16000 frames and
    // 16000 x 2 x 2 = 64000 data bytes.
    auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::uint32_t data = frames * static_cast<std::uint32_t>(channels) * 2;
    std::ofstream out(path, std::ios::binary);
    // The integers are written in the machine's own byte order, while WAV wants little-endian, so
    // this helper relies on a little-endian host.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk, 8 of
    // the data chunk's header, then the samples.
    u32(36 + data);
    out << "WAVEfmt ";
    u32(16);
    // Format 1 is plain PCM. The fields after it must agree with each other: bytes per second are
    // the rate times the bytes of one frame, which is two bytes per channel.
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out << "data";
    u32(data);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // A peak of 6000 stays well inside the 16-bit range. Each channel gets the same sample, so
        // mixing stereo down to mono keeps the tone.
        auto sample = static_cast<std::int16_t>(6000.0 * std::sin(2.0 * M_PI * 300.0 * i / rate));
        for (int c = 0; c < channels; ++c)
            u16(static_cast<std::uint16_t>(sample));
    }
}

class HostBridgeMethods : public BridgeTest {
protected:
    // The defaults keep a case away from the desktop and the microphone: no display, recordings
    // from a WAV file, and shares inside the test's own folder. record_wav is left unset, so a
    // case that records must fill it in.
    HostBridgeConfig base_config()
    {
        HostBridgeConfig config;
        config.wechat.app_id = "wxtest";
        config.wechat.app_secret = "secret";
        config.wechat.identity = "player1";
        config.wechat.oauth_base_url = "http://127.0.0.1:1";
        config.shares_dir = folder() + "shares/";
        config.display = host::WebViewLauncher::Display::Absent;
        config.record_source = host::VoiceRecorder::Source::WavFile;
        config.location = "28.1941:112.9823";
        return config;
    }
};

TEST_F(HostBridgeMethods, shares_become_numbered_files_in_the_folder)
{
    install_host_bridge(base_config());
    // The stream is a temporary that closes at the end of the statement, so the picture is
    // completely on disk before it is shared.
    std::ofstream(writable() + "shot.png", std::ios::binary) << "\x89PNG fake";
    engine::LogCapture log;
    MissionWeiXin::Instance().shareTextWeiXin("房间号 123456", 0);
    MissionWeiXin::Instance().shareUrlWeiXin("http://kq.example/join?room=123456", "Join", "Hongzhong, 8 hands", 0);
    MissionWeiXin::Instance().shareScreenWeiXin(writable() + "shot.png", 1);

    // One counter serves all kinds of share, in call order. The image uses its number twice, for
    // the JSON and for the copied picture beside it.
    auto text = json_file(folder() + "shares/share-0001.json");
    EXPECT_STREQ(text["kind"].GetString(), "text");
    EXPECT_STREQ(text["text"].GetString(), "房间号 123456");
    EXPECT_EQ(text["target"].GetInt(), 0);
    auto url = json_file(folder() + "shares/share-0002.json");
    EXPECT_STREQ(url["url"].GetString(), "http://kq.example/join?room=123456");
    EXPECT_STREQ(url["title"].GetString(), "Join");
    EXPECT_STREQ(url["description"].GetString(), "Hongzhong, 8 hands");
    auto image = json_file(folder() + "shares/share-0003.json");
    EXPECT_STREQ(image["file"].GetString(), "share-0003.png");
    EXPECT_EQ(image["target"].GetInt(), 1);
    EXPECT_EQ(read_file(folder() + "shares/share-0003.png"), "\x89PNG fake");
    EXPECT_TRUE(log.contains("MissionWeiXin captureScreen:" + writable() + "shot.png"));
    EXPECT_TRUE(log.contains("JniFun call ShareImageWX over!"));
    // This count has to come before the next share, which would add a fourth line to the same
    // capture.
    EXPECT_EQ(log.count("HOST: shared"), 3u);

    // A new run goes on numbering after what is there.
    install_host_bridge(base_config());
    MissionWeiXin::Instance().shareTextWeiXin("again", 0);
    EXPECT_TRUE(fs::exists(folder() + "shares/share-0004.json"));

    // The false flag reports a failed capture. Although the picture exists, nothing may be shared
    // and number 5 stays unused.
    MissionWeiXin::Instance().captureScreen(false, writable() + "shot.png", 0);
    EXPECT_TRUE(log.contains("MissionWeiXin captureScreen failed!"));
    EXPECT_FALSE(fs::exists(folder() + "shares/share-0005.json"));
}

TEST_F(HostBridgeMethods, without_a_display_web_views_are_logged_without_their_query)
{
    install_host_bridge(base_config());
    engine::LogCapture log;
    JniFun::showWebView("https://kq.example/update?token=abc123");
    // What follows the question mark is replaced by dots, because a query can carry a login token
    // that must not reach the log.
    EXPECT_TRUE(log.contains("HOST: web view (no display): https://kq.example/update?..."));
    EXPECT_FALSE(log.contains("abc123"));
}

TEST_F(HostBridgeMethods, with_a_display_the_browser_gets_the_address_as_one_argument)
{
    std::string script = folder() + "browser.sh";
    std::string seen = folder() + "seen.txt";
    // The script stands in for the browser and records its argument count and first argument as
    // "count|argument". It writes to a .tmp file and renames it, so the loop below, which waits
    // for the file to exist, cannot read a half-written one.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << seen << ".tmp' && mv '" << seen
                          << ".tmp' '" << seen << "'\n";
    ::chmod(script.c_str(), 0755);
    auto config = base_config();
    config.display = host::WebViewLauncher::Display::Present;
    config.browser_command = script;
    install_host_bridge(config);

    engine::LogCapture log;
    JniFun::showWebView("https://kq.example/a b"); // a space makes it no address
    JniFun::showWebView("javascript:alert(1)");
    EXPECT_EQ(log.count("refused"), 2u);

    // Shell syntax in an address stays text: the browser is started without a shell.
    std::string address = "https://kq.example/room;$(touch%20" + folder() + "pwned)&x='1'`id`";
    JniFun::showWebView(address);
    // The browser runs as a separate process, so its file appears some time after showWebView
    // returns. If it never does, the loop ends after 30 seconds and the comparison below fails on
    // empty text.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(seen) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    uninstall_host_bridge(); // waits for the browser process
    // A count of 1 with the whole address behind it shows that the semicolon, quotes and
    // spaces-as-%20 neither split nor changed the argument.
    EXPECT_EQ(read_file(seen), "1|" + address);
    EXPECT_FALSE(fs::exists(folder() + "pwned"));
}

TEST_F(HostBridgeMethods, a_recording_from_the_configured_wav_is_amr_nb_of_its_length)
{
    auto config = base_config();
    config.record_wav = folder() + "voice.wav";
    // The input is deliberately not in the codec's own form: AMR-NB works on 8000 Hz mono, so this
    // stereo file at 16000 Hz has to be mixed down and resampled.
    write_wav(config.record_wav, 1.0, 16000, 2);
    install_host_bridge(config);

    JniFun::startSoundRecord();
    std::string path = JniFun::stopSoundRecord();
    EXPECT_EQ(path, JniFun::s_kRecordFileName);
    std::string amr = read_file(path);
    ASSERT_EQ(amr.substr(0, 6), "#!AMR\n");
    // After the 6-byte header each 20 ms frame takes 32 bytes, so a second is about 1600 bytes.
    // One frame of slack allows for the edges of the resampling.
    EXPECT_NEAR(static_cast<double>(amr.size() - 6) / 32.0, 50.0, 1.0) << "one second is 50 frames";

    EXPECT_EQ(JniFun::stopSoundRecord(), "") << "no recording running";
}

TEST_F(HostBridgeMethods, recordings_are_cut_to_the_longest_message_and_missing_input_records_nothing)
{
    auto config = base_config();
    config.record_wav = folder() + "long.wav";
    config.max_record_seconds = 2;
    write_wav(config.record_wav, 5.0, 8000, 1);
    install_host_bridge(config);
    JniFun::startSoundRecord();
    std::string amr = read_file(JniFun::stopSoundRecord());
    // Two of the five seconds remain: 100 frames of 32 bytes plus the header, 3206 bytes. The size
    // can be exact because the input is already 8000 Hz mono.
    EXPECT_EQ(amr.size(), 6u + 100u * 32u);

    config.record_wav = folder() + "missing.wav";
    // The bridge is installed again so that the changed path takes effect.
    install_host_bridge(config);
    engine::LogCapture log;
    JniFun::startSoundRecord();
    // A failed start shows up here as an empty path, the same answer as for a stop without a
    // recording.
    EXPECT_EQ(JniFun::stopSoundRecord(), "");
    EXPECT_TRUE(log.contains("HOST: cannot read the recording WAV"));
}

TEST_F(HostBridgeMethods, location_is_the_configured_setting)
{
    install_host_bridge(base_config());
    std::vector<std::string> positions;
    // The handler refers to the local vector, so it must be unset before the test returns, as the
    // last line does.
    Native::setGPSHandler([&](const std::string& text) { positions.push_back(text); });
    EXPECT_EQ(JniFun::getGPSLocation(), "28.1941:112.9823");
    JniFun::startGPS();
    // The position is handed over through the main-thread queue, so the queue has to run before
    // the handler's result is compared.
    engine::MainThreadQueue::main().run_pending();
    EXPECT_EQ(positions, (std::vector<std::string> { "28.1941:112.9823" }));
    Native::setGPSHandler(nullptr);
}

TEST_F(HostBridgeMethods, uninstalling_takes_the_methods_away)
{
    install_host_bridge(base_config());
    EXPECT_EQ(JniFun::getGPSLocation(), "28.1941:112.9823");
    uninstall_host_bridge();
    // "Error" is the answer when no method is registered under the name, which sets it apart from
    // an empty, unknown location.
    EXPECT_EQ(JniFun::getGPSLocation(), "Error");
    // BridgeTest empties the registry before the test, so zero here means that uninstalling
    // removed everything that installing had added.
    EXPECT_EQ(NativeRegistry::shared().size(), 0u);
}

TEST_F(HostBridgeMethods, a_config_folder_is_read_with_paths_taken_from_it)
{
    std::string dir = folder() + "config";
    fs::create_directories(dir);
    std::ofstream(dir + "/wechat.json")
        << R"({"app_id":"wxfixture","app_secret":"s3cret","identity":"tester","oauth_base_url":"http://127.0.0.1:9"})";
    std::ofstream(dir + "/host-bridge.json") << R"({"shares_dir":"out/shares","record_source":"wav",
        "record_wav":"/abs/tone.wav","max_record_seconds":5,"location":"1.5:-2.25","browser_command":"my-browser"})";
    auto config = HostBridgeConfig::from_config_dir(dir);
    ASSERT_FALSE(config.is_error()) << config.error().message;
    EXPECT_EQ(config.value().wechat.app_id, "wxfixture");
    EXPECT_EQ(config.value().wechat.app_secret, "s3cret");
    EXPECT_EQ(config.value().wechat.identity, "tester");
    // A relative folder is resolved against the config folder, while the absolute record_wav below
    // stays as written. Comparing as paths ignores doubled separators.
    EXPECT_EQ(fs::path(config.value().shares_dir), fs::path(dir) / "out/shares");
    EXPECT_EQ(config.value().record_wav, "/abs/tone.wav");
    EXPECT_EQ(config.value().record_source, host::VoiceRecorder::Source::WavFile);
    EXPECT_EQ(config.value().max_record_seconds, 5);
    EXPECT_EQ(config.value().location, "1.5:-2.25");
    EXPECT_EQ(config.value().browser_command, "my-browser");

    // A length that is no positive whole number keeps the table's 8 seconds.
    for (const char* seconds : { "0", "-3", "\"5\"", "2.5" }) {
        // Opening the file truncates it, so each round holds just this one setting. A bad length
        // is replaced by the default and loading still succeeds, unlike the refused rows further
        // down.
        std::ofstream(dir + "/host-bridge.json") << R"({"max_record_seconds":)" << seconds << "}";
        auto loaded = HostBridgeConfig::from_config_dir(dir);
        ASSERT_FALSE(loaded.is_error()) << seconds;
        EXPECT_EQ(loaded.value().max_record_seconds, 8) << seconds;
    }
    fs::remove(dir + "/host-bridge.json");
    auto defaults = HostBridgeConfig::from_config_dir(dir);
    ASSERT_FALSE(defaults.is_error());
    EXPECT_EQ(defaults.value().record_source, host::VoiceRecorder::Source::Auto) << "host-bridge.json is optional";
    EXPECT_EQ(defaults.value().browser_command, "xdg-open");

    struct Case {
        const char* file;
        const char* text;
        const char* why;
    };
    const Case refused[] = {
        { "wechat.json", R"({"app_id":"wx","app_secret":"a:b"})", "a colon would split the callback" },
        { "wechat.json", R"({"app_id":"wx","app_secret":"s","oauth_base_url":"file:///x"})", "not a web root" },
        { "wechat.json", "[]", "not an object" },
        { "host-bridge.json", R"({"record_source":"radio"})", "no such source" },
        { "host-bridge.json", "[1]", "not an object" },
    };
    for (const Case& c : refused) {
        // Each row starts from a valid wechat.json and no host-bridge.json, so the text written
        // next is the only possible cause of the error. For a wechat.json row that write replaces
        // the good file.
        std::ofstream(dir + "/wechat.json") << R"({"app_id":"wxfixture","app_secret":"s3cret","identity":"tester"})";
        fs::remove(dir + "/host-bridge.json");
        std::ofstream(dir + "/" + c.file) << c.text;
        EXPECT_TRUE(HostBridgeConfig::from_config_dir(dir).is_error()) << c.why;
    }
}

TEST_F(HostBridgeMethods, the_shipped_config_folder_loads_with_usable_values)
{
    // This reads the real config folder of the source tree. The checks are ranges and non-empty
    // values, so the settings can be edited without touching the test.
    auto config = HostBridgeConfig::from_config_dir(std::string(KQ_SOURCE_DIR) + "/config");
    ASSERT_FALSE(config.is_error()) << config.error().message;
    EXPECT_FALSE(config.value().wechat.app_id.empty());
    EXPECT_FALSE(config.value().wechat.app_secret.empty());
    EXPECT_FALSE(config.value().wechat.identity.empty());
    EXPECT_GE(config.value().max_record_seconds, 1);
    EXPECT_LE(config.value().max_record_seconds, 60);
    EXPECT_FALSE(config.value().browser_command.empty());
    // "" (unknown) or "latitude:longitude" on the globe.
    const std::string& location = config.value().location;
    if (!location.empty()) {
        std::size_t colon = location.find(':');
        // The test has to stop here without a colon: npos + 1 wraps to 0, and the longitude would
        // be parsed from the start of the text.
        ASSERT_NE(colon, std::string::npos) << location;
        double latitude = std::stod(location.substr(0, colon));
        double longitude = std::stod(location.substr(colon + 1));
        EXPECT_LE(std::abs(latitude), 90.0) << location;
        EXPECT_LE(std::abs(longitude), 180.0) << location;
    }
}

} // namespace
