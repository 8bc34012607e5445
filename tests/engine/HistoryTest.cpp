// The history of an archive's changes: sequences of changes over archives that hold every
// oddity an edit keeps (gaps, bytes after names, reserved fields, shared and overlapping
// ranges), undone step by step and redone, byte for byte at each step; a history shared by
// every path of one file and kept apart for two files of one name; undo refused over an archive
// another program changed, and over a history that is damaged, without a third version ever
// written; a history that cannot be written, and the budget; a process killed at each moment of
// a change, an undo and a redo.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "HistoryStore.h"
#include "TestSupport.h"
#include "jfl/ArchiveEditing.h"
#include "jfl/History.h"
#include "jfl/JFLCommands.h"
#include "jfl/Paths.h"
#include "jfl/Text.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* before = std::getenv(name)) previous_ = before;
        Set(value);
    }
    ~ScopedVariable() { Set(previous_.value_or("")); }

  private:
    void Set(const std::string& value) {
#ifdef _WIN32
        _putenv_s(name_, value.c_str());
#else
        if (value.empty())
            ::unsetenv(name_);
        else
            ::setenv(name_, value.c_str(), 1);
#endif
    }
    const char* name_;
    std::optional<std::string> previous_;
};

// An archive as another program might have written it: bytes before the first member, between
// members and after the last; data not in table order; bytes after names' NULs; reserved fields
// set; two entries sharing one range; an empty entry.
Bytes OddArchive() {
    const std::int32_t start = static_cast<std::int32_t>(DataStart(6));
    const Bytes a = LiteralChunks(ToBytes("first member"));
    const Bytes b = LiteralChunks(Distinct(400, 3));
    const Bytes c = LiteralChunks(ToBytes("shared by two"));
    const Bytes d = LiteralChunks(Distinct(900, 4));
    const std::int32_t bAt = start + 3;                                      // "GAP" before it
    const std::int32_t aAt = bAt + static_cast<std::int32_t>(b.size()) + 2;  // "zz" between
    const std::int32_t cAt = aAt + static_cast<std::int32_t>(a.size());
    const std::int32_t dAt = cAt + static_cast<std::int32_t>(c.size());
    const auto last = [](const Bytes& s) { return static_cast<std::int32_t>(s.size()) - 1; };
    return ArchiveBytes({{aAt, last(a), std::string("a.txt\0old name", 14), 7, -3},
                         {bAt, last(b), "b.bmp", 0, 0x12345678},
                         {cAt, last(c), "c.txt", -1, 0},
                         {cAt, last(c), std::string("alias.txt\0\x01\x02", 12), 0, 9},
                         {dAt, -1, "empty", 5, 5},
                         {dAt, last(d), "d.dat", 1, 2}},
                        Concat({ToBytes("GAP"), b, ToBytes("zz"), a, c, d, ToBytes("~~~")}));
}

// Two entries whose ranges overlap, which an edit may only drop together.
Bytes OverlappingArchive() {
    const std::int32_t start = static_cast<std::int32_t>(DataStart(2));
    return ArchiveBytes({{start, 6, "a.txt"}, {start + 4, 1, "b.txt"}},
                        Bytes{0x03, 'x', 'y', 'z', 0x02, 'p', 'q'});
}

class History : public EngineTest {
  protected:
    OwnStateFolder state;  // each test's history apart
    std::string archive = dir / "game.jfl";
    RecordingLog warnings;

