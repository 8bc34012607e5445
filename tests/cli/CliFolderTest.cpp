// kelvorn-cli find and duplicates over a generated game folder: archives in two levels of
// folders, names repeated with the same and with other bytes, names in CP1251 in one archive,
// and (where a test asks for them) a damaged archive and a .jfl file that is no archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "CliRun.h"
#include "CommandLine.h"
#include "TestSupport.h"
#include "jfl/FileServices.h"
#include "jfl/Paths.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvorn_test {
namespace {

namespace fs = std::filesystem;
using JFLFile::JoinPath;
using Json = nlohmann::json;

// In C++20 a u8 literal has char8_t elements and does not convert to std::string, so its bytes are
// copied over unchanged.
std::string Utf8(std::u8string_view s) {
    return std::string(s.begin(), s.end());
}

// Joins with the program's own JoinPath, so expected paths carry the same separators as printed
// ones. The first part is taken as it is, which keeps the result relative.
std::string Rel(std::initializer_list<std::string_view> parts) {
    std::string path;
    for (std::string_view p : parts) path = path.empty() ? std::string(p) : JoinPath(path, p);
    return path;
}

// Run chunks of `value`, n bytes in all.
Bytes RunChunks(std::uint8_t value, std::size_t n) {
    // A run chunk is two bytes, the control byte and the value. The loop step subtracts the same
    // amount that the body has just encoded, so the last chunk takes the remainder, and n = 0
    // gives no chunks.
    Bytes out;
    for (; n > 0; n -= std::min<std::size_t>(n, JFLFile::kMaxChunkOutput)) {
        out.push_back(JFLFile::RunControlByte(
            static_cast<int>(std::min<std::size_t>(n, JFLFile::kMaxChunkOutput))));
        out.push_back(value);
    }
    return out;
}

// These bytes are not valid UTF-8 (CF must be followed by a continuation byte, and F0 is none), so
// how the name is shown depends on the platform and on --names.
const std::string kCyrillicName = "\xCF\xF0\xE8\xE2\xE5\xF2.txt";  // "Привет.txt" in CP1251
// In both members that hold it, the byte after this sequence is not DE, which is why a search for
// DEADBEEFDE must find nothing.
const Bytes kDeadBeef = {0xDE, 0xAD, 0xBE, 0xEF};

// The bytes of a bitmap with DE AD BE EF across its first two chunks (at 125), and of a level
// with them at 5 and again at 500.
Bytes Logo() {
    // 2 + 123 bytes put the sequence at 125, and 4 + 40 more make the 169 bytes that the tests
    // expect as the length.
    Bytes b = Concat({ToBytes("BM"), Repeat('.', 123), kDeadBeef, Repeat('.', 40)});
    return b;
}
Bytes Level() {
    // 5 + 4 + 491 = 500 places the second copy, and the total is 514. Searches must report 5, the
    // first of the two.
    return Concat({Repeat(0, 5), kDeadBeef, Repeat(1, 491), kDeadBeef, Repeat(2, 10)});
}

// The searched folder and the command's working folder are separate scratch folders, so paths
// reported relative to the game cannot come from the working folder by chance. MakeGame lays out
// five archives with ten members in all, and several tests rely on these totals. MakeUnreadable
// adds two more files and is called by the one test that expects failures.
class CliFolder : public ::testing::Test {
  protected:
    // The game under dir/game; a link to a folder that must not be followed, where links can
    // be made.
    void MakeGame() {
        Put("sprites.jfl",
            ArchiveOfStreams({{"intro.bmp", LiteralChunks(Repeat('Q', 300))},
                              {"logo.bmp", LiteralChunks(Logo())},
                              {"hello.txt", LiteralChunks(ToBytes("hello world, hello"))}}));
        // The upper-case extension checks that archives are recognized whatever the case of .jfl.
        // Its dlg.txt is 11 bytes long, as is the one in fix1.jfl, so equal lengths with different
        // bytes occur too.
        Put(Rel({"data", "Texts.JFL"}),
            ArchiveOfStreams({{"dlg.txt", LiteralChunks(ToBytes("first words"))},
                              {"hello.txt", LiteralChunks(ToBytes("say hello"))},
                              {"world.txt", LiteralChunks(ToBytes(Utf8(u8"Мир, hello")))}}));
        Put(Rel({"data", "levels", "maps.jfl"}),
            ArchiveOfStreams({{"map1.ifc", LiteralChunks(Level())}}));
        // The same 300 bytes as the sprites' intro.bmp, stored as runs; other words.
        Put(Rel({"patches", "fix1.jfl"}),
            ArchiveOfStreams({{"intro.bmp", RunChunks('Q', 300)},
                              {"dlg.txt", LiteralChunks(ToBytes("other words"))}}));
        // "Мир" in CP1251.
        Put(Rel({"patches", "cyr.jfl"}),
            ArchiveOfStreams({{kCyrillicName, LiteralChunks(ToBytes("\xCC\xE8\xF0"))}}));
        // If the link were followed, the archives under patches would be met twice, and the
        // expected totals of 5 archives in the game and 2 under data would no longer hold. A
        // failure to create the link is ignored, since the expectations are the same without it.
        std::error_code ec;
        fs::create_directory_symlink(game / "patches", game / Rel({"data", "linked"}), ec);
    }
    // A table of one entry cut off after 100 bytes, and text: "just" is a count of 1953723754.
    void MakeUnreadable() {
        Bytes broken = ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("abc"))}});
        // The count of one entry survives the cut, but the table it announces needs more than the
        // 100 bytes left.
        broken.resize(100);
        Put("broken.jfl", broken);
        // The first four bytes, 6A 75 73 74, read as a little-endian count are 0x7473756A, which
        // is 1953723754.
        Put(Rel({"data", "notes.jfl"}), ToBytes("just notes"));
    }
    // Parent folders are created first, and existing ones are left alone, so archives can be put
    // in any order.
    void Put(const std::string& relative, const Bytes& bytes) {
        fs::create_directories(fs::path(game / relative).parent_path());
        WriteFile(game / relative, bytes);
    }
    CliResult Run(const std::vector<std::string>& args) { return RunCli(args, dir.Str()); }

    ScratchDir dir;
    ScratchDir game;
};

