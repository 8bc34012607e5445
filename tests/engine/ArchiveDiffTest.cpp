// Comparing two archives: each kind of difference over a pair of small archives, members
// paired by name, and the fewest members named as moved.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "jfl/ArchiveDiff.h"
#include "jfl/NameEncoding.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
using K = TJFLDiffFinding;
using Members = std::vector<std::pair<std::string, Bytes>>;

// Writes two small archives, compares them and checks the findings, their order, their wording and
// the two totals. Members are paired by name, then each pair is compared by decoded content, by
// stored bytes and by its place among the other pairs, so one member can yield more than one
// finding. Findings follow the entries of A, and members found only in B come last. Most cases are
// rows of one table, while the tests behind it cover the texts, the name encoding and archives
// that cannot be opened.
class ArchiveDiff : public EngineTest {
  protected:
    // Both files keep fixed names and are overwritten by each call, so a test can run many pairs
    // in one folder. This relies on the comparison having closed the previous pair.
    TJFLDiffResult Diff(const Bytes& a, const Bytes& b) {
        WriteFile(dir / "a.jfl", a);
        WriteFile(dir / "b.jfl", b);
        return DiffJFLArchives(dir / "a.jfl", dir / "b.jfl", BoundJFLNames());
    }
};

// A finding reduced to what the table compares.
struct Found {
    K::TKind Kind;
    // The entry's index in each archive, with -1 on the side that lacks the member.
    std::int32_t EntryA, EntryB;
    std::string Name;
    // For kDiffers, the first differing byte counted in the decoded content. The other kinds are
    // expected to leave it 0.
    std::int64_t At;
    // Whole vectors are compared with this, so the order of the findings is tested as well as
    // their content.
    bool operator==(const Found&) const = default;
};
// GoogleTest finds this by its name and argument type and uses it when a comparison fails. Without
// it a mismatch would be shown as raw bytes.
void PrintTo(const Found& f, std::ostream* os) {
    *os << "{kind " << f.Kind << ", A " << f.EntryA << ", B " << f.EntryB << ", \"" << f.Name
        << "\", at " << f.At << "}";
}

Bytes Plain(std::string_view content) {
    return LiteralChunks(ToBytes(content));
}

