// Finding members across the archives of a game folder: which files are its archives, the
// search for a run of bytes, and members searched as they stream through the decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ContentSearch.h"
#include "TestSupport.h"
#include "jfl/FolderSearch.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

namespace fs = std::filesystem;
using JFLFile::JoinPath;

// Builds the expected paths with the platform's own separator, so the same lists hold on Windows
// and elsewhere. The first part is taken as it stands, which keeps the result independent of how
// JoinPath treats an empty folder.
std::string Rel(std::initializer_list<std::string_view> parts) {
    std::string path;
    for (std::string_view p : parts) path = path.empty() ? std::string(p) : JoinPath(path, p);
    return path;
}

// Keeps each byte, zeros included, because the string is built from a range and not from a C
// string. Needles are passed as strings, while the test data is made as Bytes.
std::string Str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// ---- The archives of a folder ----

class ArchiveFolder : public ::testing::Test {
  protected:
    // The one byte written is no archive, so these tests hold FindJFLArchives to listing files by
    // their names, whatever they contain. The parent folders are made first because writing a file
    // needs them in place.
    void Put(const std::string& relative) {
        fs::create_directories(fs::path(dir / relative).parent_path());
        WriteFile(dir / relative, ToBytes("x"));
    }
    ScratchDir dir;
};

TEST_F(ArchiveFolder, EveryJflFileBelowInTheFoldersOrderAndNoLinkedFolder) {
    // The names cover the edges of the rule: the extension counts in any letter case,
    // "notes.jfl.txt" does not end in it, and "x.jfl" is a folder, which is not listed itself
    // although the archive inside it is.
    for (const char* f : {"a.jfl", "B.JFL", "readme.txt", "notes.jfl.txt", "x.jfl/y.jfl",
                          "sub/c.Jfl", "sub/deep/d.jfl", "sub/deep/e.jfl", "sub/f.txt"})
        Put(f);
    std::error_code ec;
    // Following this link would list the archives of "sub" a second time under "linked". The link
    // to a file made next is different: it counts as an archive and joins the expected names.
    fs::create_directory_symlink(dir / "sub", dir / "linked", ec);
    if (!ec) fs::create_symlink(dir / "a.jfl", dir / "filelink.jfl", ec);
    const bool links = !ec;  // Windows lets only administrators and developer mode make links

    const JFLFile::TJFLFolderArchives found = JFLFile::FindJFLArchives(dir.Str());
    std::vector<std::string> relative;
    for (const JFLFile::TJFLFolderArchive& a : found.Archives) {
        EXPECT_EQ(a.Path, JoinPath(dir.Str(), a.Relative));
        relative.push_back(a.Relative);
    }
    std::vector<std::string> expected = {"a.jfl",
                                         "B.JFL",
                                         Rel({"x.jfl", "y.jfl"}),
                                         Rel({"sub", "c.Jfl"}),
                                         Rel({"sub", "deep", "d.jfl"}),
                                         Rel({"sub", "deep", "e.jfl"})};
    if (links) expected.push_back("filelink.jfl");
    // The sorted copy serves the comparison of names; `relative` itself keeps the order in which
    // the archives were found, which the check for togetherness below needs.
    std::vector<std::string> sorted = relative;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_TRUE(found.Unlisted.empty());
    // A folder's archives come where the folder does: together, whatever else its parent holds.
    const auto together = [&](const std::string& folder) {
        std::vector<std::size_t> at;
        // The empty second part makes JoinPath end the prefix in a separator, so "sub" cannot
        // match a neighbour whose name merely begins with those letters. Finding the prefix at 0
        // means the path starts with it.
        for (std::size_t i = 0; i < relative.size(); ++i)
            if (relative[i].rfind(JoinPath(folder, ""), 0) == 0) at.push_back(i);
        // Indexes without a gap span exactly as many places as there are of them: 2, 3, 4 give 4 -
        // 2 + 1 = 3, while 2 and 4 give 3 for two entries. The check for an empty list comes first
        // because front and back need an element.
        return !at.empty() && at.back() - at.front() + 1 == at.size();
    };
    EXPECT_TRUE(together("sub"));
    EXPECT_TRUE(together(Rel({"sub", "deep"})));
}