    TJFLSinks Sinks() {
        TJFLSinks sinks = EngineTest::Sinks();
        sinks.Warnings = &warnings;
        return sinks;
    }
    std::string File(const std::string& name, const Bytes& bytes) {
        fs::create_directories(dir / "files");
        const std::string path = JoinPath(dir / "files", name);
        WriteFile(path, bytes);
        return path;
    }
    std::string Edit(const std::function<void(TJFLEdit&)>& plan, const std::string& path = "",
                     const std::string& command = "edit") {
        return ErrorOf([&] {
            TJFLArchive edited;
            EditJFLArchive(edited, path.empty() ? archive : path, {}, Sinks(), plan, command);
        });
    }
    std::string Pack(const std::string& folder) {
        return ErrorOf([&] {
            TJFLArchive packed;
            PackJFLArchive(packed, {archive, folder, std::nullopt, true, {}}, Sinks());
        });
    }
    std::string Undo(const std::string& path = "") {
        return ErrorOf([&] { UndoJFLArchive(path.empty() ? archive : path, Sinks()); });
    }
    std::string Redo(const std::string& path = "") {
        return ErrorOf([&] { RedoJFLArchive(path.empty() ? archive : path, Sinks()); });
    }
    // A folder of files to pack.
    std::string Folder(const std::string& name,
                       const std::vector<std::pair<std::string, Bytes>>& files) {
        const std::string folder = dir / name;
        fs::create_directories(folder);
        for (const auto& [file, bytes] : files) WriteFile(JoinPath(folder, file), bytes);
        return folder;
    }
    // The one archive history in the store.
    fs::path HistoryFolder() {
        for (const auto& e : fs::directory_iterator(HistoryRoot())) return e.path();
        return {};
    }
    std::int64_t StoreSize() {
        std::int64_t total = 0;
        for (const auto& e : fs::recursive_directory_iterator(state.Path()))
            if (e.is_regular_file()) total += static_cast<std::int64_t>(e.file_size());
        return total;
    }
    platform::TVersionStamp StampOf(const std::string& path) {
        platform::TVersionStamp stamp;
        EXPECT_TRUE(platform::VersionStampAt(path, stamp));
        return stamp;
    }
};

// ---- Undone and redone, byte for byte ------------------------------------------------------

class Sequences;

struct Sequence {
    const char* Label;
    std::function<Bytes()> Start;
    // Each change, run by the test; "" when it goes through.
    std::vector<std::function<std::string(Sequences&)>> Changes;
};

void PrintTo(const Sequence& s, std::ostream* os) {
    *os << s.Label;
}

class Sequences : public History, public ::testing::WithParamInterface<Sequence> {
  public:
    using History::archive;
    using History::dir;
    using History::Edit;
    using History::File;
    using History::Folder;
    using History::Pack;
};

std::vector<Sequence> SequenceCases() {
    using H = Sequences;
    return {
        {"each edit kind over gaps, bytes after names, reserved fields and shared ranges",
         OddArchive,
         {[](H& t) {
              return t.Edit(
                  [&](TJFLEdit& e) { PlanJFLReplace(e, 1, t.File("big", Distinct(5000, 9))); });
          },
          [](H& t) {
              return t.Edit([&](TJFLEdit& e) {
                  PlanJFLAdd(e, t.File("n1", ToBytes("one")), "n1", false);
                  PlanJFLAdd(e, t.File("n2", Distinct(300, 2)), "n2", false);
              });
          },
          [](H& t) { return t.Edit([](TJFLEdit& e) { PlanJFLRemove(e, 2); }); },
          [](H& t) { return t.Edit([](TJFLEdit& e) { PlanJFLRename(e, 0, "first.txt"); }); },
          [](H& t) {
              return t.Edit([&](TJFLEdit& e) {
                  PlanJFLAdd(e, t.File("d.dat", ToBytes("d, new")), "d.dat", true);
              });
          },
          [](H& t) {
              return t.Edit([](TJFLEdit& e) {
                  for (std::int32_t i = 0; i < e.Archive->Count(); ++i) PlanJFLRemove(e, i);
              });
          }}},
        {"packs over the archive with edits between them",
         OddArchive,
         {[](H& t) {
              return t.Pack(
                  t.Folder("one", {{"x.bin", Distinct(2000, 5)}, {"y.txt", ToBytes("y")}}));
          },
          [](H& t) {
              return t.Edit(
                  [&](TJFLEdit& e) { PlanJFLAdd(e, t.File("z", ToBytes("zed")), "z", false); });
          },
          [](H& t) {
              return t.Pack(t.Folder("two", {{"only.bin", Distinct(700, 6)}}));
          },
          [](H& t) { return t.Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }); }}},
        {"updates with removals after an unpack",
         [] {
             return ArchiveOfStreams({{"keep.bin", LiteralChunks(Distinct(600, 1))},
                                      {"edit.txt", LiteralChunks(ToBytes("before"))},
                                      {"gone.bin", LiteralChunks(Distinct(900, 2))},
                                      {"also.bin", LiteralChunks(ToBytes("also"))}});
         },
         {[](H& t) {
              RunUnpackCommand(t.archive, t.dir.Str());
              const std::string out = t.dir / "game";
              WriteFile(JoinPath(out, "edit.txt"), ToBytes("after, and longer"));
              WriteFile(JoinPath(out, "new.bin"), Distinct(1200, 3));
              fs::remove(JoinPath(out, "gone.bin"));
              return t.Edit([&](TJFLEdit& e) { PlanJFLUpdate(e, out, true); });
          },
          [](H& t) {
              const std::string out = t.dir / "game";
              fs::remove(JoinPath(out, "keep.bin"));
              fs::remove(JoinPath(out, "also.bin"));
              WriteFile(JoinPath(out, "edit.txt"), ToBytes("third"));
              return t.Edit([&](TJFLEdit& e) { PlanJFLUpdate(e, out, true); });
          }}},
        {"overlapping ranges removed together, then new members",
         OverlappingArchive,
         {[](H& t) {
              return t.Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0), PlanJFLRemove(e, 1); });
          },
          [](H& t) {
              return t.Edit(
                  [&](TJFLEdit& e) { PlanJFLAdd(e, t.File("n", Distinct(250, 8)), "n", false); });
          }}},
        {"an archive of no entries grows and shrinks",
         [] { return ArchiveBytes({}, {}); },
         {[](H& t) {
              return t.Edit(
                  [&](TJFLEdit& e) { PlanJFLAdd(e, t.File("a", ToBytes("a")), "a", false); });
          },
          [](H& t) {
              return t.Edit(
                  [&](TJFLEdit& e) { PlanJFLAdd(e, t.File("b", Distinct(128, 1)), "b", false); });
          },
          [](H& t) { return t.Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }); }}},
    };
}

