// The bridge both ways: calls find host methods by name and signature, missing ones take the
// error path with their default results, callbacks reach the module on the main thread.

#include "BridgeTestSupport.h"

#include "Bridge/JniFun.h"
#include "Bridge/NativeCallbacks.h"
#include "engine/core/Log.h"

#include <regex>

namespace {

using engine::LogCapture;

struct Call {
    std::string name;
    NativeArgs args;
};

// Host methods registered here take the place of the Java side: each call is recorded by name and
// arguments, in the order made, so a test can check what crossed the bridge.
class JniFunBridge : public BridgeTest {
protected:
    // Registers a host method that records its calls and answers `result`.
    void host_method(const std::string& name, const std::string& signature, std::string result = {})
    {
        // Name and answer are copied into the lambda, since the parameters are gone by the time a
        // bridge call runs it; calls is reached through the fixture, so the method must not run
        // after the test.
        NativeRegistry::shared().register_method(name, signature, [this, name, result](const NativeArgs& args) {
            calls.push_back({ name, args });
            return result;
        });
    }

    std::vector<Call> calls;
};

class RecordingSink : public IWeiXinMissionSink {
public:
    void onWxLoginSuccess(WxUserInfo info) override { successes.push_back(std::move(info)); }
    void onWxLoginFail(std::string error) override { failures.push_back(std::move(error)); }
    std::vector<WxUserInfo> successes;
    std::vector<std::string> failures;
};

// No host method is registered, so each call ends in one error line. Of the two calls that return
// text, stopSoundRecord falls back to empty and getGPSLocation to the word Error, which a caller
// must not take for a position.
TEST_F(JniFunBridge, a_host_without_the_method_logs_the_error_and_gives_the_default)
{
    LogCapture log;
    JniFun::longinWX("", "");
    JniFun::shareTextWX("hello", 0);
    JniFun::showWebView("https://example.invalid/notice");
    EXPECT_EQ(JniFun::stopSoundRecord(), "");
    EXPECT_EQ(JniFun::getGPSLocation(), "Error");
    JniFun::startGPS();
    JniFun::startWeiXinPay("order");

    for (const char* line : { "JniFun call LoginWX error!", "JniFun call ShareTextWX error!",
                              "JniFun call showWebView error!", "JniFun call stopSoundRecord error!",
                              "JniFun call getGPSLocation error!", "JniFun call startGPS error!",
                              "JniFun call startWeiXinPay error!" })
        EXPECT_EQ(log.count(line), 1u) << line;
    // Success lines contain the word over, so its absence shows that no call reported both
    // outcomes.
    EXPECT_FALSE(log.contains("over"));
}

TEST_F(JniFunBridge, a_method_under_another_signature_is_not_found)
{
    host_method("ShareTextWX", "(Ljava/lang/String;)V"); // lacks the int
    LogCapture log;
    JniFun::shareTextWX("hello", 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.contains("JniFun call ShareTextWX error!"));
}

TEST_F(JniFunBridge, calls_pass_their_arguments_in_order_and_log_over)
{
    host_method("LoginWX", "(Ljava/lang/String;Ljava/lang/String;)V");
    host_method("ShareUrlWX", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
    host_method("ShareImageWX", "(Ljava/lang/String;I)V");
    host_method("versionUpdate", "(Ljava/lang/String;Ljava/lang/String;II)V");
    host_method("getGPSLocation", "()Ljava/lang/String;", "28.19:112.98");
    host_method("stopSoundRecord", "()Ljava/lang/String;", "/w/123.wav");

    LogCapture log;
    JniFun::longinWX("", "");
    JniFun::shareUrlWX("http://kq.example/room?id=1", "Title", "Desc", 0);
    JniFun::shareImageWX("/w/shot.png", 1);
    JniFun::versionUpdate("http://kq.example/apk", "new", 1024, 2);
    EXPECT_EQ(JniFun::getGPSLocation(), "28.19:112.98");
    EXPECT_EQ(JniFun::stopSoundRecord(), "/w/123.wav");

    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].args, (NativeArgs { std::string(), std::string() }));
    EXPECT_EQ(calls[1].args, (NativeArgs { std::string("http://kq.example/room?id=1"), std::string("Title"),
                                           std::string("Desc"), 0 }));
    EXPECT_EQ(calls[2].args, (NativeArgs { std::string("/w/shot.png"), 1 }));
    EXPECT_EQ(calls[3].args, (NativeArgs { std::string("http://kq.example/apk"), std::string("new"), 1024, 2 }));
    EXPECT_TRUE(log.contains("JniFun call LoginWX over!"));
    EXPECT_TRUE(log.contains("JniFun call ShareUrlWX over!"));
    EXPECT_TRUE(log.contains("JniFun call getGPSLocation over!"));
    auto lines = log.lines();
    // The heading and the path are separate entries, so the test finds the heading and reads the
    // one after it; the check against end() has to come before that read.
    auto over = std::find(lines.begin(), lines.end(), "JniFun call stopSoundRecord over :");
    ASSERT_NE(over, lines.end());
    ASSERT_NE(over + 1, lines.end());
    EXPECT_EQ(*(over + 1), "/w/123.wav") << "the path follows on its own line";
}

