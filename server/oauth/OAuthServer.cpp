/*
 * Serves the OAuth steps over HTTP and HTTPS: a host gets a code for a named identity, trades it
 * for an access token, and uses that to read the profile, whose image link leads back here. Any
 * number of listeners can run, each with its own server and thread, while all share one Impl with
 * its config, tokens, images and request log. start() binds, installs the routes and only then
 * accepts; stop() ends and joins the threads before the shared state may go.
 */
#include "server/oauth/OAuthServer.h"

#include "engine/core/Log.h"
#include "server/oauth/HeadImages.h"
#include "server/oauth/OAuthTokens.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace kqsrv {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed along, so a value containing a zero byte is written whole.
void key_text(JsonWriter& writer, const char* key, const std::string& value)
{
    writer.Key(key);
    writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

void reply_json(httplib::Response& response, const rapidjson::StringBuffer& buffer)
{
    response.set_content(std::string(buffer.GetString(), buffer.GetSize()), "application/json; charset=utf-8");
}

// Only the body tells of the failure: the HTTP status is not set here, so clients have to look at
// errcode.
void reply_error(httplib::Response& response, const OAuthError& error)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("errcode");
    writer.Int(error.errcode);
    writer.Key("errmsg");
    writer.String(error.errmsg);
    writer.EndObject();
    reply_json(response, buffer);
}

// A Host header that can go into an address unchanged, else the listener's own address.
std::string host_for_links(const httplib::Request& request, const std::string& fallback)
{
    // The header comes from the client and ends up in the profile's image link, hence the narrow
    // character set. "localhost:8080" passes, "a/b" falls back; the brackets and colons let IPv6
    // literals through.
    std::string host = request.get_header_value("Host");
    if (host.empty() || host.size() > 255)
        return fallback;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok)
            return fallback;
    }
    return host;
}

} // namespace

// State shared by the listeners' threads. It lives on the heap behind OAuthServer's pointer, so
// the handlers' captured this and the references into config keep their address.
struct OAuthServer::Impl {
    explicit Impl(OAuthStubConfig stub_config) : config(std::move(stub_config)), tokens(config) {}

    // The thread runs on a bare pointer to the server, so it must be joined before the server is
    // destroyed.
    struct Listener {
        std::unique_ptr<httplib::Server> server;
        std::thread thread;
    };

    // Must stay declared before tokens, which keeps a reference to it; members are built in order
    // of declaration. Issued codes and tokens also point into its identities, so the list must not
    // change while serving.
    OAuthStubConfig config;
    OAuthTokens tokens;
    HeadImages heads;
    // Changed by start() and stop() without a lock, so those calls must not overlap.
    std::vector<Listener> listeners;

    // Guards served_paths alone; mutable so that the const request_count() can lock it.
    mutable std::mutex log_mutex;
    std::vector<std::string> served_paths;

    engine::Result<int> start(std::unique_ptr<httplib::Server> server, const std::string& scheme,
                              const std::string& host, int port);
    void install_routes(httplib::Server& server, const std::string& scheme, const std::string& self);

    void authorize(const httplib::Request& request, httplib::Response& response);
    void access_token(const httplib::Request& request, httplib::Response& response);
    void user_info(const httplib::Request& request, httplib::Response& response, const std::string& scheme,
                   const std::string& self);
    void head_image(const httplib::Request& request, httplib::Response& response);
};

// Hands out a code for the identity named in the query, with no login step. The caller's state
// goes back unchanged so that it can match the answer to its request.
void OAuthServer::Impl::authorize(const httplib::Request& request, httplib::Response& response)
{
    if (request.get_param_value("appid") != config.app_id)
        return reply_error(response, { 40013, "invalid appid" });
    const OAuthIdentity* identity = config.find_by_name(request.get_param_value("identity"));
    if (!identity)
        return reply_error(response, { 40003, "unknown identity" });
    std::string code = tokens.issue_code(*identity);

    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    key_text(writer, "code", code);
    key_text(writer, "state", request.get_param_value("state"));
    writer.EndObject();
    reply_json(response, buffer);
}

