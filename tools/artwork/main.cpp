// Draws the wizard's pictures into a directory:
//   artwork <assets dir> [<font dir>]
// The font directory holds the Liberation Sans files (Debian: fonts-liberation).
#include <cmath>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "figures.h"
#include "icons.h"
#include "image_files.h"
#include "text.h"

namespace {

constexpr int kWidth = 500, kHeight = 313;
constexpr int kJpegQuality = 90;

// The display scales the pictures are drawn for, and the file name suffix of each; the
// wizard picks the one nearest to its monitor's scale.
struct Scale {
    float factor;
    const char* suffix;
};
constexpr Scale kScales[] = {{1.0f, ""}, {1.25f, "@125"}, {1.5f, "@150"}, {1.75f, "@175"}, {2.0f, "@200"}};

// A length at the scale, rounded half up as the wizard rounds its boxes' edges.
int scaled(float v, float scale) { return int(std::floor(v * scale + 0.5f)); }

// Lines set right-aligned at a common right edge, in white over a soft shadow.
struct Line {
    const char* text;
    const Font* font;
    int baseline;
};

void drawWhiteText(Canvas& c, std::initializer_list<Line> lines, int right) {
    Mask mask(c.width(), c.height());
    for (const Line& l : lines) l.font->draw(mask, l.text, right - l.font->measure(l.text), l.baseline);
    Mask shadow = mask;
    shadow.blur(c.scale());
    const int offset = scaled(1, c.scale());
    c.composite(shadow, offset, offset, rgb(40, 30, 70, 0.75f));
    c.composite(mask, 0, 0, rgb(255, 255, 255));
}

void drawStepPicture(const std::string& path, float scale) {
    Canvas c(scaled(kWidth, scale), scaled(kHeight, scale), rgb(0, 0, 0), scale);
    // Strong spots only behind the figure; the right part carries the page's texts.
    drawBackground(c, {{{36, 58}, 34, 0.35f},
                       {{150, 120}, 26, 0.22f},
                       {{128, 262}, 44, 0.30f},
                       {{10, 236}, 28, 0.25f},
                       {{250, 210}, 60, 0.10f},
                       {{430, 280}, 50, 0.09f},
                       {{340, 40}, 56, 0.08f},
                       {{482, 130}, 40, 0.07f}});
    drawDoctor(c);
    writeJpeg(c, path, kJpegQuality);
}

void drawFinishPicture(const std::string& path, const std::string& fonts, float scale) {
    Canvas c(scaled(kWidth, scale), scaled(kHeight, scale), rgb(0, 0, 0), scale);
    drawBackground(c, {{{40, 250}, 36, 0.32f},
                       {{140, 60}, 30, 0.28f},
                       {{20, 70}, 24, 0.20f},
                       {{150, 200}, 40, 0.22f},
                       {{260, 250}, 58, 0.09f},
                       {{400, 180}, 50, 0.07f},
                       {{300, 20}, 40, 0.06f}});
    drawNurse(c);

    // The text is set anew at the scale's font sizes, not enlarged.
    const Font heading(fonts + "/LiberationSans-Bold.ttf", scaled(20, scale));
    const Font body(fonts + "/LiberationSans-Regular.ttf", scaled(13, scale));
    const int top = scaled(20, scale) + heading.capHeight();
    drawWhiteText(c,
                  {{"Программа установлена", &heading, top},
                   {"и готова к работе", &heading, top + scaled(25, scale)},
                   {"Благодорим вас за установку программы", &body, top + scaled(62, scale)},
                   {"надеемся она не принесет вам сильных хлопот", &body, top + scaled(80, scale)}},
                  scaled(480, scale));
    writeJpeg(c, path, kJpegQuality);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <assets dir> [<font dir>]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::string fonts = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/liberation";
    try {
        for (const Scale& s : kScales) {
            drawStepPicture(out + "/step_picture" + s.suffix + ".jpg", s.factor);
            drawFinishPicture(out + "/finish_picture" + s.suffix + ".jpg", fonts, s.factor);
            writeBmp24(drawFolder(s.factor), out + "/folder" + s.suffix + ".bmp");
        }
        std::vector<Canvas> icons;
        for (int size : {16, 20, 24, 32, 40, 48, 256}) icons.push_back(drawFloppy(size));
        writeIco(icons, out + "/floppy.ico");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
