/*
 * Reads rendered pixels back from GL, saves them as PNG and builds screenshot names from a time
 * value. ReadFramebuffer yields tightly packed RGBA rows, bottom row first, and WritePng reverses
 * the row order while copying.
 */
#include "engine/render/ScreenCapture.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {

uint32_t CapturedImage::At(int x, int y) const {
    // Four bytes per pixel and no range check: x and y must lie inside the image.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return (uint32_t{rgba[i]} << 24) | (uint32_t{rgba[i + 1]} << 16) | (uint32_t{rgba[i + 2]} << 8) | rgba[i + 3];
}

CapturedImage ReadFramebuffer(int width, int height) {
    CapturedImage image{width, height,
                        std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
    // No padding between rows, as At and WritePng assume a stride of width * 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return image;
}

Status WritePng(const std::string& path, const CapturedImage& image) {
    // Must come before the last-row pointer below, which would point ahead of the data for a
    // height of 0.
    if (image.width <= 0 || image.height <= 0) return Status::Fail("empty image");
    int stride = image.width * 4;
    // GL rows run bottom-up; PNG rows top-down.
    const uint8_t* last = image.rgba.data() + static_cast<ptrdiff_t>(image.height - 1) * stride;
    std::vector<uint8_t> flipped(image.rgba.size());
    for (int y = 0; y < image.height; ++y)
        std::memcpy(flipped.data() + static_cast<ptrdiff_t>(y) * stride, last - static_cast<ptrdiff_t>(y) * stride,
                    static_cast<size_t>(stride));
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, flipped.data(), stride))
        return Status::Fail("cannot write " + path);
    return Status::Success();
}

std::string SingleText(float value) {
    // Handled apart because %G would print its own spellings, such as NAN and INF.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char text[32];
    // Seven significant digits with trailing zeros dropped: 3.0f gives "3", and 1e7f gives "1E+07"
    // because its exponent reaches the precision.
    std::snprintf(text, sizeof text, "%.7G", static_cast<double>(value));
    // printf writes at least two exponent digits, as wanted ("1E+07"); a "-0" reads "0" in that form.
    std::string s = text;
    if (s == "-0") s = "0";
    return s;
}

std::string ScreenshotFileName(float secondsSinceStart) { return SingleText(secondsSinceStart) + ".png"; }

}  // namespace engine