TEST_P(Sequences, EveryVersionComesBackByteForByte) {
    const Sequence& s = GetParam();
    WriteFile(archive, s.Start());
    std::vector<Bytes> versions = {ReadFile(archive)};
    for (const auto& change : s.Changes) {
        ASSERT_EQ(change(*this), "");
        versions.push_back(ReadFile(archive));
        ASSERT_NE(versions.back(), versions[versions.size() - 2]) << "each change changes it";
    }
    EXPECT_TRUE(warnings.Lines.empty()) << warnings.Lines.front();
    const std::size_t n = versions.size() - 1;
    EXPECT_EQ(ReadJFLHistory(archive).Versions.size(), n);
    // Back and forth twice: the second time undo works from what redo kept, and redo from
    // what undo kept.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (std::size_t k = n; k > 0; --k) {
            ASSERT_EQ(Undo(), "") << k;
            EXPECT_EQ(ReadFile(archive), versions[k - 1]) << "after undoing change " << k;
        }
        EXPECT_EQ(Undo(), "Nothing to undo in " + Quoted(archive));
        EXPECT_EQ(ReadFile(archive), versions[0]);
        for (std::size_t k = 1; k <= n; ++k) {
            ASSERT_EQ(Redo(), "") << k;
            EXPECT_EQ(ReadFile(archive), versions[k]) << "after redoing change " << k;
        }
        EXPECT_EQ(Redo(), "Nothing to redo in " + Quoted(archive));
        EXPECT_EQ(ReadFile(archive), versions[n]);
    }
    // For the record: what the history takes beside what every version together would.
    std::size_t all = 0;
    for (const Bytes& v : versions) all += v.size();
    RecordProperty("history_bytes", static_cast<int>(StoreSize()));
    RecordProperty("versions_bytes", static_cast<int>(all));
}

INSTANTIATE_TEST_SUITE_P(History, Sequences, ::testing::ValuesIn(SequenceCases()));

TEST_F(History, ItTellsEachChangeAndWhetherItIsUndone) {
    WriteFile(archive, OddArchive());
    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 2), PlanJFLRemove(e, 3); }, "", "delete"),
              "");
    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRename(e, 0, "one.txt"); }, "", "rename"), "");
    ASSERT_EQ(Pack(Folder("src", {{"p.bin", ToBytes("p")}})), "");
    ASSERT_EQ(Undo(), "");

    const TJFLHistory history = ReadJFLHistory(archive);
    EXPECT_EQ(history.Archive, platform::CanonicalPath(archive));
    EXPECT_TRUE(history.Current);
    ASSERT_EQ(history.Versions.size(), 3u);
    std::vector<std::string> told;
    for (const TJFLHistoryVersion& v : history.Versions) {
        std::string line = JFLVersionCaption(v) + (v.Undone ? " (undone)" : "");
        for (const TJFLEditChange& c : v.Changes) line += "; " + JFLChangeLine(c);
        told.push_back(line);
    }
    EXPECT_EQ(told, (std::vector<std::string>{
                        "pack (undone)",
                        "rename of 1 member; renamed: a.txt -> one.txt",
                        "delete of 2 members; removed: c.txt; removed: alias.txt",
                    }));
    ASSERT_NE(history.NextUndo(), nullptr);
    ASSERT_NE(history.NextRedo(), nullptr);
    EXPECT_EQ(JFLVersionCaption(*history.NextUndo()), "rename of 1 member");
    EXPECT_EQ(JFLVersionCaption(*history.NextRedo()), "pack");
    EXPECT_GE(history.Versions[0].When, history.Versions[2].When);
}

