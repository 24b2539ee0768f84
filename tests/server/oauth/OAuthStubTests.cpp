// The OAuth stub answers as WeChat's interface does: codes, tokens, profiles, head images and
// WeChat's error codes, over HTTP and HTTPS.

#include "StubFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <stb_image.h>

namespace {

rapidjson::Document json_of(const httplib::Result& result)
{
    // Without a reply the document stays null, which is not an object, and errcode_of turns that
    // into 0.
    rapidjson::Document document;
    if (result)
        document.Parse(result->body.c_str());
    return document;
}

// Successful replies carry no errcode, so its absence counts as 0. A 0 therefore means that no
// error code was found, not that a reply arrived.
int errcode_of(const rapidjson::Document& document)
{
    return document.IsObject() && document.HasMember("errcode") ? document["errcode"].GetInt() : 0;
}

class OAuthStub : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so codes, tokens and request counts never
    // carry over. The port is read only once the start has succeeded.
    void SetUp() override
    {
        ASSERT_TRUE(stub.start());
        client = std::make_unique<httplib::Client>("127.0.0.1", stub.http_port);
    }

    // Does the user's part of the login and returns the one-time code. The state must come back
    // unchanged, which is how a client matches the answer to its own request.
    std::string authorise(const std::string& identity = "player1")
    {
        auto reply = client->Get("/connect/oauth2/authorize?appid=" + stub.config().app_id +
                                 "&identity=" + identity + "&scope=snsapi_userinfo&state=77");
        auto document = json_of(reply);
        EXPECT_TRUE(document.IsObject() && document.HasMember("code"));
        EXPECT_EQ(std::string(document["state"].GetString()), "77");
        return document["code"].GetString();
    }

    // The values travel in the query and the body stays empty. Code and secret are parameters so
    // that the refusal tests can pass wrong ones.
    httplib::Result exchange(const std::string& code, const std::string& secret)
    {
        return client->Post("/sns/oauth2/access_token?appid=" + stub.config().app_id + "&secret=" + secret +
                                "&code=" + code + "&grant_type=authorization_code",
                            "", "application/x-www-form-urlencoded");
    }

