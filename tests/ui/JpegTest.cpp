// Decoding of the pictures with libjpeg: a small file, the program's own page pictures,
// and data that is not a picture.

#include "ui/Jpeg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "system/Error.h"

namespace vel::ui {
namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(JpegTest, DecodesASmallPicture) {
    const auto bytes = ReadFile(FIXTURES "/small.jpg");
    ASSERT_FALSE(bytes.empty());
    const DecodedImage image = DecodeJpeg(bytes.data(), bytes.size());
    EXPECT_EQ(image.width, 37);
    EXPECT_EQ(image.height, 21);
    EXPECT_EQ(image.bgr.size(), 37u * 21u * 3u);
    // Top row red, bottom row blue (blue first in each pixel).
    EXPECT_GT(image.bgr[2], 200);
    EXPECT_LT(image.bgr[0], 60);
    const size_t last = (20u * 37u) * 3u;
    EXPECT_GT(image.bgr[last], 200);
    EXPECT_LT(image.bgr[last + 2], 60);
}

TEST(JpegTest, PagePicturesHaveTheirSizeAndFormat) {
    for (const char* name : {"/step_picture.jpg", "/finish_picture.jpg"}) {
        SCOPED_TRACE(name);
        const auto bytes = ReadFile(std::string(ASSETS) + name);
        ASSERT_FALSE(bytes.empty());
        const DecodedImage image = DecodeJpeg(bytes.data(), bytes.size());
        EXPECT_EQ(image.width, 500);
        EXPECT_EQ(image.height, 313);
        EXPECT_EQ(image.components, 3);
        EXPECT_FALSE(image.progressive);
    }
}

TEST(JpegTest, BrokenDataRaisesInsteadOfCrashing) {
    auto bytes = ReadFile(FIXTURES "/small.jpg");
    const std::vector<std::vector<std::uint8_t>> broken = {
        {},
        {0xFF, 0xD8},
        {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'},
        std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20),
    };
    for (const auto& data : broken) {
        EXPECT_THROW(DecodeJpeg(data.data(), data.size()), Error) << data.size() << " bytes";
    }
}

TEST(JpegTest, DecodedStraightIntoBitmapRowsAsIntoBytes) {
    for (const std::string path : {std::string(FIXTURES "/small.jpg"), std::string(ASSETS "/step_picture.jpg")}) {
        SCOPED_TRACE(path);
        const auto bytes = ReadFile(path);
        ASSERT_FALSE(bytes.empty());
        const DecodedImage image = DecodeJpeg(bytes.data(), bytes.size());
        std::vector<std::uint8_t> rows;
        DecodeJpegInto(bytes.data(), bytes.size(), [&](int width, int height) {
            EXPECT_EQ(width, image.width);
            EXPECT_EQ(height, image.height);
            rows.assign(std::size_t(width) * std::size_t(height) * 4, 0xAB);
            return rows.data();
        });
        ASSERT_EQ(rows.size(), std::size_t(image.width) * std::size_t(image.height) * 4);
        std::size_t differing = 0;
        for (std::size_t pixel = 0; pixel < rows.size() / 4; ++pixel) {
            for (std::size_t channel = 0; channel < 3; ++channel) {
                if (rows[pixel * 4 + channel] != image.bgr[pixel * 3 + channel]) ++differing;
            }
        }
        EXPECT_EQ(differing, 0u) << "the same colours, blue first, a fourth byte to each pixel";
    }
}

TEST(JpegTest, NoPlaceForThePixelsOrNoPictureRaises) {
    const auto bytes = ReadFile(FIXTURES "/small.jpg");
    ASSERT_FALSE(bytes.empty());
    EXPECT_THROW(DecodeJpegInto(bytes.data(), bytes.size(), [](int, int) { return nullptr; }), Error);

    const std::vector<std::uint8_t> notAPicture = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    bool asked = false;
    EXPECT_THROW(DecodeJpegInto(notAPicture.data(), notAPicture.size(),
                                [&](int, int) {
                                    asked = true;
                                    return nullptr;
                                }),
                 Error);
    EXPECT_FALSE(asked) << "no place is asked for data that has no picture's header";
}

}  // namespace
}  // namespace vel::ui
