#pragma once

#include <string>

namespace devserver {

/// The files of a certificate authority and one server certificate it signed.
struct CertificateFiles {
    std::string caFile;    ///< the authority's certificate (PEM): what a client trusts (--ca-file)
    std::string certFile;  ///< the server's certificate (PEM), for 127.0.0.1 and localhost
    std::string keyFile;   ///< the server's private key (PEM, readable by the owner only)
};

/// The file names MakeCertificates writes in `dir`.
CertificateFiles CertificatesIn(const std::string& dir);

/// Makes a new authority and a server certificate signed by it (P-256 keys, one year) in `dir`; the
/// authority's key is not kept. False with `error` when a step fails.
bool MakeCertificates(const std::string& dir, std::string& error);

}  // namespace devserver
