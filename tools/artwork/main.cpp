// Draws the wizard's pictures into a directory:
//   artwork <assets dir> [<font dir>]
// The font directory holds the Liberation Sans files (Debian: fonts-liberation).
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <string>

#include "figures.h"
#include "icons.h"
#include "image_files.h"
#include "text.h"

namespace {

constexpr int kWidth = 500, kHeight = 313;
constexpr int kJpegQuality = 90;

// Lines set right-aligned at a common right edge, in white over a soft shadow.
struct Line {
    const char* text;
    const Font* font;
    int baseline;
};

void drawWhiteText(Canvas& c, std::initializer_list<Line> lines, int right)
{
    Mask mask(c.width(), c.height());
    for (const Line& l : lines) l.font->draw(mask, l.text, right - l.font->measure(l.text), l.baseline);
    Mask shadow = mask;
    shadow.blur(1.0f);
    c.composite(shadow, 1, 1, rgb(40, 30, 70, 0.75f));
    c.composite(mask, 0, 0, rgb(255, 255, 255));
}

void drawPageA(const std::string& path)
{
    Canvas c(kWidth, kHeight, rgb(0, 0, 0));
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

void drawPageB(const std::string& path, const std::string& fonts)
{
    Canvas c(kWidth, kHeight, rgb(0, 0, 0));
    drawBackground(c, {{{40, 250}, 36, 0.32f},
                       {{140, 60}, 30, 0.28f},
                       {{20, 70}, 24, 0.20f},
                       {{150, 200}, 40, 0.22f},
                       {{260, 250}, 58, 0.09f},
                       {{400, 180}, 50, 0.07f},
                       {{300, 20}, 40, 0.06f}});
    drawNurse(c);

    const Font heading(fonts + "/LiberationSans-Bold.ttf", 20);
    const Font body(fonts + "/LiberationSans-Regular.ttf", 13);
    const int top = 20 + heading.capHeight();
    drawWhiteText(c,
                  {{"Программа установлена", &heading, top},
                   {"и готова к работе", &heading, top + 25},
                   {"Благодорим вас за установку программы", &body, top + 62},
                   {"надеемся она не принесет вам сильных хлопот", &body, top + 80}},
                  480);
    writeJpeg(c, path, kJpegQuality);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <assets dir> [<font dir>]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::string fonts = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/liberation";
    try {
        drawPageA(out + "/page_a.jpg");
        drawPageB(out + "/page_b.jpg", fonts);
        writeBmp24(drawFolder(), out + "/folder.bmp");
        writeIco({drawFloppy(16), drawFloppy(32)}, out + "/floppy.ico");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
