#pragma once
// The local stand-in for WeChat's OAuth web interface and head-image host, over HTTP and
// HTTPS on a loopback address.
//
//   GET  /connect/oauth2/authorize?appid=&identity=&state=   {"code","state"} for a desktop host
//   GET|POST /sns/oauth2/access_token?appid=&secret=&code=&grant_type=authorization_code
//   GET|POST /sns/userinfo?access_token=&openid=             the profile, or {"errcode","errmsg"}
//   GET  /headimg/<openid>/<size>                             PNG (size 0 = 640 px, 46, 64, 96, 132)
//
// Replies follow WeChat's JSON members and error codes. Each listener serves on its own thread.

#include "engine/core/Result.h"
#include "server/oauth/OAuthConfig.h"

#include <memory>
#include <string>
#include <string_view>

namespace kqsrv {

class OAuthServer {
public:
    explicit OAuthServer(OAuthStubConfig config);
    ~OAuthServer();
    OAuthServer(const OAuthServer&) = delete;
    OAuthServer& operator=(const OAuthServer&) = delete;

    // Starts a plain listener; port 0 takes a free port. Returns the port it accepts on.
    engine::Result<int> start_http(const std::string& host, int port);
    // Starts a TLS listener with a PEM certificate chain and key.
    engine::Result<int> start_https(const std::string& host, int port, const std::string& certificate_path,
                                    const std::string& key_path);
    // Stops every listener and waits for their threads.
    void stop();

    const OAuthStubConfig& config() const;
    // Every token issued so far now reads as expired.
    void expire_all_tokens();
    // The authorisation code issued most recently (diagnostics and tests).
    std::string last_code() const;
    // Requests received whose path starts with `path_prefix` (queries are not part of the path).
    std::size_t request_count(std::string_view path_prefix) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kqsrv