TEST_F(ArchiveFolder, AFolderGivenWithItsSeparatorAndFoldersThatAreNone) {
    Put(Rel({"sub", "a.jfl"}));
    // The folder is given with a separator at its end, which must not turn up doubled in the paths
    // found.
    const auto found = JFLFile::FindJFLArchives(JoinPath(dir.Str(), ""));
    ASSERT_EQ(found.Archives.size(), 1u);
    EXPECT_EQ(found.Archives[0].Path, JoinPath(dir.Str(), Rel({"sub", "a.jfl"})));

    EXPECT_EQ(ErrorOf([&] { JFLFile::FindJFLArchives(dir / "none"); }),
              "\"" + (dir / "none") + "\" does not exist");
    EXPECT_EQ(ErrorOf([&] {
                  JFLFile::FindJFLArchives(dir / Rel({"sub", "a.jfl"}));
              }),
              "\"" + (dir / Rel({"sub", "a.jfl"})) + "\" is not a folder");
}

#ifndef _WIN32
TEST_F(ArchiveFolder, AFolderBelowThatCannotBeListedIsNamedAndTheRestIsTaken) {
    Put("a.jfl");
    Put(Rel({"locked", "b.jfl"}));
    fs::permissions(dir / "locked", fs::perms::none);
    const bool listable = JFLFile::CanListDirectory(dir / "locked");  // root lists anything
    const auto found = JFLFile::FindJFLArchives(dir.Str());
    // Access is given back before the skip and the assertions, since each of those can leave the
    // test and the folder would then stay locked.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    if (listable) GTEST_SKIP() << "this user lists any folder";
    ASSERT_EQ(found.Archives.size(), 1u);
    EXPECT_EQ(found.Archives[0].Relative, "a.jfl");
    // A folder that cannot be listed does not end the search with an exception: it is reported by
    // its relative name, and the archive beside it is still found.
    ASSERT_EQ(found.Unlisted.size(), 1u);
    EXPECT_EQ(found.Unlisted[0].Archive, "locked");
    EXPECT_EQ(found.Unlisted[0].Error,
              "\"" + (dir / "locked") + "\" cannot be listed (Permission denied)");
}
#endif

// ---- The search for a run of bytes ----

TEST(ByteSearch, FindsTheFirstPlaceOfTheWholeNeedle) {
    // With "\0\0\x01" added, the zeros fill places 0 to 301 and the 1 stands at 302, so the needle
    // "\0\x01" is first found at 301. The explicit lengths in that case keep the strings from
    // ending at their first zero.
    const std::string zeros(300, '\0');
    // 400 letters in which no two b's touch. Adding "abb" puts an "a" at 400 and b's at 401 and
    // 402, so "bb" is found at 401; without the addition it is absent.
    std::string ab;
    for (int i = 0; i < 200; ++i) ab += "ab";
    const struct {
        const char* Label;
        std::string Haystack, Needle;
        std::size_t At;
    } cases[] = {
        {"at the start", "needle and more", "needle", 0},
        {"at the very end", "more and needle", "needle", 9},
        {"the first of two", "xx ab yy ab", "ab", 3},
        {"absent", "nothing here", "needle", JFLFile::TJFLByteSearch::kNotFound},
        {"cut off by the end", "more and need", "needle", JFLFile::TJFLByteSearch::kNotFound},
        {"one byte", "abc", "c", 2},
        {"a prefix that repeats", "aaaaab", "aab", 3},
        {"the rare byte's place passed by a near miss", "xQyyQz QzQ", "QzQ", 7},
        // Every other byte is the needle's rarest: the scan gives way to skipping.
        {"the rarest byte everywhere", ab + "abb", "bb", 401},
        {"the rarest byte everywhere, absent", ab, "bb", JFLFile::TJFLByteSearch::kNotFound},
        {"zeros", zeros + std::string("\0\0\x01", 3), std::string("\0\x01", 2), 301},
        {"needle longer than the buffer", "ab", "abc", JFLFile::TJFLByteSearch::kNotFound},
        {"bytes above ASCII", "\xCC\xE8\xF0 \xCC\xE8\xF0", "\xE8\xF0", 1},
    };
    for (const auto& c : cases) {
        const JFLFile::TJFLByteSearch search(c.Needle);
        EXPECT_EQ(search.Find(reinterpret_cast<const std::uint8_t*>(c.Haystack.data()),
                              c.Haystack.size()),
                  c.At)
            << c.Label;
    }
}

