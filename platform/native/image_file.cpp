// PNG images decoded through libpng's simplified reader into 8-bit grey and alpha, for
// drawings given to --picture.
#include <png.h>

#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

constexpr std::uint64_t kMaxPixels = 16'000'000;
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

}  // namespace

bool platformLooksLikePng(const std::string& bytes) {
    return bytes.size() >= sizeof kPngSignature &&
           std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

bool platformDecodePng(const std::string& bytes, PlatformImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        error = std::string("not a readable PNG image (") + png.message + ")";
        png_image_free(&png);
        return false;
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(png.width) * png.height;
    if (png.width == 0 || png.height == 0 || pixels > kMaxPixels) {
        error = "the image is " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                " pixels; at most 16 million can be read";
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_GA;
    std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, buffer.data(), 0, nullptr) == 0) {
        error = std::string("the PNG image is damaged (") + png.message + ")";
        png_image_free(&png);
        return false;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.grey.resize(pixels);
    image.alpha.resize(pixels);
    image.hasAlpha = false;
    for (std::uint64_t i = 0; i < pixels; ++i) {
        image.grey[i] = buffer[2 * i];
        image.alpha[i] = buffer[2 * i + 1];
        if (image.alpha[i] != 255) image.hasAlpha = true;
    }
    return true;
}
