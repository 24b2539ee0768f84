// The server's GBK texts and its configuration files, on their own.

#include "tests/server/logon/LogonFixture.h"

namespace logontest {

namespace {

using namespace kqsrv::text;

TEST(GbkText, converts_to_gbk_and_marks_what_gbk_cannot_hold)
{
    struct Case {
        const char* what;
        std::string utf8;
        std::string gbk;
    } cases[] = {
        { "ascii", "WeiXin123", "WeiXin123" },
        { "han", "红中", "\xBA\xEC\xD6\xD0" },
        { "emoji", "a\xF0\x9F\x98\x80z", "a?z" },
        { "cut sequence: each stray byte marked", "a\xE7\xBAz", "a??z" },
        { "stray continuation", "\x80", "?" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(to_gbk(c.utf8), c.gbk);
    }
    EXPECT_EQ(from_gbk("\xBA\xEC\xD6\xD0"), "红中");
}

TEST(GbkText, cuts_land_between_characters)
{
    std::string gbk = to_gbk("a红中b"); // 1 + 2 + 2 + 1 bytes
    // A limit equal to the full length must cut nothing.
    EXPECT_EQ(cut_gbk(gbk, 6), gbk);
    EXPECT_EQ(cut_gbk(gbk, 4), gbk.substr(0, 3)); // not half of the second character
    EXPECT_EQ(cut_gbk(gbk, 2), "a");
    // The limit counts GBK bytes although the text stays UTF-8: "a红" needs 3 of the 4, and the
    // next character would need 5.
    EXPECT_EQ(cut_utf8_for_gbk("a红中b", 4), "a红");
    EXPECT_EQ(cut_utf8_for_gbk("a红中b", 0), "");

    char field[4];
    // One of the four bytes is kept for the closing zero, so 3 are left for text.
    copy_gbk_field(field, sizeof field, gbk);
    EXPECT_STREQ(field, gbk.substr(0, 3).c_str()); // "a" and one character, then the zero
    EXPECT_EQ(field[3], 0);
}

TEST(GbkText, cleaning_keeps_valid_text_and_drops_controls)
{
    EXPECT_EQ(clean_utf8("红中 ok"), "红中 ok");
    // Control characters vanish without a mark, and 0x7F counts as one of them. Invalid bytes, in
    // the checks below, are replaced by one question mark each.
    EXPECT_EQ(clean_utf8("a\tb\nc\x7F"), "abc");
    EXPECT_EQ(clean_utf8("\xC0\xAF"), "??"); // an overlong form is not UTF-8
    EXPECT_EQ(clean_utf8("\xED\xA0\x80"), "???"); // nor is a surrogate
}

TEST(LogonConfig, the_deployment_files_load)
{
    // Reads the real configuration from the source tree, so an edit to those files can break this
    // test without any change to the code.
    auto config = kqsrv::load_logon_config(std::string(KQ_SOURCE_DIR) + "/config");
    ASSERT_FALSE(config.is_error()) << config.error().message;
    EXPECT_FALSE(config.value().settings.wechat_password.empty());
    EXPECT_LT(config.value().settings.wechat_password.size(), LEN_PASSWORD);
    ASSERT_FALSE(config.value().server_list.kinds.empty());
    EXPECT_EQ(config.value().server_list.kinds[0].kind_id, 310);
    ASSERT_FALSE(config.value().server_list.servers.empty());
    EXPECT_EQ(config.value().server_list.servers[0].port, 0) << "the game part of the same process";
    // The message names the key, so a failure tells which notice is absent.
    for (const char* key : { "GameScriptNotic", "KQ_QF_NOTICE", "KQ_QF_SHOP", "KQ_QF_DOWN_URL", "KQ_NEWS_TXT_0",
             "KQ_NEWS_TXT_1", "KQ_NEWS_TXT_3", "KQ_NEWS_TXT_4" })
        EXPECT_NE(config.value().notices.find_gbk(key), nullptr) << key;
}

TEST(LogonConfig, bad_entries_are_skipped_and_the_rest_is_kept)
{
    engine::LogCapture capture;
    // Of the kinds only the first is kept: the second repeats 310, 70000 is too large and "x" is
    // no object. Of the servers, 1 and 5 are kept; the others repeat an id, have a port above
    // 65535, give a host name instead of a numeric address, or have no address.
    auto list = kqsrv::parse_server_list(R"({
        "kinds": [ { "kind_id": 310, "name": "a" }, { "kind_id": 310 }, { "kind_id": 70000 }, "x" ],
        "servers": [
            { "server_id": 1, "kind_id": 310, "port": 1000, "address": "127.0.0.1", "server_type": 8 },
            { "server_id": 1, "kind_id": 310, "port": 1001, "address": "127.0.0.1" },
            { "server_id": 2, "kind_id": 310, "port": 70000, "address": "127.0.0.1" },
            { "server_id": 3, "kind_id": 310, "port": 1003, "address": "game.example" },
            { "server_id": 4, "kind_id": 310, "port": 1004 },
            { "server_id": 5, "kind_id": 310, "port": 1005, "address": "10.0.0.5", "base_score": 5 }
        ] })",
        "servers.json");
    ASSERT_FALSE(list.is_error()) << list.error().message;
    ASSERT_EQ(list.value().kinds.size(), 1u);
    ASSERT_EQ(list.value().servers.size(), 2u);
    EXPECT_EQ(list.value().servers[0].port, 1000);
    EXPECT_EQ(list.value().servers[1].server_id, 5);
    EXPECT_EQ(list.value().servers[1].base_score, 5);
    // One log line for each skipped entry, three kinds and four servers. The capture has to exist
    // before the parse to see them.
    EXPECT_EQ(capture.count("is skipped"), 3u + 4u);

