// Names in a code page the user chose: which encodings are taken, names decoded to UTF-8 and
// stored back to the same bytes, names refused rather than altered, and the files an unpack
// and a pack then deal in (wide-character names on Windows).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "DirectoryPacking.h"
#include "TestSupport.h"
#include "UnpackNames.h"
#include "jfl/JFLCommands.h"
#include "jfl/NameEncoding.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

// The UTF-8 text of a u8 literal, as the engine's strings carry it.
std::string Utf8(std::u8string_view s) {
    return std::string(s.begin(), s.end());
}

class NameEncoding : public EngineTest {};

TEST_F(NameEncoding, EncodingsAreTakenByTheirUsualNames) {
    const struct {
        const char* given;
        const char* canonical;  // "" when refused
    } cases[] = {
        {"CP1251", "CP1251"},
        {"cp932", "CP932"},
        {"windows-1252", "CP1252"},
        {"Shift_JIS", "CP932"},
        {"GBK", "CP936"},
        {"utf-8", "UTF-8"},
        {"KOI8-R", "KOI8-R"},
        {"ISO-8859-5", "ISO-8859-5"},
        {"", ""},
        {"CP", ""},
        {"CP99999", ""},  // no such code page
        {"cp1251x", ""},
        {"latin", ""},
        {"CP37", ""},    // EBCDIC: ASCII's letters are other bytes there
        {"CP1200", ""},  // UTF-16: two bytes for every letter
    };
    for (const auto& c : cases) EXPECT_EQ(CanonicalNameEncoding(c.given), c.canonical) << c.given;

    EXPECT_EQ(ErrorOf([] { TJFLNameEncoding bad("CP99999"); }),
              "Unknown encoding for names: \"CP99999\"");
    {
        const TJFLNameEncoding outer("cp1251");
        EXPECT_EQ(BoundJFLNames().Encoding(), "CP1251");
        {
            const TJFLNameEncoding none("");
            EXPECT_EQ(BoundJFLNames().Encoding(), "");
        }
        EXPECT_EQ(BoundJFLNames().Encoding(), "CP1251");
    }
    EXPECT_EQ(BoundJFLNames().Encoding(), "");
}

struct NameCase {
    const char* encoding;
    std::string stored;  // bytes in the code page
    std::string text;    // UTF-8
};

const NameCase kNames[] = {
    {"CP1251", "\xCF\xF0\xE8\xE2\xE5\xF2.txt", Utf8(u8"Привет.txt")},
    {"CP1252", "caf\xE9 \xA9.bmp", Utf8(u8"café ©.bmp")},
    // The second byte of "ソ" is the byte of "\": in the text it is no separator.
    {"CP932", "\x83\x5C\x83\x74\x83\x67.bmp", Utf8(u8"ソフト.bmp")},
    {"CP936", "\xD6\xD0\xCE\xC4.txt", Utf8(u8"中文.txt")},
    {"UTF-8", Utf8(u8"Grüße.txt"), Utf8(u8"Grüße.txt")},
};

TEST_F(NameEncoding, StoredNamesDecodeToTextAndStoreBackToTheSameBytes) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.encoding);
        const TJFLNames names(c.encoding);
        TJFLFileEntry e;
        e.Name = MakeJFLFileName(c.stored);
        EXPECT_EQ(names.EntryName(e), c.text);
        EXPECT_EQ(ConvertJFLFileNameToString(names.Stored(c.text)), c.stored);
    }
    // Without an encoding names are bytes, both ways.
    const TJFLNames bytes;
    TJFLFileEntry e;
    e.Name = MakeJFLFileName(kNames[0].stored);
    EXPECT_EQ(bytes.EntryName(e), kNames[0].stored);
    EXPECT_EQ(bytes.Stored(kNames[0].text), MakeJFLFileName(kNames[0].text));
}

TEST_F(NameEncoding, NamesThatDoNotConvertExactlyAreRefused) {
    const struct {
        const char* label;
        const char* encoding;
        std::string stored;
    } stored[] = {
        {"a byte that is no character", "CP932",
         "a\xFF"
         "b"},
        {"a lead byte without its second", "CP932", "ab\x83"},
        {"not UTF-8", "UTF-8", "caf\xE9"},
        // NEC's copy of an IBM character: it reads as U+7E8A, which is stored as FA 5C.
        {"a character that would come back as other bytes", "CP932", "\xED\x40.txt"},
    };
    for (const auto& c : stored) {
        SCOPED_TRACE(c.label);
        const TJFLNames names(c.encoding);
        TJFLFileEntries entries(2);
        entries[0].Name = MakeJFLFileName("fine.txt");
        entries[1].Name = MakeJFLFileName(c.stored);
        EXPECT_EQ(ErrorOf([&] { names.EntryName(entries[1]); }),
                  "The name " + HexBytes(c.stored) + " is not " + c.encoding + " text");
        EXPECT_EQ(ErrorOf([&] { names.RequireText(entries, "x.jfl"); }),
                  std::string("1 name of \"x.jfl\" is not ") + c.encoding +
                      " text (entry 1: " + HexBytes(c.stored) + ")");
    }

    const struct {
        const char* label;
        const char* encoding;
        std::string name;
        std::string reason;
    } files[] = {
        {"a character the code page lacks", "CP1251", Utf8(u8"日本.txt"),
         "a character of it is not in CP1251"},
        {"not UTF-8 on disk", "CP1251", "caf\xE9.txt", "a character of it is not in CP1251"},
        {"longer than the name field", "CP932", Utf8(u8"日") + std::string(199, 'a'),
         "it takes 201 bytes in CP932, more than the 200 a stored name holds"},
    };
    for (const auto& c : files) {
        SCOPED_TRACE(c.label);
        const TJFLNames names(c.encoding);
        EXPECT_EQ(ErrorOf([&] { names.Stored(c.name); }),
                  "The file name \"" + c.name + "\" cannot be stored: " + c.reason);
        EXPECT_EQ(ErrorOf([&] {
                      names.RequireStorable({"ok.txt", JoinPath("d", c.name)});
                  }),
                  std::string("1 file name cannot be stored in ") + c.encoding + " (\"" +
                      JoinPath("d", c.name) + "\": " + c.reason + ")");
    }
    // 200 bytes in the code page still fit, however many more their UTF-8 takes.
    const TJFLNames names("CP932");
    std::string fits;
    for (int i = 0; i < 100; ++i) fits += Utf8(u8"日");
    EXPECT_NO_THROW(names.RequireStorable({fits}));
}

