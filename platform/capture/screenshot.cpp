// The PNG screenshot, through libpng: at scale 1 the 8-bit palette indices of video memory
// as they stand, the colour table as the palette and the pixel shape in the pHYs chunk;
// scaled, the window's picture as RGB.
#include "platform/capture/screenshot.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kPaletteEntries = 256;

struct PngOutput {
    int descriptor = -1;
    int writeError = 0;  // errno of the write that failed
    char message[256] = {};
};

// libpng reports errors by calling this and expects it not to return.
void onPngError(png_structp png, png_const_charp message) {
    auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
    std::snprintf(output->message, sizeof output->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// libpng's output, written with write() so that a failure keeps its reason (a full disk)
// instead of libpng's own "Write Error".
void writePngBytes(png_structp png, png_bytep bytes, png_size_t count) {
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    std::size_t done = 0;
    while (done < count) {
        const ssize_t written = write(output->descriptor, bytes + done, count - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            output->writeError = written < 0 ? errno : ENOSPC;
            png_error(png, "write failed");
        }
        done += static_cast<std::size_t>(written);
    }
}

void flushPng(png_structp) {}

struct PngImage {
    int width = kWidth, height = kHeight;
    const std::uint8_t* indices = nullptr;  // a palette image when set
    const ColourTable* colours = nullptr;
    const std::uint32_t* argb = nullptr;  // else an RGB image of these pixels
};

// Everything between setjmp and the end is plain C data, so the long jump skips nothing;
// the rows of an RGB image are made before it.
bool writePng(PngOutput& output, const PngImage& image, const std::uint8_t* rgbRows) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, onPngError, onPngWarning);
    if (png == nullptr) {
        std::snprintf(output.message, sizeof output.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        if (output.message[0] == '\0') std::snprintf(output.message, 32, "out of memory");
        return false;
    }
    png_set_write_fn(png, &output, writePngBytes, flushPng);
    if (image.indices != nullptr) {
        png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color palette[kPaletteEntries];
        for (int i = 0; i < kPaletteEntries; ++i) {
            palette[i].red = expandColour6To8(image.colours->red[i]);
            palette[i].green = expandColour6To8(image.colours->green[i]);
            palette[i].blue = expandColour6To8(image.colours->blue[i]);
        }
        png_set_PLTE(png, info, palette, kPaletteEntries);
        png_set_pHYs(png, info, kScreenshotPixelsPerUnitX, kScreenshotPixelsPerUnitY,
                     PNG_RESOLUTION_UNKNOWN);
    } else {
        png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    }
    png_write_info(png, info);
    for (int row = 0; row < image.height; ++row) {
        png_write_row(png, image.indices != nullptr ? image.indices + row * image.width
                                                    : rgbRows + row * image.width * 3);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writeImage(const OutputFile& file, const PngImage& image, std::string& error) {
    std::vector<std::uint8_t> rgb;
    if (image.argb != nullptr) {
        const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
        rgb.resize(pixels * 3);
        for (std::size_t i = 0; i < pixels; ++i) {
            rgb[3 * i] = static_cast<std::uint8_t>(image.argb[i] >> 16);
            rgb[3 * i + 1] = static_cast<std::uint8_t>(image.argb[i] >> 8);
            rgb[3 * i + 2] = static_cast<std::uint8_t>(image.argb[i]);
        }
    }
    PngOutput output;
    output.descriptor = file.descriptor;
    if (writePng(output, image, rgb.data())) return true;
    error = output.writeError != 0 ? std::strerror(output.writeError) : output.message;
    return false;
}

}  // namespace

bool writePalettePng(const OutputFile& file, const std::uint8_t* video, const ColourTable& colours,
                     std::string& error) {
    PngImage image;
    image.indices = video;
    image.colours = &colours;
    return writeImage(file, image, error);
}

bool writeRgbPng(const OutputFile& file, const std::uint32_t* argb, int width, int height,
                 std::string& error) {
    PngImage image;
    image.width = width;
    image.height = height;
    image.argb = argb;
    return writeImage(file, image, error);
}
