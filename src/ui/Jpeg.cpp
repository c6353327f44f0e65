#include "ui/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <string>

extern "C" {
#include <jpeglib.h>
}

#include "system/Error.h"

namespace vel::ui {
namespace {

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

}  // namespace

DecodedImage DecodeJpeg(const std::uint8_t* data, std::size_t size) {
    DecodedImage image;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    std::vector<JSAMPLE> row;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        throw Error(std::string("Invalid picture: ") + errors.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = int(info.output_width);
    image.height = int(info.output_height);
    image.components = info.num_components;
    image.progressive = info.progressive_mode != 0;
    image.bgr.resize(size_t(image.width) * size_t(image.height) * 3);
    row.resize(size_t(image.width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        const size_t y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        std::uint8_t* target = image.bgr.data() + y * size_t(image.width) * 3;
        for (int x = 0; x < image.width; ++x) {
            target[x * 3 + 0] = row[size_t(x) * 3 + 2];
            target[x * 3 + 1] = row[size_t(x) * 3 + 1];
            target[x * 3 + 2] = row[size_t(x) * 3 + 0];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

}  // namespace vel::ui