TEST_F(NameEncoding, OpeningAnArchiveRefusesNamesThatAreNotText) {
    const std::string path = dir / "bad.jfl";
    WriteFile(path, ArchiveOfStreams({{"a\xFF", {}}, {"ok", {}}, {"\x81", {}}}));
    {
        const TJFLNameEncoding names("CP932");
        EXPECT_EQ(ErrorOf([&] { InitJFLForReading(path); }),
                  "2 names of \"" + path + "\" are not CP932 text (entry 0: 61 FF, entry 2: 81)");
        EXPECT_EQ(JFLFileStream, nullptr);
        EXPECT_EQ(GetNumberOfEntries(), 0);
    }
    EXPECT_NO_THROW(InitJFLForReading(path));  // without an encoding the names are bytes
}

// The whole way through the file system: unpack writes the text's names (on Windows the wide
// names it spells, whatever the ANSI code page), and packing them gives the same archive.
TEST_F(NameEncoding, UnpackWritesTheTextsNamesAndPackingThemGivesTheSameArchive) {
    for (const char* encoding : {"CP1251", "CP932"}) {
        SCOPED_TRACE(encoding);
        std::vector<std::pair<std::string, Bytes>> members;
        std::vector<std::string> texts;
        for (const NameCase& c : kNames)
            if (std::string_view(c.encoding) == encoding) {
                members.push_back({c.stored, LiteralChunks(ToBytes(c.text))});
                texts.push_back(c.text);
            }
        members.push_back({"plain.txt", LiteralChunks(ToBytes("plain.txt"))});
        texts.push_back("plain.txt");
        const Bytes original = ArchiveOfStreams(members);
        const std::string archive = dir / "game.jfl", repacked = dir / "again.jfl";
        const std::string out = dir / "out", unpacked = JoinPath(out, "game");
        fs::remove_all(out);
        fs::create_directories(out);
        WriteFile(archive, original);

        const TJFLNameEncoding names(encoding);
        RunUnpackCommand(archive, out);
        TStringList paths;
        for (const std::string& text : texts) {
            const fs::path file = fs::path(unpacked) / std::u8string(text.begin(), text.end());
            std::ifstream in(file, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
            paths.push_back(JoinPath(unpacked, text));
        }
        EXPECT_EQ(GetDirFiles(unpacked, false).size(), texts.size());

        WithOpenArchive([&] { InitJFLForWriting(repacked); },
                        [&] { PackJFLFiles(DefaultJFLArchive(), paths, BoundJFLSinks()); });
        EXPECT_EQ(ReadFile(repacked), original);
    }
}

// With an encoding the description file holds the names as text, the names of the files an
// unpack writes, so that pack --order finds them; suggestions and unpack names see letters as
// the system does (on Windows "Привет" and "ПРИВЕТ" name one file).
TEST_F(NameEncoding, TheDescriptionAndTheUnpackNamesAreText) {
    const std::string archive = dir / "d.jfl";
    WriteFile(archive, ArchiveOfStreams({{"\xCF\xF0\xE8\xE2\xE5\xF2.txt", {}},
                                         {"\xCF\xD0\xC8\xC2\xC5\xD2.txt", {}}}));
    const TJFLNameEncoding names("CP1251");
    InitJFLForReading(archive);
    CreateJFLDescriptionInText(dir / "d.txt");
    const std::string lower = Utf8(u8"Привет.txt"), upper = Utf8(u8"ПРИВЕТ.txt");
    const std::string text = ReadText(dir / "d.txt");
    EXPECT_NE(text.find("Original filename:" + lower + "\r\nSuggested filename:" + lower + "\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(
        text.find("Original filename:" + upper + "\r\nSuggested filename:0_" + upper + "\r\n"),
        std::string::npos)
        << text;
#ifdef _WIN32
    EXPECT_EQ(UnpackFileNames(DefaultJFLArchive()), (TStringList{lower, "0_" + upper}));
#else
    EXPECT_EQ(UnpackFileNames(DefaultJFLArchive()), (TStringList{lower, upper}));
#endif
}

// A name the code page cannot hold fails the packing before the archive holds a byte.
TEST_F(NameEncoding, PackingRefusesANameTheCodePageCannotHold) {
    const std::string src = dir / "src";
    fs::create_directories(src);
    const std::string bad = Utf8(u8"日本.txt");
    std::ofstream(fs::path(src) / u8"日本.txt") << "x";
    std::ofstream(fs::path(src) / "a.txt") << "a";
    const TJFLNameEncoding names("CP1251");
    const std::string archive = dir / "x.jfl";
    EXPECT_EQ(ErrorOf([&] { RunPackCommand(archive, src); }),
              "1 file name cannot be stored in CP1251 (\"" + JoinPath(src, bad) +
                  "\": a character of it is not in CP1251)");
    EXPECT_TRUE(ReadFile(archive).empty());
}

}  // namespace
}  // namespace kelvorn_test
