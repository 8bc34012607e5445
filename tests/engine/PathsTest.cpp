// Joining paths, the archive's base name, and which stored names are safe to write, on the
// platform the tests run on.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

TEST(Paths, JoinsWithThePlatformSeparator) {
    EXPECT_EQ(JoinPath("out", "a.bmp"), kWindows ? "out\\a.bmp" : "out/a.bmp");
    EXPECT_EQ(JoinPath("", "a.bmp"), kWindows ? "\\a.bmp" : "/a.bmp");
}

TEST(Paths, ArchiveBaseNameCutsOnlyTheFileName) {
    const struct {
        std::string path;
        std::string posix, windows;
    } cases[] = {
        {"fron1.jfl", "fron1", "fron1"},
        {"a.b.jfl", "a", "a"},
        {"noext", "noext", "noext"},
        {".jfl", "", ""},
        {"x.y/sub/arc.jfl", "arc", "arc"},
        {"x.y\\sub\\arc.jfl", "x", "arc"},  // "\" is an ordinary character off Windows
        {"D:\\temp\\2\\fron1.jfl", "D:\\temp\\2\\fron1", "fron1"},
        {"C:fron1.jfl", "C:fron1", "fron1"},
        {"dir/sub\\a.b", "sub\\a", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchiveBaseName(c.path), kWindows ? c.windows : c.posix) << c.path;
}

TEST(Paths, UnsafeNamesAreRefused) {
    const struct {
        std::string name;
        bool unsafePosix, unsafeWindows;
    } cases[] = {
        // Safe everywhere.
        {"a.txt", false, false},
        {"sub/a.txt", false, false},
        {".hidden", false, false},
        {"x y.txt", false, false},
        {"COM10", false, false},
        {"nullify.txt", false, false},
        {"console", false, false},
        // Leading outside the output directory everywhere.
        {"", true, true},
        {".", true, true},
        {"..", true, true},
        {"/etc/passwd", true, true},
        {"../x", true, true},
        {"a/../../x", true, true},
        {"a/..", true, true},
        {"C:x", true, true},  // a drive prefix is refused everywhere: archives travel
        {"c:\\windows\\x", true, true},
        // Windows: "\" separates, and streams and devices lead elsewhere.
        {"\\x", false, true},
        {"\\\\server\\share\\x", false, true},
        {"..\\x", false, true},
        {"a\\..\\..\\x", false, true},
        {"a.txt:stream", false, true},
        {"NUL", false, true},
        {"nul.txt", false, true},
        {"Com1.bmp", false, true},
        {"lpt9", false, true},
        {"sub\\aux", false, true},
        {"con .txt", false, true},
        // Windows: names it would write under another name, or not at all.
        {"a.", false, true},
        {"a ", false, true},
        {"...", false, true},
        {"dir.\\x", false, true},
        {"a?b", false, true},
        {"a*", false, true},
        {"a|b", false, true},
        {"a<b>", false, true},
        {"a\"b", false, true},
        {std::string("a\x01z"), false, true},
    };
    for (const auto& c : cases) {
        const bool unsafe = kWindows ? c.unsafeWindows : c.unsafePosix;
        EXPECT_EQ(!UnsafeNameReason(c.name).empty(), unsafe) << '"' << c.name << '"';
    }
}

}  // namespace
}  // namespace kelvorn_test
