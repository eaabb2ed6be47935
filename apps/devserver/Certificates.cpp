/*
 * Creates a self-signed certificate authority and a server certificate signed by it, and writes
 * both, with the server's key, as PEM files into one folder. MakeCertificates drives it: two fresh
 * P-256 keys go through MakeCert, the authority first, because signing the server's certificate
 * needs the authority's certificate and key. The keys and certificates sit in unique_ptrs, so an
 * early return frees them.
 */
#include "apps/devserver/Certificates.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace devserver {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// The context carries issuer and subject, from which OpenSSL works out values such as "hash" (the
// subject's public key) and "keyid:always" (the issuer's key identifier). X509_add_ext stores a
// copy, so `ext` is freed whether or not it was added.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for `key` named `commonName`, signed by `issuerKey` (itself when issuer is null).
Cert MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) return nullptr;
    serial[0] &= 0x7f;  // a positive serial number
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    ASN1_INTEGER* asn = BN_to_ASN1_INTEGER(bn, nullptr);
    X509_set_serialNumber(cert.get(), asn);
    ASN1_INTEGER_free(asn);
    BN_free(bn);
    // Valid from an hour ago, so a client whose clock runs slightly behind still accepts it, until
    // 365 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Counterpose devserver"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // The subject must be filled in by now: a self-signed certificate is its own signer, and its
    // issuer name is copied from that subject.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    bool ok = AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (authority) {
        ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
             AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always") &&
             AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
             AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
             AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
             AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    // Signing comes last because the signature covers everything set above.
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0) return nullptr;
    return cert;
}

bool WriteCert(const std::string& path, X509* cert) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = PEM_write_X509(f, cert) == 1;
    // fclose is called first so that the file is closed even after a failed write; it also reports
    // data that could not be flushed.
    return std::fclose(f) == 0 && ok;
}

bool WriteKey(const std::string& path, EVP_PKEY* key) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    ::chmod(path.c_str(), 0600);
    bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

CertificateFiles CertificatesIn(const std::string& dir) {
    return {dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
}

// The authority's key is gone on return, so each call makes a new authority and clients must then
// trust the new ca.pem.
bool MakeCertificates(const std::string& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    Key caKey(EVP_EC_gen("P-256"));
    Key serverKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey) {
        error = "cannot make a key";
        return false;
    }
    Cert ca = MakeCert(caKey.get(), "Counterpose devserver CA", nullptr, nullptr, true);
    Cert server = ca ? MakeCert(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false) : nullptr;
    // One test covers both certificates, since `server` stays null when `ca` failed.
    if (!server) {
        error = "cannot make the certificates";
        return false;
    }
    const CertificateFiles files = CertificatesIn(dir);
    if (!WriteCert(files.caFile, ca.get()) || !WriteCert(files.certFile, server.get()) ||
        !WriteKey(files.keyFile, serverKey.get())) {
        error = "cannot write the certificates in " + dir;
        return false;
    }
    return true;
}

}  // namespace devserver
