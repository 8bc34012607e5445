// Verifying an unpacked directory against its archive: what unpacking wrote compares equal,
// and every kind of difference is found where it is.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "UnpackNames.h"
#include "jfl/JFLCommands.h"
#include "jfl/Paths.h"
#include "jfl/Verify.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;
using K = TJFLVerifyFinding;

// The fixture supplies the temporary directory `dir`. A test first writes an archive with Write,
// then hands the returned path to Run.
class Verify : public EngineTest {
  protected:
    std::string Write(const Bytes& archive, const std::string& name = "v.jfl") {
        const std::string path = dir / name;
        WriteFile(path, archive);
        return path;
    }
    // WithArchive opens the archive and passes it to the lambda, whose result comes back by value,
    // so the findings can be examined after the call.
    TJFLVerifyResult Run(const std::string& archive, const std::string& against) {
        return WithArchive(archive,
                           [&](TJFLArchive& a) { return VerifyJFLAgainstDirectory(a, against); });
    }
};

// A finding reduced to what the tests compare.
struct Found {
    // Entry is the member's position in the archive's table, counted from 0, or -1 for a file that
    // belongs to no member. Name is the name as unpacked, so a second "same" appears as "0_same".
    // At is the offset of the first differing byte for kDiffers; the tests expect 0 there for the
    // other kinds.
    K::TKind Kind;
    std::int32_t Entry;
    std::string Name;
    std::int64_t At;
    bool operator==(const Found&) const = default;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Found. With it a failed comparison shows the fields instead of raw bytes.
void PrintTo(const Found& f, std::ostream* os) {
    *os << "{kind " << f.Kind << ", entry " << f.Entry << ", \"" << f.Name << "\", at " << f.At
        << "}";
}
// The order of the findings is kept, so comparing the result also checks the order in which they
// are reported. Text is dropped here and checked separately.
std::vector<Found> Reduced(const TJFLVerifyResult& r) {
    std::vector<Found> found;
    for (const K& f : r.Findings) found.push_back({f.Kind, f.Entry, f.Name, f.At});
    return found;
}

// In the third case the second "x" would become "0_x", but entry 2 is stored under that name, so
// it gets "1_x". Entry 2 keeps its own name, and the last "x" moves on to "2_x".
TEST_F(Verify, NamesAreTheOnesUnpackingWrites) {
    const struct {
        std::vector<std::string> stored, written;
    } cases[] = {
        {{"a", "b"}, {"a", "b"}},
        {{"x", "x"}, {"x", "0_x"}},
        {{"x", "x", "0_x", "x"}, {"x", "1_x", "0_x", "2_x"}},  // skips a name the table bears
        {{"../e", "../e", ""}, {"../e", "../e", ""}},          // never written: never renamed
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, Bytes>> members;
        // The members carry no data because only their names matter here.
        for (const std::string& name : c.stored) members.push_back({name, {}});
        const std::string path = Write(ArchiveOfStreams(members));
        EXPECT_EQ(WithArchive(path, [](TJFLArchive& a) { return UnpackFileNames(a); }), c.written)
            << c.stored.size() << " names, the first " << c.stored.front();
    }
}

TEST_F(Verify, WhatUnpackingWroteIsEqual) {
    // Shared names, every chunk kind, an empty member, and one big enough to cross the file
    // stream's buffer.
    const Bytes big = Distinct(TFileStream::kBufferSize + 1000, 7);
    // A leading 3 or 5 announces that many literal bytes, while 0x80 followed by 'a' is a run. The
    // second "x" has to unpack as "1_x", because "0_x" is stored further on, so this also checks
    // that verifying arrives at the same names as unpacking.
    const std::string archive =
        Write(ArchiveOfStreams({{"x", Concat({Bytes{3}, ToBytes("one")})},
                                {"runs", Bytes{0x80, 'a', 0x00, 0xFF, 'b', 0x02, 'c', 'd'}},
                                {"x", Concat({Bytes{3}, ToBytes("two")})},
                                {"0_x", Concat({Bytes{5}, ToBytes("three")})},
                                {"empty", {}},
                                {"big", LiteralChunks(big)}}),
              "game.jfl");
    // The files land in a folder named after the archive without its extension, which is why
    // "game" is the directory verified below.
    RunUnpackCommand(archive, dir.Str());

    const TJFLVerifyResult r = Run(archive, dir / "game");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(r.Findings.empty()) << r.Findings.front().Text;
    EXPECT_EQ(r.Entries, 6);
    EXPECT_EQ(r.Equal, 6);
    EXPECT_EQ(r.Files, 6);
}

TEST_F(Verify, EveryDifferenceIsFoundWhereItIs) {
    // The size puts the last byte beyond the first buffer's worth of data, so finding the change
    // in it takes more than one read.
    const Bytes big = Distinct(TFileStream::kBufferSize + 1000, 7);
    const std::string archive = Write(ArchiveOfStreams({
        {"same", LiteralChunks(ToBytes("same"))},
        {"changed", LiteralChunks(Distinct(300))},
        {"changed-late", LiteralChunks(big)},
        {"longer-file", LiteralChunks(ToBytes("abc"))},
        {"shorter-file", LiteralChunks(ToBytes("abcdef"))},
        {"emptied", LiteralChunks(ToBytes("abc"))},
        {"filled", {}},
        {"missing", LiteralChunks(ToBytes("m"))},
        {"a-folder", LiteralChunks(ToBytes("f"))},
        {"held", LiteralChunks(ToBytes("h"))},
        {"../outside", LiteralChunks(ToBytes("o"))},
        {"same", LiteralChunks(ToBytes("second"))},  // compared with "0_same", which is missing
    }));
    const std::string d = dir / "d";
    // A folder stands where a file is expected. It is to be reported as missing, and it does not
    // count among the files.
    fs::create_directories(JoinPath(d, "a-folder"));
    Bytes changed = Distinct(300);
    // Flipping bits with XOR is certain to change the byte, whatever Distinct put there. The
    // expected offset is therefore exactly 123, with the sizes still equal at 300.
    changed[123] ^= 0xFF;
    Bytes changedLate = big;
    changedLate.back() ^= 1;
    WriteFile(JoinPath(d, "same"), ToBytes("same"));
    WriteFile(JoinPath(d, "changed"), changed);
    WriteFile(JoinPath(d, "changed-late"), changedLate);
    WriteFile(JoinPath(d, "longer-file"), ToBytes("abcd"));
    WriteFile(JoinPath(d, "shorter-file"), ToBytes("abc"));
    WriteFile(JoinPath(d, "emptied"), {});
    WriteFile(JoinPath(d, "filled"), ToBytes("x"));
    WriteFile(JoinPath(d, "held"), ToBytes("h"));
    WriteFile(JoinPath(d, "extra"), ToBytes("e"));
    // This file has the same content as the member "../outside". If the name were followed out of
    // `d`, the two would compare equal instead of being not comparable.
    WriteFile(dir / "outside", ToBytes("o"));
    // The stream holds the file exclusively and has to live until Run is done; otherwise "held"
    // could be opened and would compare equal.
    const TFileStream holder(JoinPath(d, "held"), TFileMode::OpenRead);

    const TJFLVerifyResult r = Run(archive, d);
    // Findings for members come in table order, and the extra file follows them. Where one side is
    // a prefix of the other, the difference is at the length of the shorter: "abc" against "abcd"
    // gives 3, and an empty side gives 0.
    EXPECT_EQ(Reduced(r), (std::vector<Found>{
                              {K::kDiffers, 1, "changed", 123},
                              {K::kDiffers, 2, "changed-late", std::int64_t(big.size()) - 1},
                              {K::kDiffers, 3, "longer-file", 3},
                              {K::kDiffers, 4, "shorter-file", 3},
                              {K::kDiffers, 5, "emptied", 0},
                              {K::kDiffers, 6, "filled", 0},
                              {K::kMissing, 7, "missing", 0},
                              {K::kMissing, 8, "a-folder", 0},
                              {K::kUnreadable, 9, "held", 0},
                              {K::kNotComparable, 10, "../outside", 0},
                              {K::kMissing, 11, "0_same", 0},
                              {K::kExtra, -1, "extra", 0},
                          }));
    EXPECT_EQ(r.Entries, 12);
    EXPECT_EQ(r.Equal, 1);
    // The nine are the eight files in `d` named after members, "held" included, plus "extra". The
    // folder is not counted, and "outside" lies above the directory.
    EXPECT_EQ(r.Files, 9);
    // This must be an ASSERT, since the lines below index into the list.
    ASSERT_EQ(r.Findings.size(), 12u);
    EXPECT_EQ(r.Findings[0].Text,
              "entry 1 \"changed\": first difference at byte 123 (member 300 "
              "bytes, file \"" +
                  JoinPath(d, "changed") + "\" 300 bytes)");
    EXPECT_EQ(r.Findings[3].Text,
              "entry 4 \"shorter-file\": first difference at byte 3 (member 6 "
              "bytes, file \"" +
                  JoinPath(d, "shorter-file") + "\" 3 bytes)");
    EXPECT_EQ(r.Findings[8].Text,
              "entry 9 \"held\": Unable to open file \"" + JoinPath(d, "held") + "\"");
    EXPECT_EQ(r.Findings[9].Text,
              "entry 10 \"../outside\": not comparable, unsafe name (\"..\" "
              "component)");
    // When the two names differ, the text gives the stored name first and the unpacked one in
    // brackets, whereas the Name field has just the unpacked one.
    EXPECT_EQ(r.Findings[10].Text, "entry 11 \"same\" (unpacked as \"0_same\"): no file \"" +
                                       JoinPath(d, "0_same") + "\"");
    EXPECT_EQ(r.Findings[11].Text, "\"" + JoinPath(d, "extra") + "\" is not in the archive");
}

TEST_F(Verify, DataEndingEarlyIsDamageNotEquality) {
    // "cut" claims a 3-byte literal but the file ends after 2 of them; "far" starts past the end.
    const std::int32_t at = static_cast<std::int32_t>(DataStart(2));
    const std::string archive = Write(
        ArchiveBytes({{at, 3, "cut"}, {100000, 5, "far"}}, Concat({Bytes{0x03}, ToBytes("ab")})));
    const std::string d = dir / "d";
    fs::create_directories(d);
    WriteFile(JoinPath(d, "cut"), ToBytes("ab"));  // what unpacking wrote of it
    WriteFile(JoinPath(d, "far"), {});

    const TJFLVerifyResult r = Run(archive, d);
    // Both files hold exactly what could be decoded, yet neither member counts as equal: running
    // out of data takes precedence over matching content.
    EXPECT_EQ(Reduced(r),
              (std::vector<Found>{{K::kEndsEarly, 0, "cut", 0}, {K::kEndsEarly, 1, "far", 0}}));
    EXPECT_EQ(r.Findings[0].Text,
              "entry 0 \"cut\": its data runs past the end of the archive at position " +
                  std::to_string(at + 3));
    EXPECT_EQ(r.Equal, 0);
}

TEST_F(Verify, ADirectoryThatIsNotThereIsAnError) {
    const std::string archive = Write(ArchiveOfStreams({{"a", LiteralChunks(ToBytes("a"))}}));
    WriteFile(dir / "file", ToBytes("a"));
    // One path does not exist and the other is a regular file; both have to give the same error.
    for (const std::string& d : {dir / "none", dir / "file"})
        EXPECT_EQ(ErrorOf([&] { Run(archive, d); }), "\"" + d + "\" is not a directory");
    // The archive was opened before the directory was refused, so this shows that it is closed
    // again when verifying throws.
    EXPECT_EQ(JFLFileStream, nullptr);
}

}  // namespace
}  // namespace kelvorn_test
