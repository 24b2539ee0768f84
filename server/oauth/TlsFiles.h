#pragma once
// Where the HTTPS stub finds its certificate and key.
//
// An operator's pair (named on the command line, or left in the config folder) is used as it is
// and is never replaced: when it is missing or broken the start fails, naming the files. Without
// one the stub makes its own throw-away pair in the data folder on first use (a self-signed
// certificate for the loopback names, key readable by the owner only) and reuses it while it
// loads and has not expired, so a client told to trust that certificate file keeps trusting it.

#include "engine/core/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace kqsrv {

struct TlsFiles {
    std::string certificate; // PEM certificate (chain)
    std::string key; // PEM private key
};

// Loads both files and checks that the key belongs to the certificate and that it is valid now.
// The error names both paths.
engine::Result<void> check_tls_files(const TlsFiles& files);

// Writes a new self-signed certificate and its key, each through a temporary file and a rename
// (key mode 0600, certificate 0644). `hosts` become its subject alternative names: addresses
// ("127.0.0.1", "::1") as IP entries, anything else as DNS names; the first one is its common name.
// Valid for `days` days from now.
engine::Result<void> create_self_signed_tls_files(
    const TlsFiles& files, const std::vector<std::string>& hosts, int days = 365);

struct TlsChoice {
    // Named by the operator; used only if it loads.
    std::optional<TlsFiles> given;
    // The deployment's usual place; used if both files exist.
    TlsFiles configured;
    // The stub's own pair, made when neither of the above applies.
    TlsFiles throwaway;
    // Names the throw-away certificate is made for.
    std::vector<std::string> hosts;
};

// The pair to serve with, after making the throw-away pair when it is needed. Every error names
// the paths it tried.
engine::Result<TlsFiles> resolve_tls_files(const TlsChoice& choice);

} // namespace kqsrv
