// Writing canvases to the file formats the wizard loads.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

// Baseline JPEG, YCbCr with no chroma subsampling. Alpha is ignored.
void writeJpeg(const Canvas& canvas, const std::string& path, int quality);
// 24-bit BMP, bottom-up. Alpha is ignored.
void writeBmp24(const Canvas& canvas, const std::string& path);
// Icon with one 32-bit image (with alpha) for each canvas; the canvases are square, up to
// 256 pixels (that one kept as PNG).
void writeIco(const std::vector<Canvas>& images, const std::string& path);
