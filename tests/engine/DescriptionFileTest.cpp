// The description file: suggested names and the exact text.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "TestSupport.h"
#include "jfl/JFLCommands.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

class DescriptionFile : public EngineTest {
  protected:
    void OpenNames(const std::vector<std::string>& names) {
        std::vector<Entry> entries;
        for (const std::string& n : names) entries.push_back({0, -1, n});
        const std::string path = dir / "names.jfl";
        WriteFile(path, ArchiveBytes(entries, {}));
        InitJFLForReading(path);
    }
};

std::vector<std::string> Split(const std::string& commaList) {
    std::vector<std::string> out;
    std::stringstream s(commaList);
    for (std::string item; std::getline(s, item, ',');)
        out.push_back(item.substr(item.find_first_not_of(' ')));
    return out;
}

TEST_F(DescriptionFile, SuggestedNames) {
    const struct {
        const char* stored;
        const char* suggested;
    } cases[] = {
        {"x, x", "x, 0_x"},
        {"a, b, a", "a, b, 0_a"},
        {"a, a, a", "0_a, a, 1_a"},
        {"a, a, a, b, b", "0_a, 1_a, a, b, 1_b"},
        {"Readme.TXT, README.txt", "Readme.TXT, 0_README.txt"},
        {"b, a, z, a, c", "b, a, z, a, c"},  // each a lies off the other's probe path
        {"intro.bmp, logo.bmp, Title.txt", "intro.bmp, logo.bmp, Title.txt"},
        {"0_a, a, a", "0_a, a, 1_a"},  // a candidate already present is passed over
    };
    for (const auto& c : cases) {
        OpenNames(Split(c.stored));
        EXPECT_EQ(UnifyFileNames(), Split(c.suggested)) << c.stored;
        UnInitJFL();
    }
}

TEST_F(DescriptionFile, ExactText) {
    const std::string path = dir / "d.jfl";
    WriteFile(path,
              ArchiveBytes({{441, 3, "a.txt", 0, 0}, {-7, -1, "A.TXT", 5, -2147483647 - 1}}, {}));
    InitJFLForReading(path);
    const std::string out = dir / "descriptor.txt";
    WriteFile(out, Repeat('#', 5000));  // an older, longer file is replaced whole
    EXPECT_TRUE(CreateJFLDescriptionInText(out));
    EXPECT_EQ(
        ReadText(out),
        "# This line is a comment. This file is a header description file of the JFL file. #\r\n"
        "# This file can be used for ordering of the filenames. #\r\n"
        "# Do not edit manually, unless you know, what you are doing ! #\r\n"
        "Original filename:a.txt\r\n"
        "Suggested filename:a.txt\r\n"
        "Offset:441\r\n"
        "Size:3\r\n"
        "Hlam0:0\r\n"
        "Hlam1:0\r\n"
        "Original filename:A.TXT\r\n"
        "Suggested filename:0_A.TXT\r\n"
        "Offset:-7\r\n"
        "Size:-1\r\n"
        "Hlam0:5\r\n"
        "Hlam1:-2147483648\r\n");
    EXPECT_TRUE(log.Lines.empty());
}

TEST_F(DescriptionFile, NamesAreWrittenAsStoredBytes) {
    const std::string latin1 = "caf\xE9.bmp";  // not UTF-8: compared as Windows-1252, written as is
    OpenNames({latin1, "CAF\xC9.BMP"});
    const std::string out = dir / "descriptor.txt";
    CreateJFLDescriptionInText(out);
    const std::string text = ReadText(out);
    EXPECT_NE(text.find("Original filename:" + latin1 + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("Suggested filename:0_CAF\xC9.BMP\r\n"), std::string::npos)
        << "case-blind beyond ASCII";
}

TEST_F(DescriptionFile, EmptyArchiveGivesTheCommentLinesOnly) {
    OpenNames({});
    const std::string out = dir / "descriptor.txt";
    CreateJFLDescriptionInText(out);
    const std::string text = ReadText(out);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST_F(DescriptionFile, WrittenDuringUnpackOnlyWhenAskedFor) {
    const std::string path = dir / "d.jfl";
    WriteFile(path, ArchiveOfStreams({{"m", Bytes{0x80, 'm'}}}));
    WriteFile(options.Path, ToBytes("keep me"));
    RunUnpackCommand(path, dir.Str());
    EXPECT_EQ(ReadText(options.Path), "keep me");

    options.Describe = true;
    RunUnpackCommand(path, dir.Str());
    EXPECT_EQ(ReadText(options.Path).rfind("# This line", 0), 0u);
}

TEST_F(DescriptionFile, FailuresEndTheUnpackBeforeAnyEntry) {
    const std::string path = dir / "d.jfl";
    WriteFile(path, ArchiveOfStreams({{"m", Bytes{0x80, 'm'}}}));
    options.Describe = true;
    const std::string held = dir / "held.txt";
    const struct {
        const char* cause;
        std::string descriptor;
        const char* message;
    } cases[] = {
        {"missing folder", dir / "no/such/descriptor.txt", "Invalid filename"},
        {"a folder", dir.Str(), "Access denied"},
        {"held by another stream", held, "Access denied"},
    };
    TFileStream holder(held, TFileMode::Create);
    for (const auto& c : cases) {
        log.Lines.clear();
        options.Path = c.descriptor;
        EXPECT_EQ(ErrorOf([&] { RunUnpackCommand(path, dir.Str()); }), c.message) << c.cause;
        EXPECT_EQ(log.Lines, std::vector<std::string>{" Files info : (1) :"}) << c.cause;
        EXPECT_FALSE(fs::exists(dir / "d/m")) << c.cause;
        EXPECT_EQ(JFLFileStream, nullptr);
    }
}

}  // namespace
}  // namespace kelvorn_test
