#pragma once
// Throw-away certificates for TLS tests, made with the openssl command: a test CA, a server
// certificate it signs for 127.0.0.1, one it signs for "localhost" only (wrong host name for
// a client that dials 127.0.0.1), and a second CA that signed neither.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

struct TestCertificates {
    std::string ca;             // trusted test CA (PEM)
    std::string other_ca;       // a CA that signed nothing here
    std::string server_cert;    // for IP 127.0.0.1, signed by `ca`
    std::string server_key;
    std::string localhost_cert; // for DNS localhost only, signed by `ca`
    std::string localhost_key;
    bool ok { false };

    // Made once per process, in its own folder under KQ_TEST_TMP.
    static const TestCertificates& get()
    {
        static TestCertificates certificates = make();
        return certificates;
    }

private:
    static bool run(const std::string& command)
    {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    static TestCertificates make()
    {
        const char* base = std::getenv("KQ_TEST_TMP");
        std::filesystem::path dir = std::filesystem::path(base && *base ? base : "/tmp/kqmj-tests") /
                                    ("certs-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string d = dir.string() + "/";
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";

        TestCertificates c;
        c.ca = d + "ca.crt";
        c.other_ca = d + "other-ca.crt";
        c.server_cert = d + "server.crt";
        c.server_key = d + "server.key";
        c.localhost_cert = d + "localhost.crt";
        c.localhost_key = d + "localhost.key";
        std::ofstream(d + "ip.ext") << "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                                       "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n";
        std::ofstream(d + "dns.ext") << "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                                        "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost\n";
        c.ok = run("openssl req -x509" + ec + "-keyout " + d + "ca.key -out " + c.ca +
                   " -days 2 -subj /CN=KQMJ-Test-CA") &&
               run("openssl req -x509" + ec + "-keyout " + d + "other-ca.key -out " + c.other_ca +
                   " -days 2 -subj /CN=KQMJ-Other-CA") &&
               run("openssl req" + ec + "-keyout " + c.server_key + " -out " + d + "server.csr -subj /CN=127.0.0.1") &&
               run("openssl x509 -req -in " + d + "server.csr -CA " + c.ca + " -CAkey " + d +
                   "ca.key -CAcreateserial -days 2 -extfile " + d + "ip.ext -out " + c.server_cert) &&
               run("openssl req" + ec + "-keyout " + c.localhost_key + " -out " + d +
                   "localhost.csr -subj /CN=localhost") &&
               run("openssl x509 -req -in " + d + "localhost.csr -CA " + c.ca + " -CAkey " + d +
                   "ca.key -CAcreateserial -days 2 -extfile " + d + "dns.ext -out " + c.localhost_cert);
        return c;
    }
};
