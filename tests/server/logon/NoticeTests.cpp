// Main 3, notices and the remote configuration: named texts from config/notices.json.

#include "tests/server/logon/LogonFixture.h"

namespace logontest {

namespace {

// Requests are packed key records built by key_payload and sent over loopback; replies are a
// 4-byte code followed by a GBK text and its zero. The fixture tests compare those replies with
// literals or with the NoticeBook loaded into config, so they depend on the texts in the
// deployment's notice file. The last test needs no server: it fills a NoticeBook of its own to
// find the size limits.
class NoticeTest : public LogonFixture {};

Bytes key_payload(const std::string& key)
{
    // The zeroed record pads a short key. A key that fills the field, such as the 32-byte one
    // below, is copied whole and travels without a terminator.
    CMD_GP_QueryNotice request {};
    std::memcpy(request.key, key.data(), std::min(key.size(), sizeof request.key));
    return bytes(request);
}

TEST_F(NoticeTest, three_notices_in_one_burst_are_served_in_order_on_one_connection)
{
    auto peer = kqsrv::LogonTestPeer::connect(port());
    ASSERT_FALSE(peer.is_error());
    const std::string keys[] = { "KQ_QF_NOTICE", "GameScriptNotic", "KQ_NEWS_TXT_0" };
    // The requests go out before the first receive, so a reply can be matched to its key by order
    // alone.
    for (const std::string& key : keys)
        ASSERT_FALSE(peer.value()->send(MDM_GP_USER_SERVICE, SUB_GP_QUERY_NOTICE, key_payload(key)).is_error());
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        auto reply = peer.value()->receive();
        ASSERT_FALSE(reply.is_error()) << reply.error().message;
        EXPECT_EQ(reply.value().main, MDM_GP_USER_SERVICE);
        EXPECT_EQ(reply.value().sub, SUB_GP_PUBLIC_NOTICE);
        EXPECT_EQ(code_of(reply.value()), 0u);
        const std::string* expected = config.notices.find_gbk(key);
        // A key missing from the config gives null here, and the next check dereferences it.
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(kqsrv::text_at(reply.value().payload, 4), *expected);
        EXPECT_EQ(reply.value().payload.back(), 0); // the text's zero travels
    }
}

TEST_F(NoticeTest, notice_texts_follow_the_config_forms)
{
    // A list of texts is joined by "|"; the configuration object becomes "name=value&...".
    EXPECT_EQ(text_of(call(SUB_GP_QUERY_NOTICE, key_payload("KQ_QF_NOTICE"))),
              "欢迎来到红中麻将，祝您游戏愉快！|文明游戏，请勿赌博。");
    std::string configuration = text_of(call(SUB_GP_QUERY_NOTICE, key_payload("GameScriptNotic")));
    EXPECT_EQ(configuration, "DownUrl=http://127.0.0.1:18480/kqmj/download");
    // No update is meant: the version the client compares with is not sent.
    EXPECT_EQ(configuration.find("ServerVersion"), std::string::npos);
}

TEST_F(NoticeTest, an_unknown_key_is_a_failure_reply_also_for_a_key_without_terminator)
{
    for (const std::string& key : { std::string("KQ_NEWS_TXT_2"), std::string(32, 'K') }) {
        SCOPED_TRACE(key);
        PeerMessage reply = call(SUB_GP_QUERY_NOTICE, key_payload(key));
        EXPECT_EQ(reply.sub, SUB_GP_OPERATE_FAILURE);
        EXPECT_EQ(code_of(reply), 1u);
        EXPECT_EQ(text_of(reply), "公告不存在");
    }
}

TEST(NoticeBook, keys_and_texts_must_fit_a_request_and_a_reply)
{
    kqsrv::NoticeBook book;
    EXPECT_TRUE(book.set(std::string(32, 'k'), "fits"));
    EXPECT_FALSE(book.set(std::string(33, 'k'), "key too long"));
    EXPECT_FALSE(book.set("", "no key"));
    // 16371 bytes is the longest text accepted: with the 4-byte code and the closing zero the
    // reply payload comes to 16376 bytes.
    EXPECT_TRUE(book.set("big", std::string(16371, 'x')));
    EXPECT_FALSE(book.set("too-big", std::string(16372, 'x')));
    // Two-byte GBK characters count as two.
    std::string han;
    // 8186 characters make 16372 GBK bytes, one over the limit, although the character count alone
    // would be well under it.
    for (int i = 0; i < 8186; ++i)
        han += "红";
    EXPECT_FALSE(book.set("han", han));
    ASSERT_NE(book.find_gbk("big"), nullptr);
    EXPECT_EQ(book.find_gbk("big")->size(), 16371u);
    EXPECT_EQ(book.find_gbk("missing"), nullptr);
}

} // namespace

} // namespace logontest