TEST_F(ArchiveDiff, EachKindOfDifferenceIsFoundWhereItIs) {
    // The content spans four buffers, and the changed byte lies in the third at offset 7. The
    // expected position is right only if the comparison carries its count across buffer
    // boundaries.
    const Bytes big = Distinct(3 * TFileStream::kBufferSize + 100, 3);
    Bytes bigChanged = big;
    bigChanged[2 * TFileStream::kBufferSize + 7] ^= 1;
    const Members abc = {{"a", Plain("one")}, {"b", Plain("two")}, {"c", Plain("three")}};
    // 130 "x" as one run chunk, and as literal chunks of 127 and 3.
    const Bytes run = {0xFF, 'x'};
    // Both forms decode to the same 130 bytes, but the run takes 2 stored bytes and the literal
    // form 130 plus 2 lead bytes, 132 in all.
    const Bytes literal = LiteralChunks(Repeat('x', 130));
    // "cut" claims three bytes of which the file holds two.
    const auto cut = [](std::int32_t count, std::string_view lead) {
        const auto at = static_cast<std::int32_t>(DataStart(count));
        return ArchiveBytes({{at, 3, "cut"}}, Concat({Bytes{0x03}, ToBytes(lead)}));
    };
    // The moved members are those outside a longest run of pairs that keeps its order. For a, b, c
    // against b, c, a the pair b, c stays and only a is named. For p, a, b, c, q against p, c, b,
    // a, q just one of the middle three can stay with p and q. The expected choice is c, so a and
    // b are named.
    const struct {
        const char* label;
        Bytes a, b;
        std::vector<Found> found;
        // inBoth counts the pairs, and same counts those whose decoded content is equal. A moved
        // or differently stored member still counts as same, so only kDiffers sets the two apart.
        std::int32_t inBoth, same;
    } cases[] = {
        {"the same", ArchiveOfStreams(abc), ArchiveOfStreams(abc), {}, 3, 3},
        {"no members", ArchiveOfStreams({}), ArchiveOfStreams({}), {}, 0, 0},
        {"empty members alike",
         ArchiveOfStreams({{"e", {}}}),
         ArchiveOfStreams({{"e", {}}}),
         {},
         1,
         1},
        {"only in A",
         ArchiveOfStreams(abc),
         ArchiveOfStreams({abc[0], abc[2]}),
         {{K::kOnlyInA, 1, -1, "b", 0}},
         2,
         2},
        {"only in B",
         ArchiveOfStreams({abc[0]}),
         ArchiveOfStreams({{"new", Plain("n")}, abc[0]}),
         {{K::kOnlyInB, -1, 0, "new", 0}},
         1,
         1},
        {"names compare byte for byte",
         ArchiveOfStreams({{"A.TXT", Plain("x")}}),
         ArchiveOfStreams({{"a.txt", Plain("x")}}),
         {{K::kOnlyInA, 0, -1, "A.TXT", 0}, {K::kOnlyInB, -1, 0, "a.txt", 0}},
         0,
         0},
        {"other content",
         ArchiveOfStreams({{"a", Plain("abcdef")}}),
         ArchiveOfStreams({{"a", Plain("abcXef")}}),
         {{K::kDiffers, 0, 0, "a", 3}},
         1,
         0},
        {"a difference deep in a big member",
         ArchiveOfStreams({{"big", LiteralChunks(big)}}),
         ArchiveOfStreams({{"big", LiteralChunks(bigChanged)}}),
         {{K::kDiffers, 0, 0, "big", 2 * std::int64_t(TFileStream::kBufferSize) + 7}},
         1,
         0},
        {"B longer",
         ArchiveOfStreams({{"a", Plain("abc")}}),
         ArchiveOfStreams({{"a", Plain("abcd")}}),
         {{K::kDiffers, 0, 0, "a", 3}},
         1,
         0},
        {"B emptied",
         ArchiveOfStreams({{"a", Plain("abc")}}),
         ArchiveOfStreams({{"a", {}}}),
         {{K::kDiffers, 0, 0, "a", 0}},
         1,
         0},
        {"the same content in other chunks",
         ArchiveOfStreams({{"r", run}}),
         ArchiveOfStreams({{"r", literal}}),
         {{K::kStoredDifferently, 0, 0, "r", 0}},
         1,
         1},
        {"one moved to the end",
         ArchiveOfStreams(abc),
         ArchiveOfStreams({abc[1], abc[2], abc[0]}),
         {{K::kMoved, 0, 2, "a", 0}},
         3,
         3},
        {"two swapped among others",
         ArchiveOfStreams({{"p", {}}, abc[0], abc[1], abc[2], {"q", {}}}),
         ArchiveOfStreams({{"p", {}}, abc[2], abc[1], abc[0], {"q", {}}}),
         {{K::kMoved, 1, 3, "a", 0}, {K::kMoved, 2, 2, "b", 0}},
         5,
         5},
        {"an insertion moves nothing",
         ArchiveOfStreams(abc),
         ArchiveOfStreams({abc[0], {"new", {}}, abc[1], abc[2]}),
         {{K::kOnlyInB, -1, 1, "new", 0}},
         3,
         3},
        {"a repeated name pairs in order",
         ArchiveOfStreams({{"x", Plain("1")}, {"x", Plain("2")}}),
         ArchiveOfStreams({{"x", Plain("1")}}),
         {{K::kOnlyInA, 1, -1, "x", 0}},
         1,
         1},
        {"changed and moved",
         ArchiveOfStreams({abc[0], abc[1]}),
         ArchiveOfStreams({abc[1], {"a", Plain("uno")}}),
         {{K::kDiffers, 0, 1, "a", 0}, {K::kMoved, 0, 1, "a", 0}},
         2,
         1},
        {"data that ends early alike in both", cut(1, "ab"), cut(1, "ab"), {}, 1, 1},
        {"ending early against whole data",
         ArchiveOfStreams({{"cut", Plain("abc")}}),
         cut(1, "ab"),
         {{K::kDiffers, 0, 0, "cut", 2}},
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TJFLDiffResult r = Diff(c.a, c.b);
        std::vector<Found> found;
        // The text is left out here, since the next test checks the wording.
        for (const K& f : r.Findings) found.push_back({f.Kind, f.EntryA, f.EntryB, f.Name, f.At});
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(r.InBoth, c.inBoth);
        EXPECT_EQ(r.Same, c.same);
    }
}

TEST_F(ArchiveDiff, EachFindingNamesTheMemberAndWhatDiffers) {
    // B: "runs" as two run chunks (130 and 70 zeros), "text" cut short by the end of the file
    // after "abX", and a new empty member.
    const auto d = static_cast<std::int32_t>(DataStart(3));
    // The size column is one less than the stored bytes: "runs" takes 4 bytes at d and has 3, so
    // "text" starts at d + 4, and the empty member has -1. A run's length is its lead byte less
    // 125, so 0xFF gives 130 and 0xC3 gives 70.
    const Bytes b = ArchiveBytes({{d, 3, "runs"}, {d + 4, 3, "text"}, {d + 4, -1, "new"}},
                                 Bytes{0xFF, 0, 0xC3, 0, 0x06, 'a', 'b', 'X'});
    const TJFLDiffResult r = Diff(
        ArchiveOfStreams(
            {{"gone", {}}, {"text", Plain("abcdef")}, {"runs", Plain(std::string(200, '\0'))}}),
        b);
    std::vector<std::string> texts;
    for (const K& f : r.Findings) texts.push_back(f.Text);
    // "text" is named twice, first for its content and then as moved, although it is entry 1 on
    // both sides. What counts is the order among the pairs: A has "text" before "runs" and B has
    // them the other way round. The 202 bytes of "runs" in A are 200 literal bytes and two lead
    // bytes.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "entry 0 \"gone\"",
                         "\"text\" (A entry 1, B entry 1): first difference at byte 2 (A 6 bytes, "
                         "B 3 bytes); its data in B ends early",
                         "\"text\" (A entry 1, B entry 1)",
                         "\"runs\" (A entry 2, B entry 0): the same 200 bytes, stored in other "
                         "chunks (A 202 bytes, B 4 bytes)",
                         "entry 2 \"new\"",
                     }));
    EXPECT_EQ(r.EntriesA, 3);
    EXPECT_EQ(r.EntriesB, 3);
}

