// kelvorn-cli list --json: the document parsed back and compared with the archive's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "TestSupport.h"
#include "jfl/JFLFormat.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using Json = nlohmann::json;

std::string Utf8(std::u8string_view s) {
    return std::string(s.begin(), s.end());
}

class CliJson : public ::testing::Test {
  protected:
    CliResult Run(const std::vector<std::string>& args) { return RunCli(args, dir.Str()); }
    ScratchDir dir;
};

// One entry as the document should hold it.
struct Row {
    std::string Name, Hex;
    std::int64_t Offset, Size, Length;
    const char* Damage;  // null: none
};

void ExpectEntries(const Json& entries, const std::vector<Row>& rows) {
    ASSERT_TRUE(entries.is_array());
    ASSERT_EQ(entries.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const Json& e = entries[i];
        EXPECT_EQ(e.at("index"), i);
        EXPECT_EQ(e.at("name"), rows[i].Name);
        EXPECT_EQ(e.at("name_hex"), rows[i].Hex);
        EXPECT_EQ(e.at("offset"), rows[i].Offset);
        EXPECT_EQ(e.at("size"), rows[i].Size);
        EXPECT_EQ(e.at("length"), rows[i].Length);
        if (rows[i].Damage)
            EXPECT_EQ(e.at("damage"), rows[i].Damage);
        else
            EXPECT_TRUE(e.at("damage").is_null());
    }
}

TEST_F(CliJson, TheDocumentHoldsEveryEntryOfTheTable) {
    // Names of every kind: plain, UTF-8, a control character, bytes that are no UTF-8 text, and
    // an entry whose data runs past the end of the file.
    const auto d = static_cast<std::int32_t>(JFLFile::DataStart(5));
    const std::string archive = dir / "t.jfl";
    WriteFile(archive, ArchiveBytes({{d, 3, "a.txt"},
                                     {d + 4, 1, "caf\xC3\xA9.bmp"},
                                     {d + 6, -1, "new\nline"},
                                     {d + 6, -1, "\xCF\xF0\xE8"},
                                     {5000, 10, "far.bin"}},
                                    Concat({{0x03, 'a', 'b', 'c'}, {0x85, 'Z'}})));
    const CliResult r = Run({"list", archive, "--json"});
    EXPECT_EQ(r.ExitCode, 1);  // damage, as list says it
    EXPECT_TRUE(std::all_of(r.Out.begin(), r.Out.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    })) << "ASCII only";
    const Json doc = Json::parse(r.Out);
    EXPECT_EQ(doc.at("archive"), archive);
    EXPECT_TRUE(doc.at("names").is_null());
    EXPECT_EQ(doc.at("count"), 5);
    ExpectEntries(doc.at("entries"),
                  {
                      {"a.txt", "612E747874", d, 3, 3, nullptr},
#ifdef _WIN32
                      // Names are text of the ANSI code page there (windows-1252 under wine).
                      {Utf8(u8"cafÃ©.bmp"), "636166C3A92E626D70", d + 4, 1, 8, nullptr},
                      {"new\\x0aline", "6E65770A6C696E65", d + 6, -1, 0, nullptr},
                      {Utf8(u8"Ïðè"), "CFF0E8", d + 6, -1, 0, nullptr},
#else
                      {Utf8(u8"café.bmp"), "636166C3A92E626D70", d + 4, 1, 8, nullptr},
                      // What is not text shows as the escapes of its bytes (ShowJFLName).
                      {"new\\x0aline", "6E65770A6C696E65", d + 6, -1, 0, nullptr},
                      {"\\xcf\\xf0\\xe8", "CFF0E8", d + 6, -1, 0, nullptr},
#endif
                      {"far.bin", "6661722E62696E", 5000, 10, 0, "data ends early"},
                  });
#ifndef _WIN32
    EXPECT_NE(r.Out.find("\"name\": \"\\\\xcf\\\\xf0\\\\xe8\""), std::string::npos) << r.Out;
#endif

    // With --names the names are the text they spell; the hex stays the stored bytes.
    WriteFile(archive,
              ArchiveOfStreams({{"\xCF\xF0\xE8\xE2\xE5\xF2.txt", LiteralChunks(ToBytes("x"))}}));
    const CliResult named = Run({"list", archive, "--json", "--names", "cp1251"});
    EXPECT_EQ(named.ExitCode, 0) << named.Err;
    EXPECT_EQ(named.Err, "");
    const Json text = Json::parse(named.Out);
    EXPECT_EQ(text.at("names"), "CP1251");
    ExpectEntries(text.at("entries"),
                  {{Utf8(u8"Привет.txt"), "CFF0E8E2E5F22E747874",
                    static_cast<std::int64_t>(JFLFile::DataStart(1)), 1, 1, nullptr}});
}

TEST_F(CliJson, AnEmptyArchive) {
    const std::string archive = dir / "none.jfl";
    WriteFile(archive, ArchiveBytes({}, {}));
    const CliResult r = Run({"list", archive, "--json"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(Json::parse(r.Out), Json::parse("{\"archive\": " + Json(archive).dump() +
                                              ", \"names\": null, \"count\": 0, \"entries\": []}"));
}

}  // namespace
}  // namespace kelvorn_test
