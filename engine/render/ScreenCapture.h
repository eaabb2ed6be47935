#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

/// An RGBA8 image, rows bottom to top (as GL reads them).
struct CapturedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    /// The pixel at (x, y) from the bottom-left, as 0xRRGGBBAA.
    uint32_t At(int x, int y) const;
};

/// Reads the colour buffer of the bound read framebuffer (`width` x `height` from the origin).
CapturedImage ReadFramebuffer(int width, int height);

/// Writes `image` as a PNG (top row first, as PNG wants it).
Status WritePng(const std::string& path, const CapturedImage& image);

/// The screenshot's file name for `secondsSinceStart`: the number in the default text form of a
/// single-precision number (up to 7 significant digits, no trailing zeros, "E+XX" for large or small
/// magnitudes) followed by ".png", e.g. "12.34567.png", "3.png".
std::string ScreenshotFileName(float secondsSinceStart);

/// The default text form of a single-precision number that the file name uses.
std::string SingleText(float value);

}  // namespace engine
