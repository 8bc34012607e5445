// Choosing members by patterns: "*" and "?" as the only wildcards, letters as the system's
// file names compare them, and several entries extracted at once as unpack writes them.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "jfl/EntryExtraction.h"
#include "jfl/JFLCommands.h"
#include "jfl/MemberPatterns.h"
#include "jfl/NameEncoding.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;

#ifdef _WIN32
// Expected result wherever only letter case keeps a name from matching its pattern: a match on
// Windows, none elsewhere.
constexpr bool kCaseBlind = true;
#else
constexpr bool kCaseBlind = false;
#endif

// A u8 literal has char8_t units, which std::string does not take directly; copying them one by
// one keeps the UTF-8 bytes as they are.
std::string Utf8(std::u8string_view s) {
    return std::string(s.begin(), s.end());
}

class MemberPatterns : public EngineTest {};

TEST_F(MemberPatterns, StarAndQuestionMarkAreTheOnlyWildcards) {
    // A pattern has to cover the whole name: "a*b*c" takes "axxbxxc", but in "axxbxx" nothing is
    // left for the final "c".
    const struct {
        std::string name, pattern;
        bool matches;
    } cases[] = {
        {"intro.bmp", "intro.bmp", true},
        {"intro.bmp", "*.bmp", true},
        {"intro.bmp.txt", "*.bmp", false},
        {".bmp", "*.bmp", true},  // "*" takes no characters too
        {"a1.txt", "a?.txt", true},
        {"a.txt", "a?.txt", false},  // "?" takes exactly one
        {"a12.txt", "a?.txt", false},
        {"abc", "*", true},
        {"", "*", true},
        {"abc", "*.*", false},  // no special rule for "*.*"
        {"a.b", "*.*", true},
        {"[a].txt", "[a].txt", true},  // brackets are themselves
        {"a.txt", "[a].txt", false},
        {"a\\b", "a\\b", true},
        {"axxbxxc", "a*b*c", true},
        {"axxbxx", "a*b*c", false},
        {"intro.bmp", "", false},
        {"INTRO.BMP", "*.bmp", kCaseBlind},
        {"intro.bmp", "INTRO.BMP", kCaseBlind},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMemberPattern(c.name, c.pattern), c.matches)
            << "\"" << c.name << "\" against \"" << c.pattern << "\"";

    // Names as UTF-8 text: "?" takes a character of several bytes, and letters outside ASCII
    // fold as Windows folds them.
    const TJFLNameEncoding names("UTF-8");
    EXPECT_TRUE(MatchesMemberPattern(Utf8(u8"café.bmp"), "caf?.bmp"));
    // Each of the two characters is three bytes long, so a "?" that counted bytes would have to
    // appear six times here.
    EXPECT_TRUE(MatchesMemberPattern(Utf8(u8"日本.txt"), "??.txt"));
    EXPECT_FALSE(MatchesMemberPattern(Utf8(u8"日本.txt"), "?.txt"));
    EXPECT_EQ(MatchesMemberPattern(Utf8(u8"ПРИВЕТ.TXT"), Utf8(u8"привет.*")), kCaseBlind);
}

TEST_F(MemberPatterns, PatternsChooseEntriesOnceEachInTableOrder) {
    const std::string archive = dir / "p.jfl";
    WriteFile(archive,
              ArchiveOfStreams(
                  {{"a.bmp", {}}, {"b.txt", {}}, {"c.bmp", {}}, {"a.bmp", {}}, {"readme", {}}}));
    InitJFLForReading(archive);
    const struct {
        const char* label;
        TStringList patterns;
        // Positions in the archive's table, counted from 0: "a.bmp" is stored at 0 and 3, so
        // "*.bmp" gives 0, 2 and 3.
        std::vector<std::int32_t> found;
        TStringList unmatched;
    } cases[] = {
        {"none", {"*.wav"}, {}, {"*.wav"}},
        {"one", {"readme"}, {4}, {}},
        {"several, a name twice", {"*.bmp"}, {0, 2, 3}, {}},
        {"overlapping patterns", {"c.*", "*.bmp", "b?txt"}, {0, 1, 2, 3}, {}},
        {"some match, some not", {"x*", "b.txt", "y?"}, {1}, {"x*", "y?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TStringList unmatched;
        // In the overlapping case "c.*" and "*.bmp" both choose entry 2 and "b?txt" adds entry 1
        // last, yet the result is 0, 1, 2, 3: no repeats, and no trace of the patterns' order.
        EXPECT_EQ(FindJFLEntries(DefaultJFLArchive(), c.patterns, unmatched), c.found);
        EXPECT_EQ(unmatched, c.unmatched);
    }
}

TEST_F(MemberPatterns, ChosenEntriesAreWrittenAsUnpackWritesThem) {
    const std::string archive = dir / "p.jfl", out = dir / "out";
    WriteFile(archive, ArchiveOfStreams({{"a.bmp", LiteralChunks(ToBytes("first"))},
                                         {"b.txt", LiteralChunks(ToBytes("text"))},
                                         {"a.bmp", LiteralChunks(ToBytes("second"))},
                                         {"../c.bmp", LiteralChunks(ToBytes("evil"))}}));
    std::filesystem::create_directories(out);
    TJFLArchive opened;
    opened.OpenForReading(archive);
    TJFLExtracted extracted;
    EXPECT_EQ(ErrorOf([&] { extracted = ExtractJFLEntries(opened, {0, 2}, out, Sinks()); }), "");
    EXPECT_EQ(extracted.Files, 2);
    // 5 bytes of "first" and 6 of "second": the unpacked contents count, without the length byte
    // that starts a stored chunk.
    EXPECT_EQ(extracted.Bytes, 11);
    EXPECT_EQ(ReadFile(JoinPath(out, "a.bmp")), ToBytes("first"));
    // Entry 0 has already taken the name, so the later file gets the prefix "0_"; that number is
    // not its table position, which is 2.
    EXPECT_EQ(ReadFile(JoinPath(out, "0_a.bmp")), ToBytes("second"));
    EXPECT_FALSE(std::filesystem::exists(JoinPath(out, "b.txt")));
    // 873 is where the first member's data begins: a 4-byte count, four entries of 216 bytes and
    // five zero bytes.
    EXPECT_EQ(log.Lines.front(), "0:a.bmp,5,873");

    // An unsafe name is skipped and reported once the rest is written.
    EXPECT_EQ(
        ErrorOf([&] {
            // The skipped entry comes first in the list, so finding "b.txt" afterwards shows that
            // the skip did not end the run.
            ExtractJFLEntries(opened, {3, 1}, out, Sinks());
        }),
        "Damaged archive \"" + archive + "\": 1 entry was skipped for an unsafe name (3:../c.bmp)");
    EXPECT_EQ(ReadFile(JoinPath(out, "b.txt")), ToBytes("text"));
}

}  // namespace
}  // namespace kelvorn_test
