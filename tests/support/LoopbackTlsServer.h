/*
 * Makes certificates at run time and serves HTTPS with one of them. TestAuthority does its work in
 * the constructor: it generates three key pairs, builds their certificates with Make and stores
 * them as PEM files. Its accessors only return paths, so the object must live for as long as
 * something still reads those files. LoopbackTlsServer takes one certificate and key pair and runs
 * the httplib server on a thread of its own. Handlers go in through Server() first, then Start
 * binds the port, and only after that do Port and Url give usable results.
 */
#pragma once
// An HTTPS server on 127.0.0.1 for the tests of clients that must verify their
// peers (header only: a test folder that includes it links cpp-httplib and
// OpenSSL through its test.cmake). TestAuthority makes, in a private temporary
// folder, a test certificate authority, a server certificate for 127.0.0.1 that
// it signed, and a self-signed certificate for the same address; a test trusts
// the authority (platform::net::SetTrustedAuthorities(authority.AuthorityFile()))
// and serves with either certificate.
#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/LoopbackHttpServer.h"

namespace testsupport {

class TestAuthority {
public:
    TestAuthority()
    {
        char pattern[] = "/tmp/trelin-tls-XXXXXX";
        const char *made = mkdtemp(pattern);
        m_folder = made ? made : std::filesystem::temp_directory_path().string();
        EVP_PKEY *authorityKey = EVP_EC_gen("P-256");
        // With no issuer the certificate names and signs itself, which makes it the root of the
        // test chain.
        X509 *authority = Make("Trelin Test Authority", authorityKey, nullptr, nullptr, true);
        Write(authority, authorityKey, "authority");
        EVP_PKEY *serverKey = EVP_EC_gen("P-256");
        // Signed with the authority's key, so a client that trusts authority.pem can build a chain
        // to it.
        X509 *server = Make("127.0.0.1", serverKey, authority, authorityKey, false);
        Write(server, serverKey, "server");
        EVP_PKEY *selfKey = EVP_EC_gen("P-256");
        // Has the same name and address as the server certificate but no issuer, so trusting the
        // authority does not cover it. Only the chain tells the two apart.
        X509 *self = Make("127.0.0.1", selfKey, nullptr, nullptr, false);
        Write(self, selfKey, "self");
        // The PEM files now hold all that the tests need. Each certificate keeps its own reference
        // to its public key, so the order of these two loops does not matter.
        for (X509 *x509 : {authority, server, self})
            X509_free(x509);
        for (EVP_PKEY *key : {authorityKey, serverKey, selfKey})
            EVP_PKEY_free(key);
    }
    ~TestAuthority()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    TestAuthority(const TestAuthority &) = delete;
    TestAuthority &operator=(const TestAuthority &) = delete;

    std::string AuthorityFile() const { return m_folder + "/authority.pem"; }
    std::string ServerCertificate() const { return m_folder + "/server.pem"; }
    std::string ServerKey() const { return m_folder + "/server-key.pem"; }
    std::string SelfSignedCertificate() const { return m_folder + "/self.pem"; }
    std::string SelfSignedKey() const { return m_folder + "/self-key.pem"; }

private:
    // Builds and signs one certificate, which the caller must free. issuer and issuerKey go
    // together: both null for a self-signed certificate, both set for one signed by another.
    static X509 *Make(const char *commonName, EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey, bool authority)
    {
        X509 *x509 = X509_new();
        // The version field counts from zero, so 2 means X.509 v3, the version that allows
        // extensions.
        X509_set_version(x509, 2);
        // Shared by all calls in the process, so successive certificates get different serial
        // numbers, as those from one issuer must.
        static long serial = 1;
        ASN1_INTEGER_set(X509_get_serialNumber(x509), serial++);
        // Valid from an hour ago until 24 hours from now; the early start keeps a small clock
        // difference from making it not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x509), 24 * 3600);
        X509_set_pubkey(x509, key);
        X509_NAME *name = X509_get_subject_name(x509);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1,
                                   -1, 0);
        // Has to equal the issuer's subject name, since verifiers find the parent certificate by
        // it.
        X509_set_issuer_name(x509, issuer ? X509_get_subject_name(issuer) : name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, issuer ? issuer : x509, x509, nullptr, nullptr, 0);
        auto add = [&](int nid, const char *value) {
            X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            // X509_add_ext stores a copy, at the end because of the -1, so the local extension is
            // still ours to free.
            X509_add_ext(x509, extension, -1);
            X509_EXTENSION_free(extension);
        };
        if (authority) {
            add(NID_basic_constraints, "critical,CA:TRUE");
            add(NID_key_usage, "critical,keyCertSign,cRLSign");
        } else {
            add(NID_basic_constraints, "critical,CA:FALSE");
            // Clients that connect by address match it against an IP entry here, not against the
            // common name.
            add(NID_subject_alt_name, "IP:127.0.0.1");
        }
        // Comes last because the signature covers every field and extension set above.
        X509_sign(x509, issuerKey ? issuerKey : key, EVP_sha256());
        return x509;
    }

    // Writes two files per stem, the key unencrypted: "server" gives server.pem and
    // server-key.pem. The path accessors above spell out the same names, so both must change
    // together.
    void Write(X509 *x509, EVP_PKEY *key, const std::string &stem) const
    {
        FILE *out = std::fopen((m_folder + "/" + stem + ".pem").c_str(), "w");
        PEM_write_X509(out, x509);
        std::fclose(out);
        out = std::fopen((m_folder + "/" + stem + "-key.pem").c_str(), "w");
        PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(out);
    }

    std::string m_folder;
};

// Serves what a test sets (before Start) over TLS with the given certificate.
class LoopbackTlsServer {
public:
    LoopbackTlsServer(const std::string &certificate, const std::string &key)
        : m_server(certificate.c_str(), key.c_str())
    {
        // One request per connection, so an idle client does not keep a connection open.
        m_server.set_keep_alive_max_count(1);
    }
    ~LoopbackTlsServer()
    {
        m_server.stop();
        // stop() makes listen_after_bind return, which lets the join finish. The thread is not
        // joinable if Start was never called.
        if (m_thread.joinable())
            m_thread.join();
    }
    // The server thread captures this, so the object has to stay where it is.
    LoopbackTlsServer(const LoopbackTlsServer &) = delete;
    LoopbackTlsServer &operator=(const LoopbackTlsServer &) = delete;

    httplib::SSLServer &Server() { return m_server; }

    void Start()
    {
        // Binding on the calling thread sets m_port before the server thread exists, so the two
        // never race for it.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        WaitUntilListening(m_server);
    }
    int Port() const { return m_port; }
    std::string Url(const std::string &path) const { return "https://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    httplib::SSLServer m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace testsupport
