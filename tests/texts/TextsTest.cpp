// The table of texts: every id has its text, and parts go where the text says.

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "texts/Texts.h"

namespace vel {
namespace {

TEST(Texts, EveryIdHasItsOwnText) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(TextId::Count); ++i) {
        EXPECT_FALSE(Text(static_cast<TextId>(i)).empty()) << "text id " << i;
    }
    EXPECT_TRUE(Text(TextId::Count).empty());
}

TEST(Texts, PartsGoWhereTheTextSays) {
    struct Case {
        std::string_view text;
        std::initializer_list<std::string_view> parts;
        std::string_view filled;
    };
    const Case cases[] = {
        {"нужно {1} байт, свободно {2} байт", {"10", "3"}, "нужно 10 байт, свободно 3 байт"},
        {"{2} после {1}", {"а", "б"}, "б после а"},
        {"{1}{1}", {"x"}, "xx"},
        {"папка {1}", {}, "папка {1}"},                  // no part given: the place stays
        {"папка {1}", {"{1}{2}", "y"}, "папка {1}{2}"},  // a part is not read for places
        {"{0} {10} {a} {", {"x"}, "{0} {10} {a} {"},
        {"100 %", {"x"}, "100 %"},
    };
    for (const Case& c : cases) EXPECT_EQ(FillParts(c.text, c.parts), c.filled) << c.text;
    EXPECT_EQ(Text(TextId::HiddenMessage, {"x"}), std::string(Text(TextId::HiddenMessage)));
}

}  // namespace
}  // namespace vel
