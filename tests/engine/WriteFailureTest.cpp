// Every place the engine writes a file, failing as on a full disk part way through: the
// command ends with the system's error, leaves no stream open, leaves nothing that passes for
// a whole file, and the same command goes through once there is room again.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "TestSupport.h"
#include "jfl/JFLCommands.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

constexpr std::size_t kBig = 1000000;  // several stream buffers

class WriteFailure : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directory(src);
        WriteFile(JoinPath(src, "big.bin"), RandomBytes(kBig, 1));
        WriteFile(archive, ArchiveOfStreams({{"first", LiteralChunks(ToBytes("one"))},
                                             {"big", LiteralChunks(RandomBytes(kBig, 2))},
                                             {"last", LiteralChunks(ToBytes("three"))}}));
    }
    std::string Out(const std::string& name) const { return JoinPath(dir / "arc", name); }
    // The size of the archive packing `src` writes.
    std::int64_t PackedSize() {
        RunPackCommand(packed, src);
        const auto size = static_cast<std::int64_t>(ReadFile(packed).size());
        fs::remove(packed);
        return size;
    }

    const std::string src = dir / "src";
    const std::string packed = dir / "packed.jfl";
    const std::string archive = dir / "arc.jfl";
};

TEST_F(WriteFailure, EachWriteSiteFailsCleanly) {
    const std::int64_t packedSize = PackedSize();
    struct Site {
        const char* where;
        std::int64_t budget;  // bytes written before the disk is full
        std::string error;
        std::function<void()> run;
        std::function<void()> expectLeft;  // what the failure leaves on disk
    };
    // A failed pack leaves the archive it was to replace as it was, and nothing beside it.
    const Bytes previous = ArchiveOfStreams({{"old.txt", LiteralChunks(ToBytes("old"))}});
    std::set<std::string> namesBefore;
    const auto packedAsBefore = [&] {
        EXPECT_EQ(ReadFile(packed), previous);
        EXPECT_EQ(NamesIn(dir.Str()), namesBefore) << "nothing is left beside it";
    };
    const auto unpack = [&] { RunUnpackCommand(archive, dir.Str()); };
    const Site sites[] = {
        {"pack: the table's room", 100, "Stream write error", [&] { RunPackCommand(packed, src); },
         packedAsBefore},
        {"pack: a member's data", 600000, "Stream write error",
         [&] { RunPackCommand(packed, src); }, packedAsBefore},
        {"pack: the finished table", packedSize, "Stream write error",
         [&] { RunPackCommand(packed, src); }, packedAsBefore},
        {"unpack: a member's file", 64 * 1024, "Stream write error", unpack,
         [&] {
             EXPECT_EQ(ReadText(Out("first")), "one") << "the entry before is whole";
             EXPECT_FALSE(fs::exists(Out("big"))) << "no cut-off file looks like the member";
             EXPECT_FALSE(fs::exists(Out("last"))) << "the unpack ended at the fault";
         }},
        {"unpack: the description file", 100, kDiskFull,
         [&] {
             options.Describe = true;
             unpack();
         },
         [&] {
             EXPECT_EQ(ReadFile(options.Path).size(), 100u) << "it keeps what was written";
             EXPECT_TRUE(fs::is_empty(dir / "arc")) << "no entry is written after the fault";
         }},
    };
    const Bytes archiveBefore = ReadFile(archive);
    for (const Site& site : sites) {
        SCOPED_TRACE(site.where);
        fs::remove_all(dir / "arc");
        WriteFile(packed, previous);
        options.Describe = false;
        namesBefore = NamesIn(dir.Str());
        std::string error;
        {
            const WritesFailAfter full(site.budget);
            error = ErrorOf(site.run);
        }
        EXPECT_EQ(error, site.error);
        EXPECT_EQ(JFLFileStream, nullptr) << "the failed command closed its archive";
        site.expectLeft();
        EXPECT_EQ(ReadFile(archive), archiveBefore) << "the archive is only read";

        EXPECT_EQ(ErrorOf(site.run), "") << "the same command goes through with room again";
        if (std::string(site.where).starts_with("pack")) {
            EXPECT_EQ(static_cast<std::int64_t>(ReadFile(packed).size()), packedSize);
        }
    }
    EXPECT_EQ(ReadFile(Out("big")), RandomBytes(kBig, 2));
}

}  // namespace
}  // namespace kelvorn_test