void OAuthServer::Impl::access_token(const httplib::Request& request, httplib::Response& response)
{
    if (request.get_param_value("appid") != config.app_id)
        return reply_error(response, { 40013, "invalid appid" });
    if (request.get_param_value("secret") != config.app_secret)
        return reply_error(response, { 40125, "invalid appsecret" });
    if (request.get_param_value("grant_type") != "authorization_code")
        return reply_error(response, { 40002, "invalid grant_type" });
    // Comes after the other checks because redeeming uses the code up: a request with a wrong
    // secret leaves the code good for another try.
    OAuthGrant grant = tokens.redeem_code(request.get_param_value("code"));
    if (grant.error)
        return reply_error(response, grant.error);

    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    key_text(writer, "access_token", grant.access_token);
    writer.Key("expires_in");
    writer.Int(grant.expires_in);
    key_text(writer, "refresh_token", grant.refresh_token);
    // redeem_code() sets identity whenever it reports no error, so the pointer needs no test here.
    key_text(writer, "openid", grant.identity->openid);
    key_text(writer, "scope", "snsapi_userinfo");
    key_text(writer, "unionid", grant.identity->unionid);
    writer.EndObject();
    reply_json(response, buffer);
}

// Answers with the profile behind a token. check_token() fills identity only on success, so the
// error has to be handled before the pointer is used.
void OAuthServer::Impl::user_info(const httplib::Request& request, httplib::Response& response,
                                  const std::string& scheme, const std::string& self)
{
    const OAuthIdentity* identity = nullptr;
    OAuthError error =
        tokens.check_token(request.get_param_value("access_token"), request.get_param_value("openid"), &identity);
    if (error)
        return reply_error(response, error);

    // Built on the Host the client used, so the link leads to an address it can already reach. The
    // trailing 0 asks for the 640 pixel image, and an openid accepted by load() needs no escaping:
    // "abc" gives the path "/headimg/abc/0".
    std::string head = scheme + "://" + host_for_links(request, self) + "/headimg/" + identity->openid + "/0";
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    key_text(writer, "openid", identity->openid);
    key_text(writer, "nickname", identity->nickname);
    writer.Key("sex");
    writer.Int(identity->sex);
    key_text(writer, "province", identity->province);
    key_text(writer, "city", identity->city);
    key_text(writer, "country", identity->country);
    key_text(writer, "headimgurl", head);
    writer.Key("privilege");
    writer.StartArray();
    writer.EndArray();
    key_text(writer, "unionid", identity->unionid);
    writer.EndObject();
    reply_json(response, buffer);
}

void OAuthServer::Impl::head_image(const httplib::Request& request, httplib::Response& response)
{
    const std::string openid = request.matches[1];
    const std::string size_text = request.matches[2];
    // The route admits one to four digits only, so stoi can neither throw nor overflow; "0046"
    // reads as 46.
    int size_code = std::stoi(size_text);
    // Refusing unknown ids before drawing keeps the image cache to configured identities, whatever
    // paths clients ask for.
    if (!config.find_by_openid(openid)) {
        response.status = 404;
        response.set_content("no such head image", "text/plain");
        return;
    }
    auto png = heads.png(openid, size_code);
    if (!png) {
        response.status = 404;
        response.set_content("no such size", "text/plain");
        return;
    }
    response.set_content(*png, "image/png");
}

// The handlers run on the listener's thread long after this returns. They therefore hold scheme
// and self by value, and this must outlive the server.
void OAuthServer::Impl::install_routes(httplib::Server& server, const std::string& scheme, const std::string& self)
{
    server.Get("/connect/oauth2/authorize",
               [this](const httplib::Request& request, httplib::Response& response) { authorize(request, response); });
    auto token = [this](const httplib::Request& request, httplib::Response& response) {
        access_token(request, response);
    };
    server.Get("/sns/oauth2/access_token", token);
    server.Post("/sns/oauth2/access_token", token);
    auto profile = [this, scheme, self](const httplib::Request& request, httplib::Response& response) {
        user_info(request, response, scheme, self);
    };
    server.Get("/sns/userinfo", profile);
    server.Post("/sns/userinfo", profile);
    server.Get(R"(/headimg/([A-Za-z0-9_-]{1,64})/(\d{1,4}))",
               [this](const httplib::Request& request, httplib::Response& response) { head_image(request, response); });
    // Counted before the answer goes out, so a client that has its answer sees the count.
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        std::lock_guard lock(log_mutex);
        served_paths.push_back(request.path);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The path only: queries carry secrets and codes.
    server.set_logger([scheme](const httplib::Request& request, const httplib::Response& response) {
        engine::log_format(engine::LogLevel::Debug, "OAUTH: %s %s %s -> %d", scheme.c_str(), request.method.c_str(),
                           request.path.c_str(), response.status);
    });
}