TEST_F(History, ANewChangeAfterAnUndoDropsWhatCouldBeRedone) {
    WriteFile(archive, OddArchive());
    const Bytes v0 = ReadFile(archive);
    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 1); }), "");
    const Bytes v1 = ReadFile(archive);
    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }), "");
    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRename(e, 0, "x"); }), "");
    ASSERT_EQ(Undo(), "");
    ASSERT_EQ(Undo(), "");
    ASSERT_EQ(ReadFile(archive), v1);

    ASSERT_EQ(Edit([&](TJFLEdit& e) { PlanJFLAdd(e, File("n", ToBytes("n")), "n", false); }), "");
    const Bytes branched = ReadFile(archive);
    EXPECT_EQ(Redo(), "Nothing to redo in " + Quoted(archive));
    EXPECT_EQ(ReadFile(archive), branched);
    EXPECT_EQ(ReadJFLHistory(archive).Versions.size(), 2u);
    ASSERT_EQ(Undo(), "");
    EXPECT_EQ(ReadFile(archive), v1);
    ASSERT_EQ(Undo(), "");
    EXPECT_EQ(ReadFile(archive), v0);
    ASSERT_EQ(Redo(), "");
    ASSERT_EQ(Redo(), "");
    EXPECT_EQ(ReadFile(archive), branched);
}

// The main window's Pack goes through the default archive with the sinks bound for it: a pack
// over an archive is recorded there too, and what its history cannot keep is told in the log
// pane, the one place that window has for it.
TEST_F(History, TheMainWindowsPackOverAnArchiveIsRecorded) {
    WriteFile(archive, OddArchive());
    const Bytes before = ReadFile(archive);
    const std::string src = Folder("src", {{"p.bin", Distinct(900, 3)}});
    RunPackCommand(archive, src);
    const Bytes packed = ReadFile(archive);
    const TJFLHistory history = ReadJFLHistory(archive);
    ASSERT_EQ(history.Versions.size(), 1u);
    EXPECT_EQ(JFLVersionCaption(history.Versions[0]), "pack");
    ASSERT_EQ(Undo(), "");
    EXPECT_EQ(ReadFile(archive), before);

    fs::remove_all(state.Path() / "kelvorn");
    WriteFile((state.Path() / "kelvorn").string(), ToBytes("not a folder"));
    log.Lines.clear();
    RunPackCommand(archive, src);
    EXPECT_EQ(ReadFile(archive), packed);
    ASSERT_FALSE(log.Lines.empty());
    EXPECT_EQ(log.Lines.back().rfind(
                  "This change of " + Quoted(archive) + " cannot be undone: its history (", 0),
              0u)
        << log.Lines.back();
}

// A step left pending is settled by the new version's identity, known before it takes the
// archive's name: that must be the identity of the file then in place, on every system.
TEST_F(History, ANewVersionKeepsItsIdentityOnceInPlace) {
    WriteFile(archive, OddArchive());
    TFileStream out(archive, TFileMode::Replace);
    out.Write("new", 3);
    platform::TFileStamp before;
    ASSERT_TRUE(out.Stamp(before));
    out.Close();
    platform::TVersionStamp placed;
    ASSERT_TRUE(out.Placed(placed));
    EXPECT_EQ(placed.File.Device, before.Device);
    EXPECT_EQ(placed.File.File, before.File);
    EXPECT_EQ(placed, StampOf(archive));
}

// ---- One history per file ------------------------------------------------------------------

TEST_F(History, OneFileHasOneHistoryWhateverPathNamesIt) {
    WriteFile(archive, OddArchive());
    const Bytes v0 = ReadFile(archive);
    const std::string absolute = fs::absolute(archive).string();
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.Path());
    const std::string relative = "game.jfl";
    std::vector<std::string> paths = {relative, absolute};
#ifndef _WIN32
    const std::string linked = dir / "link.jfl";
    fs::create_symlink(archive, linked);
    paths.push_back(linked);
