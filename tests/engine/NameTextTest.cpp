// A stored name as text and back: every name shows as printable UTF-8 on one line, and the
// text reads back as exactly the stored bytes, with and without a chosen code page.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "jfl/NameText.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;

std::string Utf8(std::u8string_view s) {
    return std::string(s.begin(), s.end());
}

TEST(NameText, ShowsTextAsItIsAndEveryOtherByteAsAnEscape) {
    const struct {
        const char* label;
        const char* encoding;
        std::string stored;
        // A stored backslash is escaped where it would otherwise read back as an escape. Shown
        // unchanged, the bytes a\x41b would come back as "aAb", so they show as "a\x5cx41b"; "\x4"
        // has just one hex digit and stays as it is.
        std::string shown;
        // Tells whether the stored bytes are printable text in the encoding, not whether the shown
        // form holds an escape: a backslash written as "\x5c" still leaves this true.
        bool isText;
    } cases[] = {
        {"plain", "", "intro.bmp", "intro.bmp", true},
        {"UTF-8 text", "UTF-8", Utf8(u8"Grüße.txt"), Utf8(u8"Grüße.txt"), true},
        {"a byte that is no UTF-8", "UTF-8", "caf\xE9.txt", "caf\\xe9.txt", false},
        {"a terminal's escape sequence", "", "a\x1b[31m", "a\\x1b[31m", false},
        {"a line break", "", "two\nlines", "two\\x0alines", false},
        {"a C1 control in UTF-8", "UTF-8", "x\xC2\x85y", "x\\xc2\\x85y", false},
    // Without a code page, names are the system's own text.
#ifdef _WIN32
        {"as stored: the ANSI code page", "", "caf\xE9.txt", Utf8(u8"café.txt"), true},
#else
        {"as stored: UTF-8", "", "caf\xE9.txt", "caf\\xe9.txt", false},
#endif
        {"a backslash that would read as an escape", "", "a\\x41b", "a\\x5cx41b", true},
        {"a backslash that would not", "", "a\\b\\x4", "a\\b\\x4", true},
        {"a code page's text", "CP1251", "\xCF\xF0\xE8\xE2\xE5\xF2.txt", Utf8(u8"Привет.txt"),
         true},
        {"a double-byte character whose second byte is \"\\\"", "CP932", "\x83\x5C.bmp",
         Utf8(u8"ソ.bmp"), true},
        {"a lead byte without its second", "CP932", "ab\x83", "ab\\x83", false},
        {"bytes that are no character of the code page", "UTF-8", "\xFF\xFEok", "\\xff\\xfeok",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TJFLNames names(c.encoding);
        const TShownName shown = ShowJFLName(c.stored, names);
        EXPECT_EQ(shown.Text, c.shown);
        EXPECT_EQ(shown.IsText, c.isText);
        // This holds for names that are not text too: the lone lead byte of "ab\x83" shows as four
        // characters, which turn back into one byte.
        EXPECT_EQ(JFLNameFromText(shown.Text, names), c.stored) << "read back";
    }
}

TEST(NameText, TypedTextBecomesTheStoredBytes) {
    EXPECT_EQ(JFLNameFromText("caf\\xE9", TJFLNames()), "caf\xE9") << "either case of hex digit";
    // Twelve bytes of UTF-8 become six, one for each letter in CP1251.
    EXPECT_EQ(JFLNameFromText(Utf8(u8"Привет"), TJFLNames("CP1251")), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(JFLNameFromText("\\x", TJFLNames()), "\\x") << "not an escape: as it stands";
    // A character the code page lacks raises an error that quotes the typed text, instead of being
    // replaced by another.
    EXPECT_EQ(ErrorOf([] { JFLNameFromText(Utf8(u8"日本.txt"), TJFLNames("CP1251")); }),
              Utf8(u8"The name \"日本.txt\" cannot be stored: a character of it is not in CP1251"));
}

}  // namespace
}  // namespace kelvorn_test
