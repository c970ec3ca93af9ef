// The PNG screenshot of video memory, through libpng: 8-bit palette indices as they stand,
// the colour table as the palette, and the pixel shape in the pHYs chunk.
#include "platform/capture/screenshot.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kPaletteEntries = 256;

struct PngFailure {
    char message[256] = {};
};

// libpng reports errors by calling this and expects it not to return.
void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Everything between setjmp and the end is plain C data, so the long jump skips nothing.
bool writePng(std::FILE* file, const std::uint8_t* video, const ColourTable& colours,
              PngFailure& failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    if (png == nullptr) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        if (failure.message[0] == '\0') std::snprintf(failure.message, 32, "out of memory");
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[kPaletteEntries];
    for (int i = 0; i < kPaletteEntries; ++i) {
        palette[i].red = expandColour6To8(colours.red[i]);
        palette[i].green = expandColour6To8(colours.green[i]);
        palette[i].blue = expandColour6To8(colours.blue[i]);
    }
    png_set_PLTE(png, info, palette, kPaletteEntries);
    png_set_pHYs(png, info, kScreenshotPixelsPerUnitX, kScreenshotPixelsPerUnitY,
                 PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    for (int row = 0; row < kHeight; ++row) {
        png_write_row(png, video + row * kWidth);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes the PNG to an open stream; false with error set when anything fails.
bool writeToStream(std::FILE* file, const std::uint8_t* video, const ColourTable& colours,
                   std::string& error) {
    PngFailure failure;
    bool written = writePng(file, video, colours, failure);
    if (!written) error = failure.message;
    if (written && (std::fflush(file) != 0 || std::ferror(file) != 0)) {
        error = std::strerror(errno);
        written = false;
    }
    return written;
}

// A device or a pipe is written as it is; it can be neither replaced nor removed.
bool writeInPlace(const char* path, const std::uint8_t* video, const ColourTable& colours,
                  std::string& error) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    bool written = writeToStream(file, video, colours, error);
    if (std::fclose(file) != 0 && written) {
        error = std::strerror(errno);
        written = false;
    }
    return written;
}

}  // namespace

bool writeScreenshot(const char* path, const std::uint8_t* video, const ColourTable& colours,
                     std::string& error) {
    struct stat existing {};
    if (stat(path, &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return writeInPlace(path, video, colours, error);
    }
    // A file is written beside the target and renamed over it when complete, so a failed
    // screenshot leaves neither a broken file nor a damaged earlier one.
    std::string temporary = std::string(path) + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        error = std::strerror(errno);
        return false;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        close(descriptor);
        unlink(temporary.c_str());
        return false;
    }
    bool written = writeToStream(file, video, colours, error);
    if (std::fclose(file) != 0 && written) {
        error = std::strerror(errno);
        written = false;
    }
    if (written && std::rename(temporary.c_str(), path) != 0) {
        error = std::strerror(errno);
        written = false;
    }
    if (!written) unlink(temporary.c_str());
    return written;
}
