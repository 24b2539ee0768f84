/*
 * Loads the shipped configuration, hands it to a new OAuthServer and opens loopback listeners on
 * ports the system picks. The chosen ports are stored in the fixture, and the root addresses are
 * built from them, so start has to succeed before those or config() are used.
 */
#pragma once
// The OAuth stub as the tests run it: the shipped config/wechat.json, HTTP on a free loopback
// port, HTTPS on another when asked for.

#include "TestCertificates.h"
#include "server/oauth/OAuthServer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

struct StubFixture {
    std::unique_ptr<kqsrv::OAuthServer> server;
    int http_port { 0 };
    int https_port { 0 };

    static std::string shipped_config() { return std::string(KQ_SOURCE_DIR) + "/config/wechat.json"; }

    // Starts HTTP (and HTTPS with `certificate`/`key`); false with a test failure otherwise.
    bool start(bool with_tls = false, const std::string& certificate = {}, const std::string& key = {})
    {
        auto config = kqsrv::OAuthStubConfig::load(shipped_config());
        // EXPECT with an explicit return is needed because gtest's ASSERT macros only work in
        // functions returning void.
        EXPECT_FALSE(config.is_error()) << (config.is_error() ? config.error().message : "");
        if (config.is_error())
            return false;
        server = std::make_unique<kqsrv::OAuthServer>(config.release_value());
        auto port = server->start_http("127.0.0.1", 0);
        EXPECT_FALSE(port.is_error()) << (port.is_error() ? port.error().message : "");
        if (port.is_error())
            return false;
        http_port = port.value();
        // Without TLS https_port stays 0, and the openssl certificates are not made.
        if (!with_tls)
            return true;
        const auto& certs = TestCertificates::get();
        EXPECT_TRUE(certs.ok) << "openssl could not make the test certificates";
        // Certificate and key fall back separately, so a caller who passes its own pair has to
        // pass both.
        auto tls = server->start_https("127.0.0.1", 0, certificate.empty() ? certs.server_cert : certificate,
                                       key.empty() ? certs.server_key : key);
        EXPECT_FALSE(tls.is_error()) << (tls.is_error() ? tls.error().message : "");
        if (tls.is_error())
            return false;
        https_port = tls.value();
        return true;
    }

    std::string http_root() const { return "http://127.0.0.1:" + std::to_string(http_port); }
    std::string https_root() const { return "https://127.0.0.1:" + std::to_string(https_port); }
    const kqsrv::OAuthStubConfig& config() const { return server->config(); }
};
