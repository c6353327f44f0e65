#include "ui/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <string>

extern "C" {
#include <jpeglib.h>
}

#include "system/Error.h"
#include "texts/Texts.h"

namespace vel::ui {
namespace {

// libjpeg reports errors by calling error_exit, which must not return. It jumps back into
// the two steps below; they hold no C++ objects, so nothing is skipped on the way.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    manager->base.format_message(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // warnings are not the user's business

// Pixels come out blue first, as device-independent bitmaps hold them: three bytes, or four
// with an unused one.
bool ReadHeader(jpeg_decompress_struct* info, ErrorManager* errors, const std::uint8_t* data, std::size_t size,
                J_COLOR_SPACE pixels) {
    if (setjmp(errors->jump)) return false;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    info->out_color_space = pixels;
    jpeg_start_decompress(info);
    return true;
}

// Rows top-down into `pixels`, `stride` bytes apart.
bool ReadRows(jpeg_decompress_struct* info, ErrorManager* errors, std::uint8_t* pixels, std::size_t stride) {
    if (setjmp(errors->jump)) return false;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = pixels + std::size_t(info->output_scanline) * stride;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

// Owns the decompressor for the length of one decode.
class Decompressor {
public:
    Decompressor() {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = OnError;
        errors.base.emit_message = OnMessage;
        jpeg_create_decompress(&info);
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    [[noreturn]] void Fail() const { throw Error(Text(TextId::InvalidPicture, {errors.message})); }

    jpeg_decompress_struct info{};
    ErrorManager errors{};
};

}  // namespace

DecodedImage DecodeJpeg(const std::uint8_t* data, std::size_t size) {
    Decompressor decompressor;
    if (!ReadHeader(&decompressor.info, &decompressor.errors, data, size, JCS_EXT_BGR)) decompressor.Fail();
    DecodedImage image;
    image.width = int(decompressor.info.output_width);
    image.height = int(decompressor.info.output_height);
    image.components = decompressor.info.num_components;
    image.progressive = decompressor.info.progressive_mode != 0;
    image.bgr.resize(std::size_t(image.width) * std::size_t(image.height) * 3);
    if (!ReadRows(&decompressor.info, &decompressor.errors, image.bgr.data(), std::size_t(image.width) * 3)) {
        decompressor.Fail();
    }
    return image;
}

void DecodeJpegInto(const std::uint8_t* data, std::size_t size,
                    const std::function<std::uint8_t*(int width, int height)>& place) {
    Decompressor decompressor;
    if (!ReadHeader(&decompressor.info, &decompressor.errors, data, size, JCS_EXT_BGRX)) decompressor.Fail();
    const int width = int(decompressor.info.output_width);
    std::uint8_t* pixels = place(width, int(decompressor.info.output_height));
    if (!pixels) throw Error(std::string(Text(TextId::NoMemoryForPicture)));
    if (!ReadRows(&decompressor.info, &decompressor.errors, pixels, std::size_t(width) * 4)) decompressor.Fail();
}

}  // namespace vel::ui
