/*
 * Turns canvases into JPEG, 24-bit BMP and ICO files. JPEG goes through libjpeg straight into the
 * file; BMP and ICO are assembled in memory with little-endian writers and written at once by
 * save. The 256-pixel icon image is a PNG built here with big-endian fields, zlib compression and
 * CRC-checked chunks. Every channel goes through to8, and where alpha is kept, pixels whose alpha
 * rounds to 0 get zero colour.
 */
#include "image_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>
#include <zlib.h>

namespace {

uint8_t to8(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Little-endian, low byte first: 0x1234 becomes 34 12.
void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Two 16-bit halves, low half first, which keeps the whole value little-endian.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The 40-byte BITMAPINFOHEADER shared by the BMP file and the icon bitmaps.
void putInfoHeader(std::vector<uint8_t>& out, int width, int height, int bits, uint32_t imageSize) {
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));
    put16(out, 1);  // planes
    put16(out, bits);
    put32(out, 0);  // BI_RGB
    put32(out, imageSize);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    // Colours used and important: 0 means none are listed.
    put32(out, 0);
    put32(out, 0);
}

// The stream is checked after writing, so an open or write failure throws; the file closes when f
// leaves scope.
void save(const std::vector<uint8_t>& bytes, const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

// PNG fields are big-endian: 500 becomes 00 00 01 F4.
void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The length counts only the data; the CRC covers the four type bytes and the data, from start
// onwards.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBig32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A PNG of the canvas, 8-bit RGBA: the form that icon files keep their 256-pixel image in.
std::vector<uint8_t> pngOf(const Canvas& image) {
    // Each row is a filter byte 0 followed by 4 bytes a pixel, so 256 x 256 gives 256 x 1025 =
    // 262400 bytes.
    std::vector<uint8_t> raw;
    for (int y = 0; y < image.height(); ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < image.width(); ++x) {
            const Color c = image.at(x, y);
            const uint8_t a = to8(c.a);
            for (uint8_t v : {a ? to8(c.r) : uint8_t(0), a ? to8(c.g) : uint8_t(0), a ? to8(c.b) : uint8_t(0), a})
                raw.push_back(v);
        }
    }
    // compressBound gives the worst-case size; compress2 replaces packedSize with the real size,
    // which the resize then keeps.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot compress the icon image");
    packed.resize(packedSize);

    // The fixed PNG signature.
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, uint32_t(image.width()));
    putBig32(header, uint32_t(image.height()));
    for (uint8_t v : {8, 6, 0, 0, 0}) header.push_back(v);  // 8 bits, RGBA, deflate, no filter, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", packed);
    // Every PNG ends with an empty IEND chunk.
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace

// libjpeg takes scanlines in order; next_scanline tells which row it expects next.
void writeJpeg(const Canvas& canvas, const std::string& path, int quality) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);

    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);  // errors end the program, which is fine here
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    // Size, components and colour space must be set before jpeg_set_defaults, which chooses its
    // defaults from in_color_space.
    cinfo.image_width = JDIMENSION(canvas.width());
    cinfo.image_height = JDIMENSION(canvas.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Full-resolution colour: small text on the pictures stays sharp.
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);

    // One RGB row buffer, refilled for every scanline.
    std::vector<JSAMPLE> row(size_t(canvas.width()) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < canvas.width(); ++x) {
            const Color c = canvas.at(x, y);
            row[size_t(x) * 3 + 0] = to8(c.r);
            row[size_t(x) * 3 + 1] = to8(c.g);
            row[size_t(x) * 3 + 2] = to8(c.b);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // finish_compress flushes the last data; the fclose result is checked because buffered bytes
    // can still fail to reach the disk.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
}

// Rows are padded to a multiple of 4 bytes: width 625 gives 1875 bytes, padded to 1876.
void writeBmp24(const Canvas& canvas, const std::string& path) {
    const int w = canvas.width(), h = canvas.height();
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t imageSize = uint32_t(stride * h);

    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // File size is the 14-byte file header plus the 40-byte info header plus the pixels; pixels
    // start at byte 54.
    put32(out, 14 + 40 + imageSize);
    put32(out, 0);
    put32(out, 14 + 40);
    putInfoHeader(out, w, h, 24, imageSize);
    // Bottom-up: the canvas's last row is written first, as a positive height requires.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const Color c = canvas.at(x, y);
            // BMP stores blue, green, red.
            out.push_back(to8(c.b));
            out.push_back(to8(c.g));
            out.push_back(to8(c.r));
        }
        out.resize(out.size() + size_t(stride - w * 3), 0);
    }
    save(out, path);
}

// A 6-byte header, then a 16-byte entry for each image, then the images in the same order; seven
// images start at offset 6 + 112 = 118.
void writeIco(const std::vector<Canvas>& images, const std::string& path) {
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 1);  // icon
    put16(out, unsigned(images.size()));

    uint32_t offset = uint32_t(6 + 16 * images.size());
    std::vector<std::vector<uint8_t>> bodies;
    for (const Canvas& image : images) {
        const int n = image.width();
        if (image.height() != n || n > 256) throw std::runtime_error("icon images must be squares up to 256 pixels");
        // The largest image is kept as PNG, as the system's own icons keep theirs; the others
        // as 32-bit bitmaps whose height counts the colour rows and the mask rows together.
        std::vector<uint8_t> body;
        if (n == 256) {
            body = pngOf(image);
        } else {
            // The AND mask has 1 bit a pixel, rows padded to 32 bits: n = 20 gives 4 bytes, n = 40
            // gives 8.
            const int maskStride = ((n + 31) / 32) * 4;
            // For n = 16: 1024 colour bytes plus 64 mask bytes = 1088.
            const uint32_t pixelBytes = uint32_t(n * n * 4 + maskStride * n);
            putInfoHeader(body, n, 2 * n, 32, pixelBytes);
            for (int y = n - 1; y >= 0; --y)
                for (int x = 0; x < n; ++x) {
                    const Color c = image.at(x, y);
                    const uint8_t a = to8(c.a);
                    body.push_back(a ? to8(c.b) : 0);
                    body.push_back(a ? to8(c.g) : 0);
                    body.push_back(a ? to8(c.r) : 0);
                    body.push_back(a);
                }
            body.resize(body.size() + size_t(maskStride * n), 0);  // alpha decides; the mask stays clear
        }

        const uint8_t side = uint8_t(n == 256 ? 0 : n);  // 0 stands for 256
        out.push_back(side);
        out.push_back(side);
        out.push_back(0);  // no palette
        // Reserved byte.
        out.push_back(0);
        // Colour planes 1, 32 bits per pixel.
        put16(out, 1);
        put16(out, 32);
        // Size and offset of this image's data; offset then advances past it for the next entry.
        put32(out, uint32_t(body.size()));
        put32(out, offset);
        offset += uint32_t(body.size());
        bodies.push_back(std::move(body));
    }
    for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
    save(out, path);
}
