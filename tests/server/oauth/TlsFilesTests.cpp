// The HTTPS stub's certificate: an operator's pair used as given, a throw-away pair made and
// reused when there is none, and errors that name every file they concern.

#include "StubFixture.h"
#include "server/oauth/TlsFiles.h"
#include "tests/engine/platform/TestFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Checks which certificate pair resolve_tls_files picks from a TlsChoice, when it creates one and
// what it reports on refusal. The fixture gives each test a fresh folder and paths for a
// configured and a throw-away pair; the tests then create, spoil or remove files there and resolve
// again. File contents are compared to prove reuse, and real HTTPS requests through StubFixture
// prove that a pair works.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class TlsFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The subpaths are appended directly, so the folder name has to end in a separator. Only
        // paths are set here: neither pair exists until a test or the resolver makes it.
        m_folder = fresh_test_folder();
        choice.configured = { m_folder + "config/tls/oauth.crt", m_folder + "config/tls/oauth.key" };
        choice.throwaway = { m_folder + "data/tls/oauth.crt", m_folder + "data/tls/oauth.key" };
        choice.hosts = { "127.0.0.1", "localhost", "::1" };
    }

    const std::string& folder() const { return m_folder; }

    kqsrv::TlsChoice choice;

private:
    std::string m_folder;
};

TEST_F(TlsFilesTest, throwaway_pair_is_made_once_and_serves_https_to_a_client_that_trusts_it)
{
    auto files = kqsrv::resolve_tls_files(choice);
    ASSERT_FALSE(files.is_error()) << files.error().message;
    EXPECT_EQ(files.value().certificate, choice.throwaway.certificate);
    EXPECT_EQ(files.value().key, choice.throwaway.key);
    struct stat key_status { };
    ASSERT_EQ(::stat(choice.throwaway.key.c_str(), &key_status), 0);
    // The mask drops the file type bits and leaves the permissions; 0600 means that only the owner
    // can read or write the key.
    EXPECT_EQ(key_status.st_mode & 0777, 0600u);
    for (const auto& entry : fs::directory_iterator(folder() + "data/tls"))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "temporary left behind: " << entry.path();
    EXPECT_FALSE(fs::exists(choice.configured.certificate)) << "the config folder is the operator's";

    std::string first_certificate = read_file(choice.throwaway.certificate);
    // Nothing changed since the first call, so the same bytes must come back. A regenerated
    // certificate would differ and break clients that had stored the old one.
    auto again = kqsrv::resolve_tls_files(choice);
    ASSERT_FALSE(again.is_error()) << again.error().message;
    EXPECT_EQ(read_file(choice.throwaway.certificate), first_certificate)
        << "a pair that still loads is reused, so trusting clients keep trusting it";

    StubFixture stub;
    ASSERT_TRUE(stub.start(true, files.value().certificate, files.value().key));
    httplib::SSLClient trusting("127.0.0.1", stub.https_port);
    // The pair is self-signed, so the client trusts the certificate itself instead of a separate
    // CA.
    trusting.set_ca_cert_path(choice.throwaway.certificate.c_str());
    trusting.enable_server_certificate_verification(true);
    auto answer = trusting.Get("/headimg/oKQMJ0000000000000000000001/46");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);

    // The counter-check: a client that trusts only the unrelated test CA has to fail. Without it,
    // the success above could also come from a client that verifies nothing.
    httplib::SSLClient doubting("127.0.0.1", stub.https_port);
    doubting.set_ca_cert_path(TestCertificates::get().ca.c_str());
    doubting.enable_server_certificate_verification(true);
    EXPECT_FALSE(doubting.Get("/headimg/oKQMJ0000000000000000000001/46")) << "verification really was on";
}

TEST_F(TlsFilesTest, broken_or_stale_throwaway_pair_is_replaced)
{
    const auto& certs = TestCertificates::get();
    ASSERT_TRUE(certs.ok);
    struct Case {
        const char* what;
        // Returns void so that the ASSERT macros can be used inside. A fatal failure there leaves
        // only the lambda, and the loop below goes on with its checks.
        std::function<void()> spoil;
    };
    const Case cases[] = {
        { "key of another certificate",
            [&] {
                // Starts from a good pair and swaps only the key, so both files can still be read
                // and the mismatch is the only defect.
                ASSERT_FALSE(kqsrv::create_self_signed_tls_files(choice.throwaway, choice.hosts).is_error());
                fs::copy_file(certs.server_key, choice.throwaway.key, fs::copy_options::overwrite_existing);
            } },
        { "expired certificate",
            [&] { ASSERT_FALSE(kqsrv::create_self_signed_tls_files(choice.throwaway, choice.hosts, -1).is_error()); } },
        { "certificate file cut short",
            [&] {
                ASSERT_FALSE(kqsrv::create_self_signed_tls_files(choice.throwaway, choice.hosts).is_error());
                // Forty bytes keep the PEM header line and a few characters of the body, but no
                // end line.
                fs::resize_file(choice.throwaway.certificate, 40);
            } },
    };
    for (const auto& c : cases) {
        c.spoil();
        // Checking before resolving proves that the damage took effect; the same check afterwards
        // proves that the pair was replaced, not just returned. A case can follow any other,
        // because each one creates a new pair before or while spoiling it.
        EXPECT_TRUE(kqsrv::check_tls_files(choice.throwaway).is_error()) << c.what;
        auto files = kqsrv::resolve_tls_files(choice);
        ASSERT_FALSE(files.is_error()) << c.what << ": " << files.error().message;
        EXPECT_FALSE(kqsrv::check_tls_files(choice.throwaway).is_error()) << c.what;
    }
}