TEST(ByteSearch, AgreesWithAPlainSearchOverFewLetters) {
    // Few letters make near misses everywhere: every way of giving up on a place is taken.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        // The literal holds a, b, the written zero and its closing zero; the remainder by 3 picks
        // among the first three, so the three letters are equally weighted.
        const char letters[] = "ab\0";
        // Lengths run from 0 to 399, so an empty buffer is tried as well and has to give
        // kNotFound.
        std::string hay(static_cast<std::size_t>(random() % 400), ' ');
        for (char& c : hay) c = letters[random() % 3];
        // One to six letters. An empty needle is kept out, because std::search would report it at
        // place 0, which is no statement about TJFLByteSearch.
        std::string needle(1 + random() % 6, ' ');
        for (char& c : needle) c = letters[random() % 3];
        // std::search returns the first match, or the end when there is none; the end is turned
        // into kNotFound so that both searches speak of absence alike.
        const auto at = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
        const std::size_t expected = at == hay.end() ? JFLFile::TJFLByteSearch::kNotFound
                                                     : static_cast<std::size_t>(at - hay.begin());
        ASSERT_EQ(JFLFile::TJFLByteSearch(needle).Find(
                      reinterpret_cast<const std::uint8_t*>(hay.data()), hay.size()),
                  expected)
            << "round " << round;
    }
}

// ---- Members searched as they stream through the decoder ----

class MemberScan : public ::testing::Test {
  protected:
    // Writes the archive to disk, opens it and runs ScanJFLMember on the entry at index `entry` of
    // its table, as a search over a folder meets a member. An empty needle is passed on as a null
    // search, which asks for the length alone and leaves FirstHit at -1.
    JFLFile::TJFLMemberScan Scan(const Bytes& archiveBytes, std::int32_t entry,
                                 const std::string& needle) {
        const std::string path = dir / "m.jfl";
        WriteFile(path, archiveBytes);
        JFLFile::TJFLArchive archive;
        archive.OpenForReading(path);
        const JFLFile::TJFLByteSearch search(needle);
        std::vector<std::uint8_t> work;
        const auto scan = JFLFile::ScanJFLMember(archive.Stream(),
                                                 archive.Entries()[static_cast<std::size_t>(entry)],
                                                 needle.empty() ? nullptr : &search, work);
        // The cases of one test share the path "m.jfl", so the archive is closed before the next
        // call writes that file again.
        archive.Close();
        return scan;
    }
    ScratchDir dir;
};