#endif
    std::vector<Bytes> versions = {v0};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ASSERT_EQ(
            Edit([i](TJFLEdit& e) { PlanJFLRemove(e, static_cast<std::int32_t>(i)); }, paths[i]),
            "");
        versions.push_back(ReadFile(absolute));
    }
    // Undone through the paths in the other order: each undo takes back the change made
    // through another path.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(ReadJFLHistory(paths[i]).Versions.size(), paths.size());
        ASSERT_EQ(Undo(paths[i]), "") << paths[i];
        EXPECT_EQ(ReadFile(absolute), versions[paths.size() - 1 - i]);
    }
    fs::current_path(cwd);
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink(linked)) << "the link still names the archive";
#endif
}

TEST_F(History, TwoArchivesOfOneNameHaveHistoriesOfTheirOwn) {
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    const std::string one = JoinPath(dir / "one", "game.jfl");
    const std::string two = JoinPath(dir / "two", "game.jfl");
    WriteFile(one, OddArchive());
    WriteFile(two, OddArchive());
    const Bytes before = ReadFile(one);
    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }, one), "");
    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 1); }, two), "");
    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 1); }, two), "");
    const Bytes twoNow = ReadFile(two);

    EXPECT_NE(ReadJFLHistory(one).Folder, ReadJFLHistory(two).Folder);
    EXPECT_EQ(ReadJFLHistory(one).Versions.size(), 1u);
    ASSERT_EQ(Undo(one), "");
    EXPECT_EQ(ReadFile(one), before);
    EXPECT_EQ(Undo(one), "Nothing to undo in " + Quoted(one));
    EXPECT_EQ(ReadFile(two), twoNow);
    EXPECT_EQ(ReadJFLHistory(two).Versions.size(), 2u);
}

// ---- Refusals ------------------------------------------------------------------------------

// Undo writes an exact earlier version or nothing: over an archive that another program changed
// (even one that put its size and modification time back) it refuses, and the next change that
// Kelvorn makes starts the history afresh.
TEST_F(History, UndoRefusesAnArchiveThatAnotherProgramChanged) {
    struct {
        const char* Label;
        std::function<void()> Change;
    } const cases[] = {
        {"a byte changed in place, its modification time put back",
         [&] {
             const auto written = fs::last_write_time(archive);
             Bytes bytes = ReadFile(archive);
             bytes[bytes.size() - 1] ^= 1;
             {
                 std::fstream f(archive, std::ios::in | std::ios::out | std::ios::binary);
                 f.write(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<std::streamsize>(bytes.size()));
             }
             fs::last_write_time(archive, written);
         }},
        {"replaced by a copy of the same bytes",
         [&] {
             fs::copy_file(archive, dir / "copy");
             fs::rename(dir / "copy", archive);
         }},
        {"replaced by another archive",
         [&] {
             WriteFile(archive, ArchiveOfStreams({{"other", LiteralChunks(ToBytes("o"))}}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const OwnStateFolder own;
        fs::remove(archive);
        WriteFile(archive, OddArchive());
        ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }), "");
        ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }), "");
        ASSERT_EQ(Undo(), "");
        c.Change();
        const Bytes changed = ReadFile(archive);
        const platform::TVersionStamp stamp = StampOf(archive);
        for (const bool undo : {true, false}) {
            const std::string error = undo ? Undo() : Redo();
            EXPECT_EQ(error, Quoted(archive) + (undo ? " not undone" : " not redone") +
                                 ": another program changed it since Kelvorn last wrote it");
            EXPECT_EQ(ReadFile(archive), changed);
            EXPECT_EQ(StampOf(archive), stamp) << "not even written again";
        }
        EXPECT_FALSE(ReadJFLHistory(archive).Current);

        ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRename(e, 0, "renamed"); }), "");
        EXPECT_EQ(ReadJFLHistory(archive).Versions.size(), 1u);
        ASSERT_EQ(Undo(), "");
        EXPECT_EQ(ReadFile(archive), changed);
        EXPECT_EQ(Undo(), "Nothing to undo in " + Quoted(archive));
    }
}

