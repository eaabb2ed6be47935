#pragma once

#include <string>

/// Java strings are UTF-16 and the game's texts UTF-8; JNI's own "modified UTF-8" differs from both for
/// characters past U+FFFF and for U+0000, so texts cross the bridge through these.

/// UTF-8 to UTF-16; every byte that does not start a well-formed sequence becomes U+FFFD.
std::u16string ToUtf16(const std::string& text);
/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(const std::u16string& text);
