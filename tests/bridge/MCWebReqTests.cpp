// The web request helper: query and form building, JSON member reading, and responses matched
// to their own request.

#include "BridgeTestSupport.h"
#include "LocalWebServer.h"

#include "engine/core/Log.h"

namespace {

// No separator goes in after an empty string or a closing ?, where the first pair belongs. After
// an earlier pair an & comes first, and an empty value keeps its =, so a=1 with b gives a=1&b=.
TEST(MCWebReqQuery, push_value_adds_a_separator_only_between_pairs)
{
    struct Case {
        std::string url;
        std::string key;
        std::string value;
        std::string expected;
    };
    for (const Case& c : {
             Case { "https://h/p?", "appid", "wx1", "https://h/p?appid=wx1" },
             Case { "https://h/p?appid=wx1", "secret", "s", "https://h/p?appid=wx1&secret=s" },
             Case { "", "k", "v", "k=v" },
             Case { "a=1", "b", "", "a=1&b=" },
             Case { "?", "code", "0a1B-_.~", "?code=0a1B-_.~" },
             Case { "?", "code", "a&b=c d/é", "?code=a%26b%3Dc%20d%2F%C3%A9" },
         }) {
        std::string url = c.url;
        // Letters, digits and -_.~ pass as they are. The other characters in these cases are
        // percent-encoded byte by byte, so é, two bytes in UTF-8, becomes %C3%A9, and an & inside
        // a value cannot start a new pair.
        MCWebReq::pushValue(url, c.key, c.value);
        EXPECT_EQ(url, c.expected);
    }
}

// The entries are sorted by key, so writing them as b, a, c makes no difference. Empty keys and
// values keep their = sign, and an empty map gives empty text.
TEST(MCWebReqQuery, post_data_joins_entries_in_key_order)
{
    EXPECT_EQ(MCWebReq::getPostData({ { "b", "2" }, { "a", "1" }, { "c", "" } }), "a=1&b=2&c=");
    EXPECT_EQ(MCWebReq::joinMapToData({}), "");
    EXPECT_EQ(MCWebReq::joinMapToData({ { "", "x" }, { "k", "v" } }), "=x&k=v");
}

TEST(MCWebReqJson, members_of_the_wrong_type_read_as_empty_or_zero)
{
    rapidjson::Document json;
    json.Parse(R"({"s":"text","n":7,"f":1.5,"big":5000000000,"ns":"7","null":null})");
    EXPECT_EQ(MCWebReq::getDataValueStr(json, "s"), "text");
    EXPECT_EQ(MCWebReq::getDataValueStr(json, "n"), "");
    EXPECT_EQ(MCWebReq::getDataValueStr(json, "missing"), "");
    EXPECT_EQ(MCWebReq::getDataValueInt(json, "n"), 7);
    EXPECT_EQ(MCWebReq::getDataValueInt(json, "ns"), 0);
    EXPECT_EQ(MCWebReq::getDataValueInt(json, "f"), 0);
    // 5000000000 is above the int limit of 2147483647; it reads as 0 instead of being cut down to
    // its low 32 bits, 705032704.
    EXPECT_EQ(MCWebReq::getDataValueInt(json, "big"), 0);
    EXPECT_EQ(MCWebReq::getDataValueInt(json, "null"), 0);
    // An array has no members to look up. The helper has to answer with empty text here, as
    // rapidjson's own member lookup requires an object.
    rapidjson::Document array;
    array.Parse("[1,2]");
    EXPECT_EQ(MCWebReq::getDataValueStr(array, "s"), "");

    rapidjson::Document config;
    config.Parse(R"({"web_service_root":"http://kq.example/","logon_server_ip":"127.0.0.1"})");
    MCWebReq::instance().CB_IP(config);
    EXPECT_EQ(MCWebReq::instance().getWebServiceRoot(), "http://kq.example/");
    EXPECT_EQ(MCWebReq::instance().getLogonServerIP(), "127.0.0.1");
}

class WebRequests : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // The number in the path is both the delay in milliseconds and the answer: /slow/300
        // replies with who set to 300 after 300 ms, so a reply names the request it belongs to.
        server.routes().Post(R"(/slow/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            // The first request answers last.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(request.matches[1])));
            response.set_content(R"({"who":")" + std::string(request.matches[1]) + R"("})", "application/json");
        });
        server.routes().Post("/text", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("got:" + request.body, "text/plain");
        });
        server.start();
    }

    LocalWebServer server;
};