// A history damaged or partly removed never makes undo write anything but an exact earlier
// version: it refuses, the archive not even written again, and the next change goes on.
TEST_F(History, ADamagedHistoryRefusesAndWritesNothing) {
    const auto newest = [&](const std::string& extension) {
        fs::path found;
        for (const auto& e : fs::directory_iterator(HistoryFolder()))
            if (e.path().extension() == extension &&
                (found.empty() || fs::last_write_time(e.path()) >= fs::last_write_time(found)))
                found = e.path();
        return found;
    };
    const auto cut = [](const fs::path& p, std::uintmax_t by) {
        fs::resize_file(p, fs::file_size(p) - by);
    };
    const auto flip = [](const fs::path& p, std::int64_t at) {
        Bytes bytes = ReadFile(p.string());
        bytes[static_cast<std::size_t>(at < 0 ? static_cast<std::int64_t>(bytes.size()) + at
                                              : at)] ^= 0x40;
        const auto written = fs::last_write_time(p);
        std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
        f.close();
        fs::last_write_time(p, written);
    };
    const std::string damaged = Quoted(archive) + " not undone: its history (";
    struct {
        const char* Label;
        int UndosFirst;  // undos before the damage: 1 reaches the pack's record
        std::function<void()> Damage;
        std::string Error;  // what the refusal says (a part of it)
    } const cases[] = {
        {"a recipe cut short", 0, [&] { cut(newest(".kvr"), 7); }, damaged},
        {"a recipe's kept bytes garbled", 0, [&] { flip(newest(".kvr"), -3); },
         "its checksum does not match"},
        {"a recipe's head garbled", 0, [&] { flip(newest(".kvr"), 12); }, damaged},
        {"a recipe gone", 0, [&] { fs::remove(newest(".kvr")); }, damaged},
        {"a version kept whole changed in place, its time put back", 1,
         [&] { flip(newest(".version"), 40); }, damaged},
        {"a version kept whole cut short", 1, [&] { cut(newest(".version"), 1); }, damaged},
        {"the state cut short", 0, [&] { cut(HistoryFolder() / "state", 20); }, damaged},
        {"the state garbled", 0, [&] { flip(HistoryFolder() / "state", 30); }, damaged},
        {"the state gone", 0, [&] { fs::remove(HistoryFolder() / "state"); },
         "Nothing to undo in " + Quoted(archive)},
        {"the history's folder a file", 0,
         [&] {
             const fs::path folder = HistoryFolder();
             fs::remove_all(folder);
             WriteFile(folder.string(), ToBytes("in the way"));
         },
         Quoted(archive) + " not undone: its history cannot be read: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const OwnStateFolder own;
        fs::remove(archive);
        WriteFile(archive, OddArchive());
        ASSERT_EQ(Pack(Folder("src", {{"p.bin", Distinct(3000, 2)}, {"q.txt", ToBytes("q")}})), "");
        ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }), "");
        for (int i = 0; i < c.UndosFirst; ++i) ASSERT_EQ(Undo(), "");
        c.Damage();
        const Bytes before = ReadFile(archive);
        const platform::TVersionStamp stamp = StampOf(archive);
        const std::string error = Undo();
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
        EXPECT_EQ(ReadFile(archive), before);
        EXPECT_EQ(StampOf(archive), stamp) << "no version written";
        // A change goes on whatever the history's state: recorded again where it can be.
        warnings.Lines.clear();
        ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRename(e, 0, "after"); }), "");
        const Bytes edited = ReadFile(archive);
        if (c.Label == std::string("the history's folder a file")) {
            ASSERT_EQ(warnings.Lines.size(), 1u);
            EXPECT_NE(warnings.Lines[0].find(" cannot be undone: its history ("), std::string::npos)
                << warnings.Lines[0];
            continue;
        }
        ASSERT_EQ(Undo(), "");
        EXPECT_EQ(ReadFile(archive), before);
        ASSERT_EQ(Redo(), "");
        EXPECT_EQ(ReadFile(archive), edited);
    }
}

TEST_F(History, ALostDescriptionLeavesTheVersionUndoable) {
    WriteFile(archive, OddArchive());
    const Bytes before = ReadFile(archive);
    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }), "");
    for (const auto& e : fs::directory_iterator(HistoryFolder()))
        if (e.path().extension() == ".what") fs::resize_file(e.path(), 3);
    const TJFLHistory history = ReadJFLHistory(archive);
    ASSERT_EQ(history.Versions.size(), 1u);
    EXPECT_FALSE(history.Versions[0].Described);
    EXPECT_EQ(JFLVersionCaption(history.Versions[0]), "edit of 1 member");
    ASSERT_EQ(Undo(), "");
    EXPECT_EQ(ReadFile(archive), before);
}

