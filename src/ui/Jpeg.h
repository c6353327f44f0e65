#pragma once
// JPEG decoding with libjpeg, into 24-bit pixels ready for a device-independent bitmap.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel::ui {

struct DecodedImage {
    int width = 0;
    int height = 0;
    int components = 0;                 // of the file: 3 for colour pictures
    bool progressive = false;
    std::vector<std::uint8_t> bgr;      // top-down rows of width*3 bytes, blue first
};

// Raises vel::Error on data that is not a decodable JPEG.
DecodedImage DecodeJpeg(const std::uint8_t* data, std::size_t size);

}  // namespace vel::ui