TEST_F(MemberScan, FindsTheNeedleWhereverTheDecoderOrTheBlocksCutTheContent) {
    constexpr std::size_t kBlock = JFLFile::kContentBlock;
    const Bytes needle = ToBytes("NEEDLE");
    // Makes `total` dots with the needle copied in at `at`. The needle's six bytes must fit: at 2
    // * kBlock + 94 of 2 * kBlock + 100 it ends exactly with the content.
    const auto with = [&](std::size_t at, std::size_t total) {
        Bytes content = Repeat('.', total);
        std::copy(needle.begin(), needle.end(), content.begin() + static_cast<std::ptrdiff_t>(at));
        return content;
    };
    // Bytes of a needle longer than a block, with the needle in the middle of more of them.
    const Bytes longNeedle = Distinct(kBlock + 5000, 3);
    // No single block can hold this needle, so a match has to be put together across blocks. The
    // 900 bytes in front of it give the expected hit.
    const Bytes aroundLong = Concat({Distinct(900, 4), longNeedle, Distinct(900, 5)});
    // Hits count decoded bytes, not stored ones. "ab", fifty Z's and "c" decode to 53 bytes with
    // "bZZZ" at 1; fifty Z's and "c" make 51 with "Zc" at 49. At kBlock - 3, "NEE" closes one
    // block and "DLE" opens the next. "NEEDLF" differs from the content's word in its last letter
    // alone.
    const struct {
        const char* Label;
        Bytes Stream;  // the member's chunks
        std::string Needle;
        std::int64_t Length, Hit;
    } cases[] = {
        {"at the start", LiteralChunks(with(0, 300)), "NEEDLE", 300, 0},
        {"across two chunks", LiteralChunks(with(124, 300)), "NEEDLE", 300, 124},
        {"across two blocks", LiteralChunks(with(kBlock - 3, kBlock + 200)), "NEEDLE",
         static_cast<std::int64_t>(kBlock + 200), static_cast<std::int64_t>(kBlock - 3)},
        {"at the end of the last block", LiteralChunks(with(2 * kBlock + 94, 2 * kBlock + 100)),
         "NEEDLE", static_cast<std::int64_t>(2 * kBlock + 100),
         static_cast<std::int64_t>(2 * kBlock + 94)},
        {"the first of two, a block apart",
         LiteralChunks(Concat({with(10, kBlock), with(10, 100)})), "NEEDLE",
         static_cast<std::int64_t>(kBlock + 100), 10},
        // "ab", 50 times "Z" as a run chunk, "c": the needle starts in a literal, ends in the run.
        {"into a run", Concat({{0x02, 'a', 'b'}, {JFLFile::RunControlByte(50), 'Z'}, {0x01, 'c'}}),
         "bZZZ", 53, 1},
        {"after a run", Concat({{JFLFile::RunControlByte(50), 'Z'}, {0x01, 'c'}}), "Zc", 51, 49},
        {"absent", LiteralChunks(with(0, 300)), "NEEDLF", 300, -1},
        {"an empty member", {}, "NEEDLE", 0, -1},
        {"a needle longer than a block", LiteralChunks(aroundLong), Str(longNeedle),
         static_cast<std::int64_t>(aroundLong.size()), 900},
        {"no needle: the length only", LiteralChunks(with(5, 300)), "", 300, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const auto scan = Scan(ArchiveOfStreams({{"m", c.Stream}}), 0, c.Needle);
        EXPECT_EQ(scan.Length, c.Length);
        EXPECT_EQ(scan.FirstHit, c.Hit);
        // Holds for the empty member too: having no data is not the same as data that stops short.
        EXPECT_FALSE(scan.EndedEarly);
    }
}

TEST_F(MemberScan, DataThatEndsEarlyIsSearchedAsFarAsItGoes) {
    const Bytes stream = LiteralChunks(ToBytes("..NEEDLE.."));
    // An entry's size field holds the stored length less one, so adding 49 to the stream's length
    // claims 50 bytes more than there are.
    const auto d = static_cast<std::int32_t>(JFLFile::DataStart(1));
    // The entry claims 50 bytes more than the file holds.
    const auto scan =
        Scan(ArchiveBytes({{d, static_cast<std::int32_t>(stream.size()) + 49, "m"}}, stream), 0,
             "NEEDLE");
    EXPECT_EQ(scan.FirstHit, 2);
    // The length is that of the ten bytes really decoded, not what the entry promised, and the hit
    // among them still counts.
    EXPECT_EQ(scan.Length, 10);
    EXPECT_TRUE(scan.EndedEarly);
}

// ---- The search over a folder ----

TEST_F(ArchiveFolder, MembersComeInTableOrderAndUnreadableArchivesAreNamed) {
    // good.jfl's table lists its members in the reverse order of their data.
    const Bytes first = LiteralChunks(ToBytes("first holds the word")),
                second = LiteralChunks(ToBytes("the word is in the second too")),
                third = LiteralChunks(ToBytes("nothing"));
    // The data lies as third, second, first, so "one.txt" starts after the other two streams and
    // "three.dat" at the very start of the data. Results in order of the data would come out as
    // three, two, one.
    const auto d = static_cast<std::int32_t>(JFLFile::DataStart(3));
    const auto at = [&](std::size_t skip) { return d + static_cast<std::int32_t>(skip); };
    const auto size = [](const Bytes& b) { return static_cast<std::int32_t>(b.size()) - 1; };
    WriteFile(dir / "good.jfl",
              ArchiveBytes({{at(third.size() + second.size()), size(first), "one.txt"},
                            {at(third.size()), size(second), "two.txt"},
                            {d, size(third), "three.dat"}},
                           Concat({third, second, first})));
    // Two bytes are too few for an archive; the search must name this file and go on to the
    // others.
    WriteFile(dir / "short.jfl", ToBytes("ab"));
    WriteFile(dir / "other.jfl", ArchiveOfStreams({{"word.txt", LiteralChunks(ToBytes("word"))}}));

    struct TRow {
        std::string Archive, Name;
        std::int32_t Index;
        std::int64_t Length, Hit;
        bool operator==(const TRow&) const = default;
    };
    // Runs one query over the whole folder and flattens what the sinks receive into rows. The
    // Archive sink gets an archive's members together in one call, so their order within a row
    // list is the order of delivery.
    const auto run = [&](const JFLFile::TJFLFolderQuery& query) {
        std::vector<TRow> rows;
        std::vector<std::string> unreadable;
        JFLFile::TJFLFolderSearchSinks sinks;
        sinks.Archive = [&](const JFLFile::TJFLFolderArchive& a,
                            std::vector<JFLFile::TJFLFoundMember>&& found) {
            for (const auto& m : found)
                rows.push_back({a.Relative, m.Name, m.Index, m.Length, m.FirstHit});
        };
        sinks.Unreadable = [&](const JFLFile::TJFLUnreadable& u) {
            unreadable.push_back(u.Archive + ": " + u.Error);
        };
        JFLFile::FindInJFLFolder(dir.Str(), query, {}, sinks);
        // Checked for each query: the unreadable archive is reported even when the query looks at
        // names alone.
        EXPECT_EQ(unreadable, (std::vector<std::string>{"short.jfl: \"" + (dir / "short.jfl") +
                                                        "\" is not a JFL archive (2 bytes)"}));
        // Archives come in the folder's order; the test knows only what each holds.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const TRow& a, const TRow& b) { return a.Archive < b.Archive; });
        // The sort compares archive names alone and is stable, so the members of one archive are
        // still in the order the search gave them, and the comparison with the expected rows tests
        // table order.
        return rows;
    };
    // Name patterns are alternatives, and an empty list admits any name; a content needle must
    // hold as well. "t*.txt" or "*.dat" with "word" admits two.txt and three.dat by name, but
    // three.dat holds "nothing" and drops out. Without a needle the hit is -1, and the decoded
    // length is still given.
    const struct {
        const char* Label;
        JFLFile::TJFLFolderQuery Query;
        std::vector<TRow> Rows;
    } cases[] = {
        {"every member",
         {},
         {{"good.jfl", "one.txt", 0, 20, -1},
          {"good.jfl", "two.txt", 1, 29, -1},
          {"good.jfl", "three.dat", 2, 7, -1},
          {"other.jfl", "word.txt", 0, 4, -1}}},
        {"by content",
         {{}, "word"},
         {{"good.jfl", "one.txt", 0, 20, 16},
          {"good.jfl", "two.txt", 1, 29, 4},
          {"other.jfl", "word.txt", 0, 4, 0}}},
        {"by name and content", {{"t*.txt", "*.dat"}, "word"}, {{"good.jfl", "two.txt", 1, 29, 4}}},
        {"by name",
         {{"*.dat", "w*"}, std::nullopt},
         {{"good.jfl", "three.dat", 2, 7, -1}, {"other.jfl", "word.txt", 0, 4, -1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.Query), c.Rows) << c.Label;
}

}  // namespace
}  // namespace kelvorn_test