// ---- A history that cannot keep the change --------------------------------------------------

TEST_F(History, AChangeGoesOnWhenItsHistoryCannotKeepIt) {
    struct {
        const char* Label;
        std::function<void(const fs::path& stateFolder)> Arrange;
        std::optional<std::string> Budget;
        std::string Warning;  // a part of it; "" for none
    } const cases[] = {
        {"the state folder's kelvorn is a file",
         [](const fs::path& s) {
             fs::remove_all(s / "kelvorn");
             WriteFile((s / "kelvorn").string(), ToBytes("not a folder"));
         },
         std::nullopt, " cannot be undone: its history ("},
        {"the record alone passes the budget", [](const fs::path&) {}, "100",
         " cannot be undone: what it takes out ("},
        {"the history turned off", [](const fs::path&) {}, "0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const OwnStateFolder own;
        fs::remove(archive);
        WriteFile(archive, OddArchive());
        // A change the history holds; a change it cannot keep leaves it no way back past itself.
        ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRename(e, 5, "five"); }), "");
        c.Arrange(own.Path());
        std::optional<ScopedVariable> budget;
        if (c.Budget) budget.emplace("KELVORN_HISTORY_BUDGET", *c.Budget);
        warnings.Lines.clear();
        ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }), "");
        const Bytes edited = ReadFile(archive);
        EXPECT_EQ(WithArchive(archive, [](TJFLArchive& a) { return a.Count(); }), 5);
        if (c.Warning.empty()) {
            EXPECT_TRUE(warnings.Lines.empty());
        } else {
            ASSERT_EQ(warnings.Lines.size(), 1u);
            EXPECT_EQ(warnings.Lines[0].rfind("This change of " + Quoted(archive), 0), 0u)
                << warnings.Lines[0];
            EXPECT_NE(warnings.Lines[0].find(c.Warning), std::string::npos) << warnings.Lines[0];
        }
        const std::string undo = Undo();
        EXPECT_TRUE(undo == "Nothing to undo in " + Quoted(archive) ||
                    undo.find("another program changed it") != std::string::npos)
            << undo;
        EXPECT_EQ(ReadFile(archive), edited);
    }
}

// The budget bounds the whole store: the oldest records go first, whichever archive they are
// of, each history losing its oldest done change first.
TEST_F(History, TheBudgetDropsTheOldestRecordsFirst) {
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const std::string a = JoinPath(dir / "a", "game.jfl");
    const std::string b = JoinPath(dir / "b", "game.jfl");
    const auto big = [](int seed) {
        std::vector<std::pair<std::string, Bytes>> members;
        for (int i = 0; i < 4; ++i)
            members.push_back({JFLFile::Concat("m", i), LiteralChunks(Distinct(4000, seed + i))});
        return ArchiveOfStreams(members);
    };
    WriteFile(a, big(10));
    WriteFile(b, big(20));
    // Three large changes of A, then three of B; times apart, so that "oldest" is clear.
    for (const std::string& path : std::vector<std::string>{a, b}) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }, path), "");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    const std::vector<TJFLHistoryVersion> aBefore = ReadJFLHistory(a).Versions;
    const std::int64_t full = StoreSize();
    // Room for everything but about one of A's records: the next change of B (a small one)
    // pushes A's oldest out, and nothing of B.
    const ScopedVariable budget("KELVORN_HISTORY_BUDGET", std::to_string(full - 1000));
    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRename(e, 0, "renamed"); }, b), "");
    EXPECT_TRUE(warnings.Lines.empty());
    EXPECT_LE(StoreSize(), full - 1000);
    const std::vector<TJFLHistoryVersion> aAfter = ReadJFLHistory(a).Versions;
    ASSERT_LT(aAfter.size(), aBefore.size());
    ASSERT_FALSE(aAfter.empty());
    for (std::size_t i = 0; i < aAfter.size(); ++i)
        EXPECT_EQ(aAfter[i].When, aBefore[i].When) << "the newest stay";
    EXPECT_EQ(ReadJFLHistory(b).Versions.size(), 4u);
    // What is left still goes back, as far as it reaches.
    for (std::size_t i = 0; i < aAfter.size(); ++i) ASSERT_EQ(Undo(a), "");
    EXPECT_EQ(Undo(a), "Nothing to undo in " + Quoted(a));
}

