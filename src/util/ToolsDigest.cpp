/*
 * Computes MD5 and Base64 with OpenSSL and puts checks of its own around the decoder. Decoding
 * drops whitespace, checks length, padding and alphabet, decodes whole groups, cuts the padding
 * bytes and repairs the result as UTF-8. The digest and the encoder take the bytes as they are.
 */
#include <array>

#include <openssl/evp.h>

#include "util/Tools.h"

namespace {

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool IsSkippedSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Copies well-formed UTF-8 and puts U+FFFD for each maximal ill-formed subpart (the usual decoder practice).
std::string ToWellFormedUtf8(std::string_view in) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto lead = static_cast<unsigned char>(in[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // Length of the sequence and the allowed range of its second byte (excludes overlongs, surrogates
        // and code points above U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // Below A0 the three bytes would spell a value under U+0800, which has a shorter form;
            // after ED, a second byte above 9F would spell a surrogate.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        std::size_t j = i + 1;
        // A lead of 80 to C1 or F5 to FF leaves length 0, so the loop is skipped and that single
        // byte becomes one replacement.
        bool ok = length != 0;
        for (std::size_t k = 1; ok && k < length; ++k, ++j) {
            if (j >= in.size()) {
                ok = false;
                break;
            }
            const auto c = static_cast<unsigned char>(in[j]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) ok = false;
            // Leaves j on the offending byte, which is then read again as a possible lead: E2 82
            // 41 gives one U+FFFD and then 'A'.
            if (!ok) break;
        }
        if (ok) {
            out.append(in.substr(i, j - i));
        } else {
            out.append(kReplacement);
        }
        i = j;
    }
    return out;
}

}  // namespace

std::string Tools::MD5String(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // On failure the result is an empty string, not 32 digits.
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

std::string Tools::Base64Encode(std::string_view text) {
    // Each started group of 3 bytes takes 4 characters, and the extra byte is for the NUL that
    // EVP_EncodeBlock writes: 4 bytes of text need 8 + 1. The resize below drops the NUL.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

std::optional<std::string> Tools::Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (!IsSkippedSpace(c)) clean.push_back(c);
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
    if (padding > 2) return std::nullopt;
    // An '=' ahead of the final run is caught here, since it is not in the alphabet.
    for (std::size_t i = 0; i + padding < clean.size(); ++i) {
        if (!IsBase64Char(clean[i])) return std::nullopt;
    }
    // Empty or all-whitespace input is valid and gives empty text, not std::nullopt.
    if (clean.empty()) return std::string();

    // The checks above are what OpenSSL's block decoder does not do; it decodes whole groups, padding
    // bytes included, so those come off the end.
    std::string bytes(clean.size() / 4 * 3, '\0');
    const int decoded =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (decoded < 0 || static_cast<std::size_t>(decoded) != bytes.size()) return std::nullopt;
    // "Zg==" decodes to 3 bytes; its padding of 2 comes off and leaves "f".
    bytes.resize(bytes.size() - padding);
    return ToWellFormedUtf8(bytes);
}