// A match as find --json gives it, the archive's path relative to the folder.
struct Match {
    std::string Archive;
    int Index;
    std::string Name, Hex;
    std::int64_t Length;
    // No real offset is negative, so -1 cannot be mistaken for a hit.
    std::int64_t Hit;  // -1: null
    // Archive and index identify a member, so they are enough for sorting. Equality compares every
    // field, so a wrong name, length or hit still fails once the lists are sorted.
    bool operator<(const Match& o) const {
        return std::tie(Archive, Index) < std::tie(o.Archive, o.Index);
    }
    bool operator==(const Match&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Match.
// Without it a failure would print raw bytes.
void PrintTo(const Match& m, std::ostream* os) {
    *os << m.Archive << " #" << m.Index << " " << m.Name << " " << m.Hex << " " << m.Length << " "
        << m.Hit;
}

// The matches of a find --json document, sorted: the folder's order is the file system's.
// Within each archive they must come in table order.
std::vector<Match> Matches(const Json& doc) {
    // at() throws when a key is missing, so a change in the document's layout fails the test
    // instead of passing as an empty value.
    std::vector<Match> all;
    for (const Json& m : doc.at("matches")) {
        all.push_back({m.at("archive"), m.at("index"), m.at("name"), m.at("name_hex"),
                       m.at("length"),
                       m.at("first_hit").is_null() ? -1 : m.at("first_hit").get<std::int64_t>()});
        // The check has to run before the sort below, which would hide a wrong order. It compares
        // neighbours from the same archive, and being strict it also catches a member reported
        // twice.
        if (all.size() > 1 && all[all.size() - 2].Archive == all.back().Archive) {
            EXPECT_LT(all[all.size() - 2].Index, all.back().Index) << "table order";
        }
    }
    std::sort(all.begin(), all.end());
    return all;
}

TEST_F(CliFolder, FindGivesEveryMemberMatchingByNameAndByContent) {
    MakeGame();
    const std::string sprites = "sprites.jfl", texts = Rel({"data", "Texts.JFL"}),
                      maps = Rel({"data", "levels", "maps.jfl"}),
                      fix = Rel({"patches", "fix1.jfl"}), cyr = Rel({"patches", "cyr.jfl"});
    // The hex strings are the stored name bytes, two upper-case digits each. The lengths are those
    // of the decoded content: world.txt has 13 bytes, because the three Cyrillic letters take 6 in
    // UTF-8 and ", hello" takes 7.
    const Match intro = {sprites, 0, "intro.bmp", "696E74726F2E626D70", 300, -1},
                logo = {sprites, 1, "logo.bmp", "6C6F676F2E626D70", 169, -1},
                hello = {sprites, 2, "hello.txt", "68656C6C6F2E747874", 18, -1},
                dlg = {texts, 0, "dlg.txt", "646C672E747874", 11, -1},
                hello2 = {texts, 1, "hello.txt", "68656C6C6F2E747874", 9, -1},
                world = {texts, 2, "world.txt", "776F726C642E747874", 13, -1},
                map = {maps, 0, "map1.ifc", "6D6170312E696663", 514, -1},
                intro2 = {fix, 0, "intro.bmp", "696E74726F2E626D70", 300, -1},
                dlg2 = {fix, 1, "dlg.txt", "646C672E747874", 11, -1};
#ifdef _WIN32
    // Without --names the shown form depends on the platform, while name_hex is the same
    // everywhere and identifies the name.
    const std::string cyrShown = Utf8(u8"Ïðèâåò.txt");  // the ANSI code page's (windows-1252)
#else
    const std::string cyrShown = "\\xcf\\xf0\\xe8\\xe2\\xe5\\xf2.txt";
#endif
    const Match privet = {cyr, 0, cyrShown, "CFF0E8E2E5F22E747874", 3, -1};
    // Takes its match by value, so the shared expectations keep -1 for the cases that search by
    // name alone.
    const auto hit = [](Match m, std::int64_t at) {
        m.Hit = at;
        return m;
    };
    // The text is searched in one encoding at a time. The same Cyrillic word is found in world.txt
    // as UTF-8, but with --names CP1251 it becomes CC E8 F0 and is found in the CP1251 archive
    // instead. In world.txt "hello" starts at 8, after 6 bytes of letters, a comma and a blank.
    const struct {
        const char* Label;
        std::vector<std::string> Args;  // after "find GAME"
        std::vector<Match> Found;
    } cases[] = {
        {"no pattern: every member",
         {},
         {intro, logo, hello, dlg, hello2, world, map, intro2, dlg2, privet}},
        {"patterns", {"*.bmp", "d?g.*"}, {intro, logo, dlg, intro2, dlg2}},
        {"text", {"--text", "hello"}, {hit(hello, 0), hit(hello2, 4), hit(world, 8)}},
        {"text and a pattern", {"h*", "--text", "hello"}, {hit(hello, 0), hit(hello2, 4)}},
        {"text as UTF-8", {"--text", Utf8(u8"Мир")}, {hit(world, 0)}},
        {"text in the names' code page",
         {"--text", Utf8(u8"Мир"), "--names", "CP1251"},
         {hit({cyr, 0, Utf8(u8"Привет.txt"), "CFF0E8E2E5F22E747874", 3, -1}, 0)}},
        {"hex across two chunks, the first of two hits",
         {"--hex", "DE AD BE EF"},
         {hit(logo, 125), hit(map, 5)}},
        {"hex without blanks, lower case, and a pattern",
         {"*.ifc", "--hex", "deadbeef"},
         {hit(map, 5)}},
        {"bytes in no member", {"--hex", "DEADBEEFDE"}, {}},
        {"a pattern that matches nothing", {"*.wav"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        std::vector<std::string> args = {"find", game.Str()};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back("--json");
        const CliResult r = Run(args);
        // Finding nothing is exit code 1, distinct from the 2 that stands for trouble.
        EXPECT_EQ(r.ExitCode, c.Found.empty() ? 1 : 0) << r.Err;
        const Json doc = Json::parse(r.Out);
        EXPECT_EQ(doc.at("folder"), game.Str());
        // An empty list must still be present in the document, not left out.
        EXPECT_EQ(doc.at("unreadable"), Json::array());
        std::vector<Match> expected = c.Found;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Matches(doc), expected);
    }
}

TEST_F(CliFolder, FindPrintsATableForPeople) {
    MakeGame();
    // The search starts one level down, so archive paths are expected relative to data, not to the
    // game folder.
    const std::string data = game / "data";
    const CliResult names = Run({"find", data, "*.txt"});
    EXPECT_EQ(names.ExitCode, 0) << names.Err;
    // The whole text can be compared because a single archive matches, and its rows come in table
    // order, whatever order the file system lists the folder in.
    EXPECT_EQ(names.Out,
              "Archive    Index  Name       Length\n"
              "Texts.JFL     #0  dlg.txt        11\n"
              "Texts.JFL     #1  hello.txt       9\n"
              "Texts.JFL     #2  world.txt      13\n");
    EXPECT_EQ(names.Err, "Found 3 members in 1 of 2 archives under \"" + data + "\"\n");

    // EF is the last byte of the sequence at 5, hence 8. The "First hit" column appears when
    // content is searched and is absent from the table above.
    const CliResult content = Run({"find", data, "--hex", "EF"});
    EXPECT_EQ(content.ExitCode, 0) << content.Err;
    EXPECT_EQ(content.Out, "Archive          Index  Name      Length  First hit\n" +
                               Rel({"levels", "maps.jfl"}) +
                               "     #0  map1.ifc     514          8\n");

    // With no match not even the header is printed, and the summary still goes to standard error.
    const CliResult none = Run({"find", data, "--text", "nowhere"});
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_EQ(none.Out, "");
    EXPECT_EQ(none.Err, "Found 0 members in 0 of 2 archives under \"" + data + "\"\n");
}

TEST_F(CliFolder, AnArchiveThatCannotBeReadIsNamedAndTheOthersAreSearched) {
    MakeGame();
    MakeUnreadable();
    const std::string broken = game / "broken.jfl", notes = game / Rel({"data", "notes.jfl"}),
                      held = game / Rel({"patches", "cyr.jfl"});
    // The stream must live until the end of the test, because its destructor gives up the hold
    // that makes cyr.jfl unreadable for the command.
    JFLFile::TFileStream holding(held, JFLFile::TFileMode::OpenRead);  // another program's hold
    const std::map<std::string, std::string> why = {
        {"broken.jfl", "Damaged archive \"" + broken +
                           "\": its table of 1 entries does not fit in its 100 bytes"},
        {Rel({"data", "notes.jfl"}),
         "Damaged archive \"" + notes +
             "\": its table of 1953723754 entries does not fit in its 10 bytes"},
        {Rel({"patches", "cyr.jfl"}),
         "Unable to open file \"" + held + "\" (in use by another program)"},
    };
    // Both commands, and find with and without a content search, must report the same three
    // failures.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"find", game.Str(), "--json"},
             {"find", game.Str(), "--text", "hello", "--json"},
             {"duplicates", game.Str(), "--json"},
         }) {
        SCOPED_TRACE(args[0] + " " + args[2]);
        const CliResult r = Run(args);
        // An unreadable archive makes the exit code 2 even though matches or duplicates were
        // found.
        EXPECT_EQ(r.ExitCode, 2);
        const Json doc = Json::parse(r.Out);
        std::map<std::string, std::string> unreadable;
        for (const Json& u : doc.at("unreadable")) unreadable[u.at("archive")] = u.at("error");
        EXPECT_EQ(unreadable, why);
        // Each on standard error as it is met, then the summary.
        std::set<std::string> lines;
        // A set serves here because the messages come in the file system's order. It would also
        // swallow repeated lines, so the count further down is taken from the full list: three
        // errors and one summary.
        for (const std::string& line : Lines(r.Err)) lines.insert(line);
        for (const auto& [archive, error] : why)
            EXPECT_EQ(lines.count("kelvorn-cli: " + error), 1u);
        EXPECT_EQ(Lines(r.Err).size(), why.size() + 1);
        // What the others hold is there all the same.
        EXPECT_FALSE(doc.at(args[0] == "find" ? "matches" : "names").empty());
    }
}

TEST_F(CliFolder, DuplicatesGroupsTheCopiesOfEachNameByTheirBytes) {
    MakeGame();
    const CliResult r = Run({"duplicates", game.Str(), "--json"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    const Json doc = Json::parse(r.Out);
    EXPECT_EQ(doc.at("folder"), game.Str());
    // Each name with its copies' groups: {archive #index length: group}. The groups are numbered
    // in the order of the name's copies, which is the folder's (the file system's) order.
    std::map<std::string, std::map<std::string, int>> found;
    for (const Json& n : doc.at("names")) {
        // The key joins the shown name and its stored bytes, so both are checked by the lookups
        // below.
        auto& copies =
            found[n.at("name").get<std::string>() + " " + n.at("name_hex").get<std::string>()];
        for (const Json& c : n.at("copies"))
            copies[c.at("archive").get<std::string>() + " #" +
                   std::to_string(c.at("index").get<int>()) + " " +
                   std::to_string(c.at("length").get<int>())] = c.at("group");
    }
    const std::string sprites = "sprites.jfl", texts = Rel({"data", "Texts.JFL"}),
                      fix = Rel({"patches", "fix1.jfl"});
    // One group where the bytes are the same; which copy is group 1 is the one met first.
    const auto twoGroups = [](const std::map<std::string, int>& m) {
        std::set<int> g;
        for (const auto& [copy, group] : m) g.insert(group);
        return g == std::set<int>{1, 2};
    };
    // The other four names occur once. Following the link under data would add the Cyrillic one as
    // a fourth duplicate.
    ASSERT_EQ(found.size(), 3u) << r.Out;
    const auto& intro = found.at("intro.bmp 696E74726F2E626D70");
    // One copy is stored as literals and the other as runs, so sharing group 1 shows that decoded
    // bytes are compared, not stored chunks.
    EXPECT_EQ(intro, (std::map<std::string, int>{{sprites + " #0 300", 1}, {fix + " #0 300", 1}}));
    const auto& dlg = found.at("dlg.txt 646C672E747874");
    EXPECT_EQ(dlg.size(), 2u);
    // Both copies are 11 bytes long, so a comparison of lengths alone would wrongly put them in
    // one group.
    EXPECT_TRUE(dlg.count(texts + " #0 11") && dlg.count(fix + " #1 11") && twoGroups(dlg));
    const auto& hello = found.at("hello.txt 68656C6C6F2E747874");
    EXPECT_TRUE(hello.count(sprites + " #2 18") && hello.count(texts + " #1 9") &&
                twoGroups(hello));
    // The two names whose copies differ are dlg.txt and hello.txt.
    EXPECT_EQ(r.Err, "Found 3 names held by more than one of 5 archives under \"" + game.Str() +
                         "\", 2 with copies that differ\n");

    // For people: one line per copy.
    const CliResult table = Run({"duplicates", game.Str()});
    EXPECT_EQ(table.ExitCode, 0);
    const std::vector<std::string> lines = Lines(table.Out);
    // One header and two copies for each of three names make seven lines. The assertion stops the
    // test before lines is indexed.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Name       Archive           Index  Length  Group");
    const std::set<std::string> rows(lines.begin() + 1, lines.end());
    // The archive column is as wide as its longest path, patches/fix1.jfl with 16 characters, so
    // the shorter sprites.jfl is padded by five more blanks.
    EXPECT_EQ(rows.count("intro.bmp  " + sprites + "          #0     300      1"), 1u) << table.Out;
    EXPECT_EQ(rows.count("intro.bmp  " + fix + "     #0     300      1"), 1u) << table.Out;

    // Under data alone no name repeats, which gives exit code 1 and no output, as for find without
    // a match.
    const CliResult none = Run({"duplicates", game / "data"});
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_EQ(none.Out, "");
}

TEST_F(CliFolder, UsageErrorsAndFoldersThatCannotBeSearched) {
    MakeGame();
    // The cases cover missing or conflicting arguments, search values that give no bytes, and
    // folders that are absent or are files. The last one is well-formed, but its character has no
    // code in CP1251, so there are no bytes to look for.
    const struct {
        std::vector<std::string> Args;
        std::string Err;  // its first line
    } cases[] = {
        {{"find"}, "kelvorn-cli: DIR is required"},
        {{"find", game.Str(), "--text", ""}, "kelvorn-cli: --text: no text to find"},
        {{"find", game.Str(), "--hex", "DE A"},
         "kelvorn-cli: --hex: \"A\" is not whole bytes (two hex digits each)"},
        {{"find", game.Str(), "--hex", "XY"}, "kelvorn-cli: --hex: \"X\" is no hex digit"},
        {{"find", game.Str(), "--hex", " "}, "kelvorn-cli: --hex: no bytes to find"},
        {{"find", game.Str(), "--text", "a", "--hex", "41"}, "kelvorn-cli: --text excludes --hex"},
        {{"duplicates"}, "kelvorn-cli: DIR is required"},
        {{"find", game / "none"}, "kelvorn-cli: \"" + (game / "none") + "\" does not exist"},
        {{"duplicates", game / "sprites.jfl"},
         "kelvorn-cli: \"" + (game / "sprites.jfl") + "\" is not a folder"},
        {{"find", game.Str(), "--text", Utf8(u8"中"), "--names", "CP1251"},
         "kelvorn-cli: --text \"" + Utf8(u8"中") + "\" cannot be written in CP1251"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Err);
        const CliResult r = Run(c.Args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Out, "");
        // Stops before the first line is read from an empty list. Further lines are not compared,
        // so text after the message does not matter here.
        ASSERT_FALSE(Lines(r.Err).empty());
        EXPECT_EQ(Lines(r.Err)[0], c.Err);
    }
}

#ifndef _WIN32
// kelvorn-cli as an unprivileged user, or an empty runner when this process cannot start it so.
std::vector<std::string> AsNobody(const std::string& workDir) {
    // For an ordinary user the runner is empty because none is needed. The caller tells this from
    // a failed probe by checking for root itself.
    if (::geteuid() != 0) return {};
    // Changing the user and group is not enough: root's supplementary groups would stay and could
    // still grant access, so they are cleared as well.
    const std::vector<std::string> runner = {"setpriv", "--reuid=65534", "--regid=65534",
                                             "--clear-groups"};
    // The trial run covers both a missing setpriv and a program that the unprivileged user cannot
    // reach, since either gives a nonzero exit code.
    return RunCliThrough(runner, {"--version"}, workDir).ExitCode == 0 ? runner
                                                                       : std::vector<std::string>{};
}

TEST_F(CliFolder, AFolderThatCannotBeListedIsNamedAndTheRestIsSearched) {
    MakeGame();
    const std::string locked = game / "locked";
    fs::create_directories(locked);
    // The file has to be written before the folder loses its permissions, because afterwards an
    // ordinary user could not create it.
    WriteFile(JoinPath(locked, "hidden.jfl"), ArchiveOfStreams({}));
    ::chmod(locked.c_str(), 0);
    std::vector<std::string> runner;  // a user that cannot list it: this one, or nobody for root
    // Root is not held back by permission bits and would list the folder anyway, so the command
    // must run as someone else.
    if (::geteuid() == 0) {
        runner = AsNobody(dir.Str());
        if (runner.empty()) GTEST_SKIP() << "no unprivileged user to run as";
        // The other user must be able to enter the working folder and the game. Otherwise the
        // failure would concern those folders and not the locked one.
        for (const std::string& p : {dir.Str(), game.Str()}) ::chmod(p.c_str(), 0755);
    }
    // With an empty runner the command runs as the current user.
    const CliResult r = RunCliThrough(runner, {"find", game.Str(), "--json"}, dir.Str());
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(r.ExitCode, 2) << r.Err;
    const Json doc = Json::parse(r.Out);
    // The folder itself is reported, by its relative path, with the system's reason. hidden.jfl
    // cannot appear, since its name is never seen.
    EXPECT_EQ(
        doc.at("unreadable"),
        Json::array({{{"archive", "locked"},
                      {"error", "\"" + locked + "\" cannot be listed (Permission denied)"}}}));
    // All ten members of the five readable archives (3 + 3 + 1 + 2 + 1) are still found.
    EXPECT_EQ(doc.at("matches").size(), 10u);
}
#endif

}  // namespace
}  // namespace kelvorn_test