TEST_F(ArchiveDiff, NamesShowInTheChosenEncoding) {
    // The object is not passed on. Diff picks the encoding up through BoundJFLNames, so it has to
    // be constructed before the call.
    const TJFLNameEncoding names("CP1251");
    const TJFLDiffResult r =
        Diff(ArchiveOfStreams({{"\xCF\xF0\xE8\xE2\xE5\xF2", {}}}), ArchiveOfStreams({}));
    ASSERT_EQ(r.Findings.size(), 1u);
    // A char8_t string does not convert to std::string, so its bytes are copied over for the
    // comparison. The six CP1251 bytes of the name become twelve in UTF-8.
    const std::u8string text = u8"entry 0 \"Привет\"";
    EXPECT_EQ(r.Findings[0].Text, std::string(text.begin(), text.end()));
}

TEST_F(ArchiveDiff, AnArchiveThatCannotBeReadIsAnError) {
    WriteFile(dir / "a.jfl", ArchiveOfStreams({}));
    // The explicit length 4 keeps the NULs of the count, which a bare literal would lose. The file
    // claims five entries and ends right there.
    WriteFile(dir / "b.jfl", ToBytes(std::string("\x05\0\0\0", 4)));
    // The first archive is sound in both calls, so the error has to name the second one.
    EXPECT_EQ(ErrorOf([&] { DiffJFLArchives(dir / "a.jfl", dir / "none.jfl"); }),
              "Unable to open file \"" + (dir / "none.jfl") + "\"");
    EXPECT_EQ(ErrorOf([&] { DiffJFLArchives(dir / "a.jfl", dir / "b.jfl"); }),
              "Damaged archive \"" + (dir / "b.jfl") +
                  "\": its table of 5 entries does not fit in its 4 bytes");
    // Both are closed again: nothing keeps the next command out.
    for (const char* name : {"a.jfl", "b.jfl"})
        EXPECT_NO_THROW(TFileStream(dir / name, TFileMode::OpenRead));
}

}  // namespace
}  // namespace kelvorn_test