// An undo or a redo keeps what it replaces, which the budget may have no room for: older
// records make room, never the change being undone or redone.
TEST_F(History, TheBudgetNeverTakesTheChangeInHand) {
    WriteFile(archive, OddArchive());
    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }), "");
    const Bytes v1 = ReadFile(archive);
    ASSERT_EQ(Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }), "");
    const Bytes v2 = ReadFile(archive);
    const ScopedVariable budget("KELVORN_HISTORY_BUDGET", "1");
    ASSERT_EQ(Undo(), "");
    EXPECT_EQ(ReadFile(archive), v1);
    ASSERT_EQ(Redo(), "");
    EXPECT_EQ(ReadFile(archive), v2);
    ASSERT_EQ(Undo(), "");
    EXPECT_EQ(ReadFile(archive), v1);
    EXPECT_EQ(Undo(), "Nothing to undo in " + Quoted(archive)) << "the older change made room";
    EXPECT_EQ(ReadFile(archive), v1);
}

#ifndef _WIN32
// ---- Killed at any moment -------------------------------------------------------------------

// A change, an undo and a redo, each killed at every moment of its recording (as a kill would
// end it: no cleanup at all) and run whole: the archive is one of the two versions, whole, and
// the history agrees with whichever is there, so that undo then gives exactly the version
// before it and redo the one after.
TEST_F(History, AKilledStepLeavesOneOfTheTwoVersionsAndAHistoryThatAgrees) {
    std::vector<Bytes> chain;  // the versions, in the order the changes made them
    const auto removeFirst = [&] {
        if (Edit([](TJFLEdit& e) { PlanJFLRemove(e, 0); }) != "") throw std::runtime_error("edit");
    };
    const auto packOver = [&] {
        if (Pack(Folder("src", {{"p.bin", Distinct(5000, 1)}})) != "")
            throw std::runtime_error("pack");
    };
    const auto change = [&](const std::function<void()>& step) {
        step();
        chain.push_back(ReadFile(archive));
    };
    const auto undo = [&] { UndoJFLArchive(archive, Sinks()); };
    const auto redo = [&] { RedoJFLArchive(archive, Sinks()); };
    struct {
        const char* Label;
        std::function<void()> Before;  // the changes before the step killed, each into the chain
        std::function<void()> Step;    // the step, run in a process of its own
        std::size_t From, To;          // the step takes the archive from chain[From] to chain[To]
    } const cases[] = {
        {"an edit", [&] { change(removeFirst); }, removeFirst, 1, 2},
        {"a pack over the archive", [&] { change(removeFirst); }, packOver, 1, 2},
        {"an undo", [&] { change(removeFirst), change(removeFirst); }, undo, 2, 1},
        {"an undo of a pack", [&] { change(removeFirst), change(packOver); }, undo, 2, 1},
        {"a redo", [&] { change(removeFirst), change(removeFirst), undo(); }, redo, 1, 2},
    };
    const char* const moments[] = {"kept", "pending", "linked", "placed", "settled"};
    for (const auto& c : cases) {
        const auto arrange = [&] {
            fs::remove(archive);
            WriteFile(archive, OddArchive());
            chain = {ReadFile(archive)};
            c.Before();
        };
        // The versions when nothing stops the step.
        std::vector<Bytes> versions;
        {
            const OwnStateFolder own;
            arrange();
            c.Step();
            if (c.To == chain.size()) chain.push_back(ReadFile(archive));
            ASSERT_EQ(ReadFile(archive), chain[c.To]);
            versions = chain;
        }
        for (const char* moment : moments) {
            SCOPED_TRACE(std::string(c.Label) + ", killed once " + moment);
            const OwnStateFolder own;
            arrange();
            const std::string stop = moment;
            const pid_t child = ::fork();
            if (child == 0) {
                OnHistoryStep([&](std::string_view step) {
                    if (step == stop) ::_exit(0);  // nothing cleaned up, as after a kill
                });
                try {
                    c.Step();
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            const Bytes now = ReadFile(archive);
            const std::size_t at = now == versions[c.From] ? c.From : c.To;
            ASSERT_EQ(now, versions[at]) << "the archive is one of the two versions, whole";
            // The history agrees with it: undo gives the version before it, redo it again.
            ASSERT_EQ(Undo(), "");
            EXPECT_EQ(ReadFile(archive), versions[at - 1]);
            ASSERT_EQ(Redo(), "");
            EXPECT_EQ(ReadFile(archive), versions[at]);
        }
    }
}
#endif

}  // namespace
}  // namespace kelvorn_test