// The 300 ms request is sent before the 1 ms one, so replies can overtake each other. Each
// callback puts its own letter before the answer it gets: A1 or B300 would mean crossed records.
// The order of arrival is not checked.
TEST_F(WebRequests, requests_in_flight_each_get_their_own_callbacks)
{
    std::vector<std::string> answers;
    auto& web = MCWebReq::instance();
    web.sendRequestDocument(server.root() + "/slow/300",
                            [&](rapidjson::Document& json) { answers.push_back("A" + web.getDataValueStr(json, "who")); });
    web.sendRequestDocument(server.root() + "/slow/1",
                            [&](rapidjson::Document& json) { answers.push_back("B" + web.getDataValueStr(json, "who")); });
    web.sendRequestStr(server.root() + "/text", [&](const std::string& text) { answers.push_back("C" + text); },
                       "body");
    EXPECT_EQ(web.pendingCount(), 3u);
    ASSERT_TRUE(pump_until([&] { return answers.size() == 3; }));
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "A300"), 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "B1"), 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "Cgot:body"), 1);
    EXPECT_EQ(web.pendingCount(), 0u);
}

// Refusal ends the request with code 0 and no body. The text callback still runs, which tells the
// caller that the request is over; the JSON callback does not, as empty text does not parse.
TEST_F(WebRequests, a_failed_transfer_gives_empty_text_and_skips_the_json_callback)
{
    engine::LogCapture log;
    auto& web = MCWebReq::instance();
    std::string url = "http://127.0.0.1:" + std::to_string(refused_port()) + "/x?secret=do-not-log-me";
    bool text_called = false;
    std::string text = "unset";
    bool json_called = false;
    web.sendRequestDocumentUrl(
        url, [&](rapidjson::Document&) { json_called = true; },
        [&](const std::string& t) {
            text_called = true;
            text = t;
        },
        "");
    ASSERT_TRUE(pump_until([&] { return text_called; }));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(json_called);
    EXPECT_TRUE(log.contains("error:"));
    EXPECT_TRUE(log.contains(", code:0"));
    EXPECT_TRUE(log.contains("WebReq::getParseResData error = "));
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("do-not-log-me"), std::string::npos) << line;
}

TEST_F(WebRequests, text_that_is_not_json_skips_the_json_callback)
{
    bool json_called = false;
    bool text_called = false;
    MCWebReq::instance().sendRequestDocumentUrl(
        server.root() + "/text", [&](rapidjson::Document&) { json_called = true; },
        [&](const std::string&) { text_called = true; }, "not json");
    ASSERT_TRUE(pump_until([&] { return text_called; }));
    // One more turn of the queue gives a late JSON callback its chance to run before the test
    // concludes that there was none.
    engine::MainThreadQueue::main().run_pending();
    EXPECT_FALSE(json_called);
}

TEST_F(WebRequests, a_response_without_its_record_is_logged_and_dropped)
{
    bool called = false;
    MCWebReq::instance().sendRequestStr(server.root() + "/text", [&](const std::string&) { called = true; });
    // The record goes before the queue is pumped, so the reply, once delivered, finds no callback
    // to run and leaves called alone.
    MCWebReq::instance().clearPending();
    engine::LogCapture log;
    ASSERT_TRUE(pump_until([] { return HttpClientEx::getInstance()->pendingCount() == 0; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.contains("resCallBack"));
}

} // namespace