TEST_F(JniFunBridge, web_views_open_only_web_addresses)
{
    host_method("showWebView", "(Ljava/lang/String;)V");
    LogCapture log;
    JniFun::showWebView("https://kq.example/download");
    EXPECT_TRUE(log.contains("JniFun call showWebView over!"));
    EXPECT_TRUE(log.contains("JniFun call showWebView over!111"));
    for (const char* address : { "file:///etc/passwd", "javascript:alert(1)", "intent://scan#Intent;end", "",
                                 "http://", "ftp://kq.example/x" })
        JniFun::showWebView(address);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(NativeRegistry::text_arg(calls[0].args, 0), "https://kq.example/download");
    EXPECT_EQ(log.count("refused"), 6u);
}

TEST_F(JniFunBridge, a_recording_is_named_by_the_clock_and_kept_with_its_full_path)
{
    host_method("startSoundRecord", "(Ljava/lang/String;)V");
    JniFun::startSoundRecord();
    ASSERT_EQ(calls.size(), 1u);
    std::string name = NativeRegistry::text_arg(calls[0].args, 0);
    // The name is a decimal number of ten digits or more with .wav, such as 1700000000.wav. The
    // host gets the bare name, while s_kRecordFileName keeps it with the writable folder in front.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{10,}\.wav)"))) << name;
    EXPECT_EQ(JniFun::s_kRecordFileName, writable() + name);
}

TEST_F(JniFunBridge, callbacks_reach_the_module_on_the_next_main_thread_turn)
{
    RecordingSink sink;
    MissionWeiXin::Instance().setMissionSink(&sink);
    std::vector<std::string> positions;
    Native::setGPSHandler([&](const std::string& text) { positions.push_back(text); });

    LogCapture log;
    std::thread host_thread([] {
        Native::WxLoginGetFailToken("user cancelled");
        Native::WxLoginGetFailToken("");
        Native::GPSGetPos("28.19:112.98");
    });
    // Joining first makes sure that all three callbacks have been made, so the empty sink below
    // shows that they were deferred, not merely late.
    host_thread.join();
    EXPECT_TRUE(sink.failures.empty()) << "nothing runs on the host's thread";
    EXPECT_TRUE(positions.empty());

    engine::MainThreadQueue::main().run_pending();
    EXPECT_EQ(sink.failures, (std::vector<std::string> { "user cancelled", "" })) << "empty text passes unchanged";
    EXPECT_EQ(positions, (std::vector<std::string> { "28.19:112.98" }));
    EXPECT_TRUE(log.contains("JinCallBack :user cancelled"));
    EXPECT_TRUE(log.contains("JinCallBack :28.19:112.98"));
    // The handler refers to the local positions, so it has to be unset before this function
    // returns.
    Native::setGPSHandler(nullptr);
}

// The login failure, position and payment callbacks echo their text after JinCallBack. This one
// carries an app secret and a code, so neither the echo nor the secret may show up in a line, even
// when the text is refused.
TEST_F(JniFunBridge, the_authorisation_callback_is_never_logged)
{
    LogCapture log;
    Native::WxLoginGetAccessToken("wxapp:the-app-secret:the-code"); // three parts: ignored
    engine::MainThreadQueue::main().run_pending();
    EXPECT_TRUE(log.contains("if (kVector.size() != 4)"));
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("the-app-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("JinCallBack"), std::string::npos) << line;
    }
    EXPECT_EQ(MCWebReq::instance().pendingCount(), 0u) << "no token request for a malformed callback";
}

// Nothing is registered for WxPayResp, so the queued turn finds no receiver; the drop leaves a
// line of its own beside the usual echo.
TEST_F(JniFunBridge, a_callback_without_a_receiver_is_dropped_with_a_log_line)
{
    LogCapture log;
    Native::WxPayResp("paid");
    engine::MainThreadQueue::main().run_pending();
    EXPECT_TRUE(log.contains("JinCallBack :paid"));
    EXPECT_TRUE(log.contains("NATIVE: WxPayResp has no receiver; dropped"));
}

} // namespace
