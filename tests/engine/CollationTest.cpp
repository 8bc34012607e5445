// The case-blind comparison in the user's collation that the suggested names rest on: ICU
// off Windows, the platform's own comparison on Windows, with the same answers where the
// names are plain.
#include <gtest/gtest.h>

#include "Collation.h"

namespace kelvorn_test {
namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(Collation, IgnoresCaseAndPutsDigitsBeforeLetters) {
    const struct {
        std::string a, b;
        int sign;
    } cases[] = {
        {"a", "A", 0},
        {"Readme.TXT", "README.txt", 0},
        {"\xC9T\xC9.bmp", "\xE9t\xE9.BMP", 0},  // accented letters in the ANSI code page
        {"1", "a", -1},
        {"9z", "a", -1},
        {"a", "B", -1},
        {"B", "a", 1},
        {"abc", "abd", -1},
        {"", "a", -1},
        {"a.bmp", "a.bmp ", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(JFLFile::CompareTextLocale(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(JFLFile::CompareTextLocale(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
    }
}

}  // namespace
}  // namespace kelvorn_test
