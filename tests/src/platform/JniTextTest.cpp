/*
 * Converts texts between UTF-8 and UTF-16 in both directions. Well-formed text must come back
 * unchanged, and malformed input must turn into U+FFFD without stopping the conversion.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/android/JniText.h"

TEST(JniText, WellFormedTextsRoundTrip) {
    for (const char* text : {"", "ShowFullAD,0", "Rate:开始", "é ß", "中文 😀", "\xF4\x8F\xBF\xBF"}) {
        EXPECT_EQ(ToUtf8(ToUtf16(text)), text) << text;
    }
    // The explicit length keeps the zero inside the string; a plain literal would end at "a".
    EXPECT_EQ(ToUtf16(std::string("a\0b", 3)), (std::u16string{u'a', u'\0', u'b'}));
    EXPECT_EQ(ToUtf16("😀"), u"\xD83D\xDE00");
}

TEST(JniText, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // Each rejected byte gives its own U+FFFD and decoding resumes at the next byte, so the
    // three-byte surrogate gives three and a following "x" survives.
    for (const Case& c : {
             Case{"a\xff"
                  "b",
                  u"a\uFFFDb"},
             Case{"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong "/"
             Case{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate written as UTF-8
             Case{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
             Case{"\xE4\xB8", u"\uFFFD\uFFFD"},                      // cut short at the end
             Case{"\xE4"
                  "x",
                  u"\uFFFDx"},  // cut short by a plain byte
         }) {
        EXPECT_EQ(ToUtf16(c.utf8), c.utf16) << c.utf8;
    }
    EXPECT_EQ(ToUtf8(u"\xD800"
                     "x"),
              "\uFFFDx")
        << "an unpaired high surrogate";
    EXPECT_EQ(ToUtf8(u"x\xDC00"), "x\uFFFD") << "an unpaired low surrogate";
}
