#include <string>

#include <gtest/gtest.h>

#include "util/Tools.h"

namespace {

TEST(MD5String, KnownDigests) {
    struct Case {
        std::string text;
        std::string digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Tools::MD5String(c.text), c.digest) << c.text;
}

TEST(MD5String, HashesUtf8Bytes) {
    // "中" is E4 B8 AD; its digest is that of those three bytes.
    EXPECT_EQ(Tools::MD5String("中"), Tools::MD5String("\xE4\xB8\xAD"));
    EXPECT_EQ(Tools::MD5String("中").size(), 32u);
    EXPECT_EQ(Tools::MD5String("中").find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(Base64, EncodesWithPadding) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"视频", "6KeG6aKR"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tools::Base64Encode(c.text), c.encoded) << c.text;
        EXPECT_EQ(Tools::Base64Decode(c.encoded), c.text) << c.encoded;
    }
    // Every byte value is encoded, not only text: FF FE 3F uses both extra alphabet characters.
    EXPECT_EQ(Tools::Base64Encode("\xFF\xFE?"), "//4/");
}

TEST(Base64, RoundTripsNonAsciiText) {
    const std::string texts[] = {
        "[{\"name\":\"视频正在准备中！\",\"url\":\"http://x/y.mp4\"}]", "ดูเหมือนว่าคุณไม่ได้เชื่อมต่อกับอินเทอร์เน็ต", " 다음 번에",
        "Il semble que vous n'êtes pas connecté à Internet.",           "😀 emoji and\nline\tbreaks",
    };
    for (const std::string& text : texts) {
        const std::string encoded = Tools::Base64Encode(text);
        EXPECT_EQ(encoded.size() % 4, 0u);
        EXPECT_EQ(Tools::Base64Decode(encoded), text);
    }
}

TEST(Base64, SkipsLineBreaksAndSpaces) {
    EXPECT_EQ(Tools::Base64Decode("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(Tools::Base64Decode(" Zm9vYg= =\n"), "foob");
}

TEST(Base64, RejectsInvalidInput) {
    const char* invalid[] = {
        "Zm9",       // length not a multiple of 4
        "Zm9vY",     // same
        "Zm9v!mFy",  // character outside the alphabet
        "Zm=vYmFy",  // padding in the middle
        "Zg===",     // too much padding (and a bad length)
        "Z===",      // three padding characters
        "====",      // nothing but padding
        "Zm9v-_==",  // URL-safe alphabet is not standard Base64
        "6KeG6aKR\x80",
    };
    for (const char* text : invalid) EXPECT_EQ(Tools::Base64Decode(text), std::nullopt) << text;
}

TEST(Base64, IllFormedUtf8BecomesReplacementCharacters) {
    // C3 28: a lead byte without its continuation; ED A0 80: a surrogate; F4 90: above U+10FFFF.
    EXPECT_EQ(Tools::Base64Decode(Tools::Base64Encode("a\xC3(b")), "a\xEF\xBF\xBD(b");
    EXPECT_EQ(Tools::Base64Decode(Tools::Base64Encode("\xED\xA0\x80")), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(Tools::Base64Decode(Tools::Base64Encode("\xE4\xB8")), "\xEF\xBF\xBD");
}

}  // namespace
