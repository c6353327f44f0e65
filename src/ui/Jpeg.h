#pragma once
// JPEG decoding with libjpeg, into pixels ready for a device-independent bitmap.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vel::ui {

struct DecodedImage {
    int width = 0;
    int height = 0;
    int components = 0;  // of the file: 3 for colour pictures
    bool progressive = false;
    std::vector<std::uint8_t> bgr;  // top-down rows of width*3 bytes, blue first
};

// Raises vel::Error on data that is not a decodable JPEG.
DecodedImage DecodeJpeg(const std::uint8_t* data, std::size_t size);

// Decodes straight into 32-bit pixels (blue, green, red, one unused byte), top-down rows of
// width*4 bytes at the place that `place` gives once the size is known (nullptr: none could be
// had). Raises vel::Error on data that is not a decodable JPEG, or when no place was given.
void DecodeJpegInto(const std::uint8_t* data, std::size_t size,
                    const std::function<std::uint8_t*(int width, int height)>& place);

}  // namespace vel::ui