    // Declared before the client, so the client is destroyed first and the server it talks to
    // last.
    StubFixture stub;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(OAuthStub, code_becomes_a_token_and_the_token_a_profile)
{
    // The identity chosen here must carry through: its ids come back with the token, and its
    // profile with the ids.
    auto token = json_of(exchange(authorise("player2"), stub.config().app_secret));
    ASSERT_TRUE(token.IsObject());
    ASSERT_EQ(errcode_of(token), 0);
    EXPECT_EQ(token["expires_in"].GetInt(), 7200);
    EXPECT_STREQ(token["openid"].GetString(), "oKQMJ20000000000000000000002");
    EXPECT_STREQ(token["unionid"].GetString(), "uKQMJ20000000000000000000002");
    EXPECT_STREQ(token["scope"].GetString(), "snsapi_userinfo");
    EXPECT_FALSE(std::string(token["refresh_token"].GetString()).empty());

    auto profile = json_of(client->Get(std::string("/sns/userinfo?access_token=") + token["access_token"].GetString() +
                                       "&openid=" + token["openid"].GetString()));
    ASSERT_EQ(errcode_of(profile), 0);
    EXPECT_STREQ(profile["nickname"].GetString(), "红中高手");
    EXPECT_EQ(profile["sex"].GetInt(), 2);
    EXPECT_STREQ(profile["city"].GetString(), "Zhuzhou");
    EXPECT_EQ(std::string(profile["headimgurl"].GetString()),
              stub.http_root() + "/headimg/oKQMJ20000000000000000000002/0");
}

TEST_F(OAuthStub, refusals_carry_wechat_error_codes)
{
    // One code serves several exchanges. The wrong secret must not use it up, since the third
    // exchange still succeeds with it; the fourth is then refused with 40163.
    std::string code = authorise();
    EXPECT_EQ(errcode_of(json_of(exchange(code, "wrong-secret"))), 40125);
    EXPECT_EQ(errcode_of(json_of(exchange("no-such-code", stub.config().app_secret))), 40029);
    EXPECT_EQ(errcode_of(json_of(exchange(code, stub.config().app_secret))), 0);
    EXPECT_EQ(errcode_of(json_of(exchange(code, stub.config().app_secret))), 40163) << "a code is good once";

    EXPECT_EQ(errcode_of(json_of(client->Get("/connect/oauth2/authorize?appid=other&identity=player1"))), 40013);
    // The app id is right this time, so the identity is what gets refused, and with a different
    // code from the foreign app's 40013.
    EXPECT_EQ(errcode_of(json_of(client->Get("/connect/oauth2/authorize?appid=" + stub.config().app_id +
                                             "&identity=nobody"))),
              40003);
    EXPECT_EQ(errcode_of(json_of(client->Get("/sns/userinfo?access_token=unknown&openid=oKQMJ0000000000000000000001"))),
              40001);
}

TEST_F(OAuthStub, expired_and_foreign_tokens_are_refused)
{
    auto token = json_of(exchange(authorise(), stub.config().app_secret));
    std::string access = token["access_token"].GetString();
    // The token belongs to player1 and the open id to player2, so a token that is valid in itself
    // is still refused.
    EXPECT_EQ(errcode_of(json_of(client->Get("/sns/userinfo?access_token=" + access +
                                             "&openid=oKQMJ20000000000000000000002"))),
              40003)
        << "a token only reads its own identity";
    // Stands in for waiting out the 7200 seconds.
    stub.server->expire_all_tokens();
    // The open id is now the token's own, which leaves the expiry as the only reason to refuse.
    // 42001 sets this apart from 40001 for a token that was never issued.
    EXPECT_EQ(errcode_of(json_of(client->Get("/sns/userinfo?access_token=" + access +
                                             "&openid=oKQMJ0000000000000000000001"))),
              42001);
}

TEST_F(OAuthStub, head_images_are_pngs_in_wechat_sizes)
{
    struct Case {
        const char* size;
        int pixels;
    };
    // The last part of the path is the edge length in pixels, except "0", which asks for the full
    // 640.
    for (Case c : { Case { "0", 640 }, Case { "132", 132 }, Case { "46", 46 } }) {
        auto reply = client->Get(std::string("/headimg/oKQMJ30000000000000000000003/") + c.size);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->get_header_value("Content-Type"), "image/png");
        int w = 0, h = 0, channels = 0;
        // Decoding proves that the body is a real image and not just labelled as one. The 4 asks
        // for four channels per pixel, while channels receives the number in the file itself.
        unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(reply->body.data()),
                                                      static_cast<int>(reply->body.size()), &w, &h, &channels, 4);
        ASSERT_NE(pixels, nullptr) << c.size;
        // The caller owns the decoded buffer. Only the sizes are needed after this, and they live
        // in w and h.
        stbi_image_free(pixels);
        EXPECT_EQ(w, c.pixels);
        EXPECT_EQ(h, c.pixels);
    }
    // Sizes outside the fixed set are refused, not rounded: 133 is one off a valid size. An
    // unknown open id gets the same 404.
    EXPECT_EQ(client->Get("/headimg/oKQMJ30000000000000000000003/133")->status, 404);
    EXPECT_EQ(client->Get("/headimg/oUnknown/132")->status, 404);
    // Three images and two refusals make five, so requests answered with 404 are counted too.
    EXPECT_EQ(stub.server->request_count("/headimg/"), 5u);
}

TEST(OAuthStubTls, serves_https_with_the_given_certificate)
{
    StubFixture stub;
    ASSERT_TRUE(stub.start(true));
    httplib::SSLClient client("127.0.0.1", stub.https_port);
    // Only the test authority is trusted here, so with verification on the connection succeeds
    // only if the server shows a certificate issued under it.
    client.set_ca_cert_path(TestCertificates::get().ca.c_str());
    client.enable_server_certificate_verification(true);
    auto reply = client.Get("/sns/userinfo?access_token=x&openid=y");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    // The token is unknown, so 40001 is the expected answer. It shows that the request got past
    // the handshake to the same interface that HTTP serves.
    EXPECT_EQ(errcode_of(json_of(reply)), 40001);
}

TEST(OAuthStubConfig, rejects_configs_without_app_or_identities)
{
    const char* base = std::getenv("KQ_TEST_TMP");
    std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "stub-config";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* text;
        const char* why;
    };
    // The first case fails as JSON. The others parse, and each breaks a single rule of the
    // configuration.
    for (Case c : {
             Case { "{", "not JSON" },
             Case { R"({"app_id":"a","identities":[{"name":"n","openid":"o"}]})", "no secret" },
             Case { R"({"app_id":"a","app_secret":"s","identities":[]})", "no identities" },
             Case { R"({"app_id":"a","app_secret":"s","identities":[{"name":"n","openid":"o/../x"}]})",
                    "an open id that is not plain" },
         }) {
        // The stream is a temporary that closes at the end of the statement, so the whole text is
        // on disk before the load below. Each case overwrites the file of the one before.
        std::ofstream(dir / "wechat.json") << c.text;
        EXPECT_TRUE(kqsrv::OAuthStubConfig::load((dir / "wechat.json").string()).is_error()) << c.why;
    }
}

} // namespace
