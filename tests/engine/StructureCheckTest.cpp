// The structure check: entries whose data starts past the end of the file.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "jfl/JFLCommands.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
using Lines = std::vector<std::string>;

// Each case writes an archive with a chosen table and length, then compares the lines the check
// command returns.
class StructureCheck : public EngineTest {
  protected:
    // An archive of exactly `length` bytes with the given table.
    Lines Check(const std::vector<Entry>& entries, std::size_t length) {
        Bytes bytes = ArchiveBytes(entries, {});
        // Zero padding sets the file length apart from the table, so an offset can sit right on
        // the end: in 4000 bytes, 4000 passes and 4001 is reported.
        bytes.resize(length, 0);
        const std::string path = dir / "c.jfl";
        WriteFile(path, bytes);
        return RunCheckCommand(path);
    }
};

// Only the offset is held against the length: logo.bmp, 16 bytes at 4000, goes unreported. The
// number after "!" is not the table position, as entries one and three both give "!1".
TEST_F(StructureCheck, ReportsOffsetsPastTheEnd) {
    const struct {
        const char* what;
        std::vector<Entry> entries;
        Lines report;
    } cases[] = {
        {"no entries", {}, {"+0"}},
        {"worked lines",
         {{5000, 120, "intro.bmp"}, {4000, 16, "logo.bmp"}},
         {"!1 5000>120 intro.bmp"}},
        {"one byte past the end", {{4001, -1, "a b"}}, {"!1 4001>-1 a b"}},
        {"offsets of 2^31 and more read as negative",
         {{-2147483647 - 1, 5, "x"}, {-1, 5, "y"}},
         {"+0"}},
        {"several, in table order",
         {{9000, 1, "b"}, {10, 1, "ok"}, {8000, 2, "a"}},
         {"!1 9000>1 b", "!1 8000>2 a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Check(c.entries, 4000), c.report) << c.what;
    EXPECT_TRUE(log.Lines.empty());
    EXPECT_EQ(overall.Changes, 0);
}

}  // namespace
}  // namespace kelvorn_test