TEST_F(TlsFilesTest, operators_pairs_are_used_as_they_are_and_errors_name_the_files)
{
    const auto& certs = TestCertificates::get();
    ASSERT_TRUE(certs.ok);
    std::string garbage = folder() + "garbage.pem";
    std::ofstream(garbage) << "not a certificate\n";

    // A good pair named on the command line or left in the config folder wins over the throw-away one.
    choice.given = kqsrv::TlsFiles { certs.server_cert, certs.server_key };
    auto given = kqsrv::resolve_tls_files(choice);
    ASSERT_FALSE(given.is_error()) << given.error().message;
    EXPECT_EQ(given.value().certificate, certs.server_cert);
    // With no given pair left, the next resolve has to find the copies placed in the config
    // folder.
    choice.given.reset();
    fs::create_directories(folder() + "config/tls");
    fs::copy_file(certs.server_cert, choice.configured.certificate);
    fs::copy_file(certs.server_key, choice.configured.key);
    auto configured = kqsrv::resolve_tls_files(choice);
    ASSERT_FALSE(configured.is_error()) << configured.error().message;
    EXPECT_EQ(configured.value().certificate, choice.configured.certificate);
    // Both lookups found an operator's pair, so no throw-away certificate may have been created on
    // the side.
    EXPECT_FALSE(fs::exists(choice.throwaway.certificate));

    struct Case {
        const char* what;
        std::optional<kqsrv::TlsFiles> given;
        bool configured_key_missing;
        std::string mentions;
    };
    // The last case has no given pair and deletes the configured key for good, so it has to stay
    // last: the cases before it run while a good configured pair is still present.
    const Case cases[] = {
        { "given certificate missing", kqsrv::TlsFiles { folder() + "nowhere.crt", certs.server_key }, false,
            folder() + "nowhere.crt is missing" },
        { "given certificate not PEM", kqsrv::TlsFiles { garbage, certs.server_key }, false,
            "no PEM certificate in " + garbage },
        { "given key not PEM", kqsrv::TlsFiles { certs.server_cert, garbage }, false,
            "no PEM private key in " + garbage },
        { "given key of another certificate", kqsrv::TlsFiles { certs.server_cert, certs.localhost_key }, false,
            "does not belong" },
        { "half a pair in the config folder", std::nullopt, true, choice.configured.key + " is missing" },
    };
    for (const auto& c : cases) {
        // In the cases with a given pair the configured one is intact, so a refusal also shows
        // that a bad given pair does not fall back to the config folder.
        choice.given = c.given;
        if (c.configured_key_missing)
            fs::remove(choice.configured.key);
        auto refused = kqsrv::resolve_tls_files(choice);
        ASSERT_TRUE(refused.is_error()) << c.what;
        const std::string& message = refused.error().message;
        // The pair the message must name is the one that was tried. Both paths are required even
        // if just one file is at fault: with "nowhere.crt" missing, the message still has to name
        // the good server key.
        const kqsrv::TlsFiles& named = c.given ? *c.given : choice.configured;
        EXPECT_NE(message.find(named.certificate), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(named.key), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.mentions), std::string::npos) << c.what << ": " << message;
        EXPECT_FALSE(fs::exists(choice.throwaway.certificate))
            << c.what << ": an operator's pair is never papered over";
    }
}

TEST(OAuthHttpsListener, names_both_files_when_it_cannot_load_them)
{
    // Uses OAuthServer directly because StubFixture::start records a test failure when HTTPS does
    // not start, and here that error is the expected result. HTTP is never started, so the error
    // comes from the HTTPS listener alone.
    auto config = kqsrv::OAuthStubConfig::load(StubFixture::shipped_config());
    ASSERT_FALSE(config.is_error());
    kqsrv::OAuthServer server(config.release_value());
    auto refused = server.start_https("127.0.0.1", 0, "/nonexistent/a.crt", "/nonexistent/a.key");
    ASSERT_TRUE(refused.is_error());
    EXPECT_NE(refused.error().message.find("/nonexistent/a.crt"), std::string::npos) << refused.error().message;
    EXPECT_NE(refused.error().message.find("/nonexistent/a.key"), std::string::npos) << refused.error().message;
}

} // namespace
