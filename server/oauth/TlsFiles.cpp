/*
 * Checks, creates and chooses the PEM certificate and key that a TLS server is to use. The choice
 * goes from the operator's pair to the configured one and then to the throw-away one, and the same
 * check decides whether a throw-away pair on disk is reused or generated afresh. Generation builds
 * key and certificate in memory, turns both into PEM text and only then writes files. The OpenSSL
 * steps share that library's per-thread error queue, so a reason has to be fetched right after the
 * step that failed.
 */
#include "server/oauth/TlsFiles.h"

#include "engine/core/Log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kqsrv {

namespace fs = std::filesystem;

namespace {

// The free function is a template argument, so the deleter holds no state. unique_ptr does not
// call it for null, so the result of a failed OpenSSL call can be stored first and tested
// afterwards.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

// The newest OpenSSL error as text (and the queue emptied), for messages that name a file.
std::string openssl_reason()
{
    // ERR_get_error takes the earliest queued entry, usually the one nearest the cause. The rest
    // are dropped so that they cannot turn up as the reason of a later, unrelated failure.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "unknown OpenSSL error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

std::string pair_text(const TlsFiles& files)
{
    return "certificate " + files.certificate + " and key " + files.key;
}

engine::Error pair_error(const TlsFiles& files, const std::string& reason)
{
    return engine::Error::with_message("TLS: cannot use " + pair_text(files) + ": " + reason);
}

bool is_ip_address(const std::string& host)
{
    // Large enough for the IPv6 form, so either parse fits. The parsed bytes are not used: "::1"
    // fails the first call and passes the second, while "localhost" fails both and counts as a
    // name.
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// The whole file is replaced or left as it was; a crash leaves at most a stray temporary.
engine::Result<void> write_file_atomically(const std::string& path, const std::string& bytes, mode_t mode)
{
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error)
        return engine::Error::with_message("TLS: cannot create the folder of " + path + ": " + error.message());
    // The temporary stands beside the target because a rename is atomic only within one file
    // system. mkstemp overwrites the six X in place, so this string then holds the real name for
    // the cleanup and the rename.
    std::string temporary = path + ".tmp.XXXXXX";
    // mkstemp creates the file 0600, so the key is never readable by others, not even briefly.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return engine::Error::from_errno("TLS: cannot create a temporary file next to " + path);
    // Builds the error before cleaning up, since close and unlink may change errno. It closes fd,
    // so it may be used only while fd is open; the close and rename failures further down do their
    // own cleanup.
    auto fail = [&](const char* what) {
        auto failure = engine::Error::from_errno(std::string("TLS: cannot ") + what + " " + temporary);
        ::close(fd);
        ::unlink(temporary.c_str());
        return failure;
    };
    // fchmod is not subject to the umask, so the file gets exactly `mode`, before it has any
    // content or its final name.
    if (::fchmod(fd, mode) != 0)
        return fail("set the mode of");
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may accept fewer bytes than asked, so the loop moves on by what was taken. An
        // interrupted call has taken nothing and is repeated with the same range.
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return fail("write");
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // Flushed before the rename, so that the final name does not come to stand for content that a
    // crash has lost.
    if (::fsync(fd) != 0)
        return fail("flush");
    if (::close(fd) != 0) {
        auto failure = engine::Error::from_errno("TLS: cannot finish " + temporary);
        ::unlink(temporary.c_str());
        return failure;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        auto failure = engine::Error::from_errno("TLS: cannot rename " + temporary + " to " + path);
        ::unlink(temporary.c_str());
        return failure;
    }
    return {};
}

// Runs `write` on a memory BIO and returns a copy of what it produced; the copy is needed because
// the BIO owns the buffer and is freed on return. An error carries only OpenSSL's reason, and the
// caller adds the file names.
engine::Result<std::string> to_pem(const std::function<int(BIO*)>& write)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        return engine::Error::with_message(openssl_reason());
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores its own copy, so the local extension is still freed here; -1 appends it after the others.
bool add_extension(X509* certificate, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

} // namespace

engine::Result<void> check_tls_files(const TlsFiles& files)
{
    for (const std::string* path : { &files.certificate, &files.key }) {
        // is_regular_file follows symbolic links, so a link to a file passes, while a folder at
        // that path is reported as missing.
        if (!fs::is_regular_file(*path))
            return pair_error(files, *path + " is missing");
    }
    // PEM_read_bio_X509 returns the first certificate in the file, so in a chain file the server's
    // own has to come first.
    BioPtr certificate_file(BIO_new_file(files.certificate.c_str(), "r"));
    X509Ptr certificate(
        certificate_file ? PEM_read_bio_X509(certificate_file.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!certificate)
        return pair_error(files, "no PEM certificate in " + files.certificate + " (" + openssl_reason() + ")");
    BioPtr key_file(BIO_new_file(files.key.c_str(), "r"));
    KeyPtr key(key_file ? PEM_read_bio_PrivateKey(key_file.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        return pair_error(files, "no PEM private key in " + files.key + " (" + openssl_reason() + ")");
    if (X509_check_private_key(certificate.get(), key.get()) != 1) {
        // The mismatch has queued an OpenSSL error, but the message here is a fixed text, so the
        // queue is emptied by hand.
        ERR_clear_error();
        return pair_error(files, "the key does not belong to the certificate");
    }
    // X509_cmp_current_time gives 1 for a time still to come, -1 for one past or present and 0 for
    // one it cannot read. The `<= 0` on the end date therefore refuses an unreadable date together
    // with a past one.
    if (X509_cmp_current_time(X509_get0_notBefore(certificate.get())) > 0)
        return pair_error(files, "the certificate is not valid yet");
    if (X509_cmp_current_time(X509_get0_notAfter(certificate.get())) <= 0)
        return pair_error(files, "the certificate has expired");
    return {};
}

engine::Result<void> create_self_signed_tls_files(
    const TlsFiles& files, const std::vector<std::string>& hosts, int days)
{
    auto fail = [&](const std::string& reason) {
        return engine::Error::with_message("TLS: cannot make " + pair_text(files) + ": " + reason);
    };
    // hosts.front() becomes the common name below, so an empty list has to stop here.
    if (hosts.empty())
        return fail("no host name to make it for");

    KeyPtr key(EVP_EC_gen("P-256"));
    X509Ptr certificate(X509_new());
    if (!key || !certificate)
        return fail(openssl_reason());

    // A random serial, so a client that cached an earlier throw-away certificate cannot mix them up.
    BignumPtr serial(BN_new());
    if (!serial || BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1
        || !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get())))
        return fail(openssl_reason());

    // Points into the certificate and is not owned: entries added through it change the subject
    // directly.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    auto add_name = [&](const char* field, const std::string& value) {
        return X509_NAME_add_entry_by_txt(
                   name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0)
            == 1;
    };
    std::string alternative_names;
    for (const auto& host : hosts)
        alternative_names
            += (alternative_names.empty() ? "" : ",") + std::string(is_ip_address(host) ? "IP:" : "DNS:") + host;
    // Clocks of a client on the same machine may lag by a little; five minutes of slack.
    bool built = X509_set_version(certificate.get(), 2) == 1 && add_name("O", "KQMJ reference server (throw-away)")
        && add_name("CN", hosts.front()) && X509_set_issuer_name(certificate.get(), name) == 1
        && X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -300)
        && X509_time_adj_ex(X509_getm_notAfter(certificate.get()), days, 0, nullptr)
        && X509_set_pubkey(certificate.get(), key.get()) == 1
        && add_extension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE")
        && add_extension(certificate.get(), NID_ext_key_usage, "serverAuth")
        && add_extension(certificate.get(), NID_subject_key_identifier, "hash")
        && add_extension(certificate.get(), NID_subject_alt_name, alternative_names)
        && X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0;
    // The order of the steps above matters: the issuer is copied from the finished subject, the
    // key identifier hashes the public key already set, and the signature comes last because it
    // covers all the rest. The chain stops at the first failure, so the queued error belongs to
    // that step. Version value 2 stands for X.509 v3.
    if (!built)
        return fail(openssl_reason());

    // Both texts are made before either file is written, so an encoding failure leaves the disk as
    // it was. With no cipher passed the key is stored unencrypted and loads without a passphrase.
    auto key_pem = to_pem(
        [&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    auto certificate_pem = to_pem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
    if (key_pem.is_error() || certificate_pem.is_error())
        return fail(key_pem.is_error() ? key_pem.error().message : certificate_pem.error().message);
    // The key first: a crash between the two leaves a pair that does not match, which the next
    // start notices and replaces.
    TRY(write_file_atomically(files.key, key_pem.value(), 0600));
    TRY(write_file_atomically(files.certificate, certificate_pem.value(), 0644));
    return {};
}

engine::Result<TlsFiles> resolve_tls_files(const TlsChoice& choice)
{
    if (choice.given) {
        TRY(check_tls_files(*choice.given));
        return *choice.given;
    }
    const TlsFiles& configured = choice.configured;
    // Half a pair in the config folder is an operator's mistake to report, not to paper over.
    if (fs::exists(configured.certificate) || fs::exists(configured.key)) {
        // One existing file is enough to get here; with only the certificate present, the check
        // reports the key as missing.
        TRY(check_tls_files(configured));
        return configured;
    }
    const TlsFiles& throwaway = choice.throwaway;
    // Put before later errors, so a failure with the throw-away pair also says that no configured
    // pair was found.
    std::string tried = "no " + pair_text(configured) + "; ";
    // Whatever the check objects to, be it a missing file, a mismatch or a past end date, leads to
    // a new pair.
    if (check_tls_files(throwaway).is_error()) {
        auto made = create_self_signed_tls_files(throwaway, choice.hosts);
        if (made.is_error())
            return engine::Error::with_message(tried + made.error().message);
        // front() has an element here, since creation fails on an empty host list.
        engine::log_format(engine::LogLevel::Info, "TLS: made a throw-away self-signed %s for %s",
            pair_text(throwaway).c_str(), choice.hosts.front().c_str());
    }
    // A new pair is loaded back from disk as well, so a reused and a fresh one meet the same
    // conditions before they are returned.
    auto usable = check_tls_files(throwaway);
    if (usable.is_error())
        return engine::Error::with_message(tried + usable.error().message);
    return throwaway;
}

} // namespace kqsrv
