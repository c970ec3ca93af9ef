// PNG images decoded through libpng's simplified reader into 8-bit grey and alpha, for
// drawings given to --picture.
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Decoding has two routes with the same result: separate grey and alpha planes, one byte a pixel.
// The decoder looks at the size in the header first and sends images with a very long side to
// libpng's full reader, the rest to the simplified one. Both routes decode into an interleaved
// buffer and split it at the end, so the caller's image is touched only once decoding has
// succeeded. The full route reports errors by a long jump, the simplified one by return values.
constexpr std::uint64_t kMaxPixels = 16'000'000;
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// libpng's own limit of a side, which its simplified reader cannot raise.
constexpr std::uint32_t kLibpngLongestSide = 1'000'000;

// The caller must make sure that four bytes exist from at. The bytes 00 00 03 20 give 800; the
// cast to unsigned keeps a byte above 0x7f from spreading its sign over the higher bits.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

struct MemoryReader {
    const std::string* bytes = nullptr;
    std::size_t offset = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t size) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // The offset never passes the size, so the subtraction cannot wrap. A request is met in full
    // or ends in png_error, which does not return.
    if (size > reader->bytes->size() - reader->offset) png_error(png, "the file is cut short");
    std::memcpy(out, reader->bytes->data() + reader->offset, size);
    reader->offset += size;
}

void onPngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    // libpng requires that an error handler does not return. The jump lands at the setjmp in
    // decodeLongPng, after the message has been copied to that function's string.
    png_longjmp(png, 1);
}

// Given in place of libpng's default handler, which would print warnings on standard error.
void onPngWarning(png_structp, png_const_charp) {}

// An image longer than libpng's limit of a side but within the limit of pixels (a line of
// dots), through libpng's full reader with that limit raised: 8-bit grey and alpha.
bool decodeLongPng(const std::string& bytes, PlatformImage& image, std::string& error) {
    std::string message;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, onPngError, onPngWarning);
    if (png == nullptr) {
        error = "not enough memory to read the PNG image";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&bytes, 0};
    std::vector<std::uint8_t> buffer;
    std::vector<png_bytep> rows;
    // setjmp gives 0 when first called; a later png_error comes back here with 1, and the read
    // structures are freed in this one place.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        error = "the PNG image is damaged (" + message + ")";
        return false;
    }
    // Must come before png_read_info, which checks the sides against these limits. The caller has
    // already bounded the number of pixels.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    // These requests bring every kind of PNG to grey and alpha: palettes and low bit depths are
    // expanded, transparency chunks become alpha, and 16-bit samples are cut to 8. They take
    // effect at png_read_update_info, so they must precede it.
    png_set_expand(png);
    png_set_strip_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) != 0) png_set_rgb_to_gray(png, 1, -1, -1);
    // An image with neither an alpha channel nor a transparency chunk gets a filler of 255 after
    // each grey byte, so a pixel is two bytes in all cases.
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below assume exactly this row size: a width of 2,000,000 needs 4,000,000
    // bytes. Any other size would make libpng write outside its row.
    if (png_get_rowbytes(png, info) != std::size_t{2} * width) png_error(png, "unexpected rows");
    buffer.resize(std::size_t{2} * width * height);
    rows.resize(height);
    for (png_uint_32 row = 0; row < height; ++row)
        rows[row] = buffer.data() + std::size_t{2} * width * row;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    const std::size_t pixels = std::size_t{width} * height;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.grey.resize(pixels);
    image.alpha.resize(pixels);
    image.hasAlpha = false;
    for (std::size_t i = 0; i < pixels; ++i) {
        image.grey[i] = buffer[2 * i];
        image.alpha[i] = buffer[2 * i + 1];
        // An alpha channel that is 255 throughout leaves hasAlpha false.
        if (image.alpha[i] != 255) image.hasAlpha = true;
    }
    return true;
}

}  // namespace

bool platformLooksLikePng(const std::string& bytes) {
    return bytes.size() >= sizeof kPngSignature &&
           std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

bool platformDecodePng(const std::string& bytes, PlatformImage& image, std::string& error) {
    // The limit is of pixels, not of a side: what libpng's simplified reader refuses for
    // its length alone is read by the full one.
    if (bytes.size() >= 24 && bytes.compare(12, 4, "IHDR") == 0) {
        // The header chunk follows the 8-byte signature: its length at 8, its name at 12, width at
        // 16 and height at 20, hence the 24 bytes needed.
        const std::uint32_t width = bigEndian32(bytes, 16);
        const std::uint32_t height = bigEndian32(bytes, 20);
        // The product is taken in 64 bits so that it cannot wrap. 2,000,000 by 8 is exactly the
        // limit and goes to the full reader; by 9 it falls through to the simplified one.
        if (width != 0 && height != 0 && std::uint64_t{width} * height <= kMaxPixels &&
            (width > kLibpngLongestSide || height > kLibpngLongestSide)) {
            return decodeLongPng(bytes, image, error);
        }
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        error = std::string("not a readable PNG image (") + png.message + ")";
        png_image_free(&png);
        return false;
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(png.width) * png.height;
    // So far only the header has been read, so an oversized image is refused before its buffer is
    // allocated. 4000 by 4000 is just allowed.
    if (png.width == 0 || png.height == 0 || pixels > kMaxPixels) {
        error = "the image is " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                " pixels; at most 16 million can be read";
        png_image_free(&png);
        return false;
    }
    // PNG_IMAGE_SIZE depends on the format, so this must be set before the buffer is made.
    png.format = PNG_FORMAT_GA;
    std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(png));
    // A stride of 0 means rows packed without gaps, which the split below relies on: pixel 3 is at
    // bytes 6 and 7. On success libpng has already released its own state.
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
