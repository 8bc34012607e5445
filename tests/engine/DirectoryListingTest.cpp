// Listing a directory's files for the packer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "PathRules.h"
#include "TestSupport.h"
#include "jfl/DirectoryListing.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

// Checks which names the packer's directory listing returns for a folder of plain files, hidden
// names, subdirectories and, where the system allows, links. GetDirContent takes a folder, a mask
// with its own leading separator, a flag that picks subdirectories instead of files, and a flag
// that asks for full paths. The fixture builds the folder before each of its tests, and Present
// trims the expected names when links could not be made. The final test needs no files, as it only
// splits search strings.
const std::string kAll = std::string(1, PathDelim) + "*.*";

// Drops order and duplicates, so a test that cares about either has to look at the list itself.
std::set<std::string> AsSet(const TStringList& list) {
    return {list.begin(), list.end()};
}

// A directory holding every kind of entry the listing has to tell apart.
class DirectoryListing : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (const char* name : {"x.bmp", "README", ".hidden", "two.dots.txt", "UPPER.TXT"})
            WriteFile(dir / name, ToBytes(name));
        fs::create_directory(dir / "sub");
        // A file one level down, which would show up in the results if the listing descended into
        // subdirectories.
        WriteFile(dir / "sub/inner.txt", ToBytes("inner"));
        fs::create_directory(dir / ".hiddendir");
        std::error_code ec;
        // The error code overload reports failure without throwing. The second link is tried only
        // if the first was made, so links is true only when both exist.
        fs::create_directory_symlink(dir / "sub", dir / "linkdir", ec);
        if (!ec) fs::create_symlink(dir / "x.bmp", dir / "linkfile", ec);
        links = !ec;  // Windows lets only administrators and developer mode make links
    }

    // The names expected, less the links' where no links could be made.
    std::set<std::string> Present(std::set<std::string> names) const {
        // The directory link is also erased by its full path, because the subdirectory test
        // expects full paths too.
        if (!links)
            for (const std::string& link :
                 {std::string("linkfile"), std::string("linkdir"), dir / "linkdir"})
                names.erase(link);
        return names;
    }

    bool links = false;
};

TEST_F(DirectoryListing, ListsFilesAndLinksToFilesButNoDirectories) {
    const TStringList names = GetDirContent(dir.Str(), kAll, false, false);
    const std::set<std::string> expected =
        Present({"x.bmp", "README", ".hidden", "two.dots.txt", "UPPER.TXT", "linkfile"});
    EXPECT_EQ(AsSet(names), expected);
    EXPECT_EQ(names.size(), expected.size()) << "no duplicates";

    // The order is the file system's, not sorted.
    TStringList enumerated;
    // Walks the same unchanged folder directly, so the listing must match it name for name in the
    // same order.
    EnumerateDirectory(dir.Str(), [&](const std::string& name, bool isDir) {
        if (!isDir) enumerated.push_back(name);
    });
    EXPECT_EQ(names, enumerated);

    const TStringList paths = GetDirContent(dir.Str(), kAll, false, true);
    ASSERT_EQ(paths.size(), names.size());
    // Full paths come in the same order as the bare names, so the two lists can be compared by
    // index.
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(paths[i], JoinPath(dir.Str(), names[i]));
}

TEST_F(DirectoryListing, DirsListsTheSubdirectories) {
    EXPECT_EQ(AsSet(GetDirContent(dir.Str(), kAll, true, false)),
              Present({"sub", ".hiddendir", "linkdir"}));
    EXPECT_EQ(AsSet(GetDirContent(dir.Str(), kAll, true, true)),
              Present({dir / "sub", dir / ".hiddendir", dir / "linkdir"}));
}

TEST_F(DirectoryListing, MasksFollowTheWildcardRules) {
    const struct {
        std::string mask;
        std::set<std::string> names;
    } cases[] = {
        {"*.*", {"x.bmp", "README", ".hidden", "two.dots.txt", "UPPER.TXT", "linkfile"}},
        {"*", {"x.bmp", "README", ".hidden", "two.dots.txt", "UPPER.TXT", "linkfile"}},
        {"*.txt", {"two.dots.txt", "UPPER.TXT"}},
        {"?.bmp", {"x.bmp"}},
        {"??.bmp", {}},
        {"readme.*", {"README"}},
        {"*.hidden", {".hidden"}},
        {"link*", {"linkfile"}},
        {"nothing", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AsSet(GetDirContent(dir.Str(), std::string(1, PathDelim) + c.mask, false, false)),
                  Present(c.names))
            << c.mask;
}

// A missing folder or a plain file in its place raises no error; the caller gets the same empty
// list as for an empty folder.
TEST_F(DirectoryListing, UnlistableDirectoriesGiveAnEmptyList) {
    fs::create_directory(dir / "empty");
    fs::create_directory(dir / "onlydirs");
    fs::create_directory(dir / "onlydirs/a");
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"empty directory", dir / "empty"},
        {"only subdirectories", dir / "onlydirs"},
        {"missing directory", dir / "missing"},
        {"a file, not a directory", dir / "x.bmp"},
    };
    for (const auto& c : cases) {
        // Starts with an entry so that an empty list afterwards proves the call returned and its
        // result was assigned.
        TStringList list{"stale"};
        EXPECT_EQ(ErrorOf([&] { list = GetDirContent(c.path, kAll, false, true); }), "") << c.what;
        EXPECT_TRUE(list.empty()) << c.what;
    }
}

// The separator itself is dropped, except at the root, where it is the whole folder. Without a
// separator the folder is ".", and a trailing one gives an empty mask.
TEST(DirectorySearch, SplitsAtTheLastSeparator) {
    const std::string d(1, PathDelim);
    const struct {
        std::string search;
        TDirSearch split;
    } cases[] = {
        {"data" + d + "*.*", {"data", "*.*"}},
        {d + "data" + d + "x" + d + "*.bmp", {d + "data" + d + "x", "*.bmp"}},
        {d + "*.*", {d, "*.*"}},
        {"*.*", {".", "*.*"}},
        {"data" + d, {"data", ""}},
    };
    for (const auto& c : cases) {
        const TDirSearch s = SplitDirSearch(c.search);
        EXPECT_EQ(s.Dir, c.split.Dir) << c.search;
        EXPECT_EQ(s.Mask, c.split.Mask) << c.search;
    }
}

}  // namespace
}  // namespace kelvorn_test