    // The list is joined with "|" and loses its 3, which is no string. The config is joined as
    // name=value pairs, so "bad&name" and "a=b" are dropped: their signs would be taken for
    // separators. The empty key and the plain number are dropped as well, leaving three notices.
    auto notices = kqsrv::parse_notices(R"({ "notices": {
        "plain": "text", "list": ["a", "b", 3], "config": { "x": "1", "bad&name": "2", "y": "a=b", "z": "3" },
        "": "no key", "number": 5 } })",
        "notices.json");
    ASSERT_FALSE(notices.is_error());
    EXPECT_EQ(*notices.value().find_gbk("plain"), "text");
    EXPECT_EQ(*notices.value().find_gbk("list"), "a|b");
    EXPECT_EQ(*notices.value().find_gbk("config"), "x=1&z=3");
    EXPECT_EQ(notices.value().find_gbk("number"), nullptr);
    EXPECT_EQ(notices.value().size(), 3u);

    // A bad entry is only skipped, but a document of the wrong shape, broken JSON or a folder
    // without the files fails the whole load.
    EXPECT_TRUE(kqsrv::parse_server_list("[1, 2]", "servers.json").is_error());
    EXPECT_TRUE(kqsrv::parse_notices("{ \"notices\": ", "notices.json").is_error());
    EXPECT_TRUE(kqsrv::load_logon_config(scratch_folder(test_name()).string()).is_error());
}

TEST(LogonConfig, settings_out_of_range_keep_their_defaults)
{
    engine::LogCapture capture;
    // Three values are refused, namely the password, the iteration count of 0 and the face of -1.
    // Each falls back alone, so the valid 3 and 25 beside them still count.
    auto settings = kqsrv::parse_logon_settings(
        R"({ "wechat_password": "0123456789abcdef0123456789abcdefX", "password_iterations": 0,
             "max_refusals_per_link": 3, "new_account": { "room_cards": 25, "face_id": -1 } })",
        "logon.json");
    ASSERT_FALSE(settings.is_error());
    EXPECT_EQ(settings.value().wechat_password, ""); // 33 bytes cannot travel in the request
    // Compared with freshly built settings, so the test holds when the default number changes.
    EXPECT_EQ(settings.value().password_iterations, kqsrv::LogonSettings {}.password_iterations);
    EXPECT_EQ(settings.value().max_refusals_per_link, 3u);
    EXPECT_EQ(settings.value().new_account.room_cards, 25);
    EXPECT_EQ(settings.value().new_account.face_id, 0);
}

} // namespace

} // namespace logontest