// Binds, installs the routes, starts the accept thread and returns the real port.
engine::Result<int> OAuthServer::Impl::start(std::unique_ptr<httplib::Server> server, const std::string& scheme,
                                             const std::string& host, int port)
{
    if (!server->is_valid())
        return engine::Error::with_message("OAUTH: cannot set up the " + scheme + " listener (certificate or key?)");
    // Both ways of binding report failure through bound: bind_to_any_port() gives a negative
    // value, and a refused fixed port is set to -1.
    int bound = port;
    if (port == 0)
        bound = server->bind_to_any_port(host);
    else if (!server->bind_to_port(host, port))
        bound = -1;
    if (bound <= 0)
        return engine::Error::with_message("OAUTH: cannot listen on " + host + ":" + std::to_string(port));
    // Needs the bound port for the fallback address: with port 0 asked and 50123 given, self ends
    // in ":50123". It also has to precede the thread, or early requests would find no routes.
    install_routes(*server, scheme, host + ":" + std::to_string(bound));

    Listener listener;
    // Taken before the moves below; moving the unique_ptr does not move the server, so the
    // thread's pointer stays good.
    httplib::Server* raw = server.get();
    listener.server = std::move(server);
    listener.thread = std::thread([raw] { raw->listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so wait for it before anyone can stop us.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!raw->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    listeners.push_back(std::move(listener));
    return bound;
}

OAuthServer::OAuthServer(OAuthStubConfig config) : m_impl(std::make_unique<Impl>(std::move(config))) {}

// Destroying a std::thread that is still joinable ends the program, and running handlers still use
// Impl, so the threads are joined first.
OAuthServer::~OAuthServer()
{
    stop();
}

engine::Result<int> OAuthServer::start_http(const std::string& host, int port)
{
    return m_impl->start(std::make_unique<httplib::Server>(), "http", host, port);
}

engine::Result<int> OAuthServer::start_https(const std::string& host, int port, const std::string& certificate_path,
                                             const std::string& key_path)
{
    auto server = std::make_unique<httplib::SSLServer>(certificate_path.c_str(), key_path.c_str());
    // Checked here as well as in start() because only here are the file names known for the
    // message.
    if (!server->is_valid())
        return engine::Error::with_message("OAUTH: cannot set up the https listener with certificate " +
                                           certificate_path + " and key " + key_path);
    return m_impl->start(std::move(server), "https", host, port);
}

// Repeated calls find an empty list and do nothing. Tokens, images and the request log are kept,
// so new listeners can be started afterwards and carry on with them.
void OAuthServer::stop()
{
    for (auto& listener : m_impl->listeners) {
        listener.server->stop();
        if (listener.thread.joinable())
            listener.thread.join();
    }
    m_impl->listeners.clear();
}

const OAuthStubConfig& OAuthServer::config() const
{
    return m_impl->config;
}

// Codes are left alone: one issued earlier can still be redeemed for a fresh token.
void OAuthServer::expire_all_tokens()
{
    m_impl->tokens.expire_all();
}

std::string OAuthServer::last_code() const
{
    return m_impl->tokens.last_code();
}

// Counts since construction, across all listeners. An empty prefix counts every request, and
// "/sns/" counts token and profile requests together.
std::size_t OAuthServer::request_count(std::string_view path_prefix) const
{
    std::lock_guard lock(m_impl->log_mutex);
    std::size_t count = 0;
    for (const auto& path : m_impl->served_paths) {
        // substr() cuts to what is there, so a path shorter than the prefix simply compares
        // unequal.
        if (std::string_view(path).substr(0, path_prefix.size()) == path_prefix)
            ++count;
    }
    return count;
}

} // namespace kqsrv
