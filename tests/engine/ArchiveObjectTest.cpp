// Archives as objects: several open at once, each reporting to its own sinks, beside the default
// archive of the main window's routines; one read on a thread while another is packed on a
// second; and a reader that holds the file only while it reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "DirectoryPacking.h"
#include "TestSupport.h"
#include "jfl/ArchiveExtraction.h"
#include "jfl/DeepCheck.h"
#include "jfl/EntryReading.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

// Runs several TJFLArchive objects beside the default archive and checks that no table, log or
// file handle leaks from one to another. Each object carries its own table and is handed its sinks
// at the call, which lets two threads work without locks as long as each keeps to its own archive.
// The last test follows one reader through close, reopen and a file replaced behind its back.
class ArchiveObject : public EngineTest {
  protected:
    std::string Archive(const std::string& name, const std::vector<std::string>& members) {
        std::vector<std::pair<std::string, Bytes>> streams;
        // Each member holds its own name as content, so a test can derive the expected bytes and
        // lengths from the names alone.
        for (const std::string& m : members) streams.push_back({m, LiteralChunks(ToBytes(m))});
        const std::string path = dir / name;
        WriteFile(path, ArchiveOfStreams(streams));
        return path;
    }
};

TEST_F(ArchiveObject, ArchivesOpenAtOnceKeepTheirTablesAndTheirLogsApart) {
    const std::string a = Archive("a.jfl", {"one.txt", "two.txt"});
    const std::string b = Archive("b.jfl", {"three.txt"});
    const std::string c = Archive("c.jfl", {"four.txt"});
    InitJFLForReading(c);  // the main window's archive stays open meanwhile

    TJFLArchive first, second;
    first.OpenForReading(a);
    second.OpenForReading(b);
    RecordingLog logA, logB;
    // Extraction goes into a folder named after the archive, so both can share one target
    // directory: a.jfl ends up in a/ and b.jfl in b/.
    ExtractFullJFLToDirectory(first, dir.Str(), {&logA});
    ExtractFullJFLToDirectory(second, dir.Str(), {&logB});
    first.Close();
    second.Close();

    EXPECT_EQ(logA.Lines.front(), " Files info : (2) :");
    EXPECT_EQ(logB.Lines.front(), " Files info : (1) :");
    EXPECT_EQ(ReadFile(dir / "a/two.txt"), ToBytes("two.txt"));
    EXPECT_EQ(ReadFile(dir / "b/three.txt"), ToBytes("three.txt"));
    EXPECT_TRUE(log.Lines.empty()) << "the bound log heard nothing";

    // The default archive was not touched by either.
    EXPECT_EQ(GetNumberOfEntries(), 1);
    EXPECT_EQ(JFLFileName, c);
    RunUnpackCommand(c, dir.Str());
    EXPECT_EQ(ReadFile(dir / "c/four.txt"), ToBytes("four.txt"));
    EXPECT_EQ(first.Count(), 2) << "a closed archive keeps its table";
}

TEST_F(ArchiveObject, OneIsReadOnAThreadWhileAnotherIsPackedOnASecond) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("m" + std::to_string(i) + ".bin");
    const std::string read = Archive("read.jfl", names);
    const std::string src = dir / "src";
    fs::create_directories(src);
    // Every file gets a different seed, so a mix-up between members would show in the contents.
    for (int i = 0; i < 300; ++i) WriteFile(src + "/f" + std::to_string(i), Distinct(700, i + 1));

    // Each of these is written by one thread and read here only after the joins, so no lock is
    // needed.
    std::string readError, packError;
    std::int64_t decoded = 0;
    std::thread reader([&] {
        // An exception that leaves a thread's function ends the whole process, so it is caught and
        // its text carried out to be checked after the join.
        try {
            for (int round = 0; round < 20; ++round) {
                TJFLArchive archive;
                archive.OpenForReading(read);
                for (const TJFLListedEntry& e : ListJFLEntries(archive)) decoded += e.Length;
                if (!DeepCheckJFL(archive).empty()) readError = "findings in a sound archive";
            }
        } catch (const std::exception& e) {
            readError = e.what();
        }
    });
    RecordingLog packLog;
    std::thread packer([&] {
        try {
            TJFLArchive archive;
            archive.OpenForWriting(dir / "packed.jfl");
            CreateFullJFLFromDirectory(archive, src, {&packLog});
            // The packed file takes its name only on closing, and the unpacking below needs it
            // there.
            archive.Close();
        } catch (const std::exception& e) {
            packError = e.what();
        }
    });
    reader.join();
    packer.join();
    EXPECT_EQ(readError, "");
    EXPECT_EQ(packError, "");
    std::int64_t expected = 0;
    for (const std::string& n : names) expected += static_cast<std::int64_t>(n.size());
    // The names are 10 of 6 characters, 90 of 7 and 200 of 8, together 2290 bytes, so twenty
    // rounds must give 45800.
    EXPECT_EQ(decoded, 20 * expected);

    const std::string out = dir / "out";
    fs::create_directories(out);
    RunUnpackCommand(dir / "packed.jfl", out);
    // Every 37th file is a sample of nine, from f0 to f296.
    for (int i = 0; i < 300; i += 37)
        EXPECT_EQ(ReadFile(out + "/packed/f" + std::to_string(i)), Distinct(700, i + 1));
    // One line for the run and five for each packed file, 1501 in all.
    EXPECT_EQ(packLog.Lines.size(), 1u + 300u * 5u);
}

TEST_F(ArchiveObject, AReaderHoldsTheFileOnlyWhileItReads) {
    const std::string path = Archive("r.jfl", {"a.txt", "b.txt"});
    TJFLArchive reader;
    reader.OpenForReading(path);
    reader.Close();
    EXPECT_FALSE(reader.ChangedOnDisk());

    // Closed, it holds nothing: another writer takes the file.
    {
        TJFLArchive other;
        other.OpenForReading(path);
        other.Close();
    }
    // Reopen goes on with the table already read, so it is allowed only while the file is still
    // the one that table came from.
    reader.Reopen();
    EXPECT_EQ(ListJFLEntries(reader).size(), 2u);
    reader.Close();

    // A new version under the name: the table in hand no longer describes it.
    fs::remove(path);
    Archive("r.jfl", {"a.txt", "b.txt", "c.txt"});
    EXPECT_TRUE(reader.ChangedOnDisk());
    // The refusal leaves the reader closed. Only a fresh OpenForReading, which reads the table
    // again, makes it usable, and the count then goes from 2 to 3.
    EXPECT_EQ(ErrorOf([&] { reader.Reopen(); }), "\"" + path + "\" has changed since it was read");
    EXPECT_FALSE(reader.IsOpen());
    reader.OpenForReading(path);
    EXPECT_EQ(reader.Count(), 3);
    reader.Close();
    EXPECT_FALSE(reader.ChangedOnDisk());
    fs::remove(path);
    EXPECT_TRUE(reader.ChangedOnDisk()) << "gone counts as changed";
}

}  // namespace
}  // namespace kelvorn_test
