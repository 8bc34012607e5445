// Fixtures for the engine's tests: archives built as bytes, a scratch directory, and
// recording stand-ins for the log pane, the progress bars, the options and the message box.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "jfl/JFLCommands.h"
#include "jfl/JFLFile.h"
#include "jfl/TestSeams.h"

namespace kelvorn_test {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view s);
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Repeat(std::uint8_t value, std::size_t n);
// Deterministic bytes in which no byte equals the one after it.
Bytes Distinct(std::size_t n, std::uint32_t seed = 1);

// One table record as the format stores it.
struct Entry {
    std::int32_t Offset = 0;
    std::int32_t Size = 0;
    std::string Name;
    std::int32_t Hlam0 = 0;
    std::int32_t Hlam1 = 0;
};

// Count, table, the five zero bytes and the data, exactly as given.
Bytes ArchiveBytes(const std::vector<Entry>& entries, const Bytes& data);
// A table whose members' chunk streams are laid out back to back after the table, each
// member's Offset and Size filled in from its stream.
Bytes ArchiveOfStreams(const std::vector<std::pair<std::string, Bytes>>& members);
// A member stored as the packer stores it without compression: 127-byte literal chunks.
Bytes LiteralChunks(const Bytes& content);

// While it lives, every write after the next `bytes` bytes fails as on a full disk.
class WritesFailAfter {
  public:
    explicit WritesFailAfter(std::int64_t bytes) { JFLFile::platform::FailWritesAfter(bytes); }
    ~WritesFailAfter() { JFLFile::platform::StopFailingWrites(); }
    WritesFailAfter(const WritesFailAfter&) = delete;
    WritesFailAfter& operator=(const WritesFailAfter&) = delete;
};

// A fresh directory under the test temporary directory, removed at the end of the test.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }
    std::string Str() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

// While it lives, what Kelvorn keeps for the user (the history of changes) goes into a fresh
// folder of its own ($XDG_STATE_HOME; %LOCALAPPDATA% on Windows), which it removes at its end;
// the folder set before comes back. Every test program starts with one such folder for all its
// tests, so that none writes into the real state folder.
class OwnStateFolder {
  public:
    OwnStateFolder();
    ~OwnStateFolder();
    OwnStateFolder(const OwnStateFolder&) = delete;
    OwnStateFolder& operator=(const OwnStateFolder&) = delete;
    // The folder the variable names now.
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};
// Sets the state folder's variable to `path` (none: unset).
void SetStateFolderVariable(const std::optional<std::string>& path);

void WriteFile(const std::string& path, const Bytes& bytes);
// The names of the entries of a directory.
std::set<std::string> NamesIn(const std::string& dir);
Bytes ReadFile(const std::string& path);
std::string ReadText(const std::string& path);

class RecordingLog : public JFLFile::TJFLLogPane {
  public:
    void Append(std::string_view line) override { Lines.emplace_back(line); }
    std::vector<std::string> Lines;
};

class RecordingBar : public JFLFile::TJFLProgressBar {
  public:
    void SetMin(std::int32_t v) override {
        Min = v;
        ++Changes;
    }
    void SetMax(std::int32_t v) override {
        Max = v;
        ++Changes;
    }
    void SetPosition(std::int32_t v) override {
        Pos = v;
        Positions.push_back(v);
    }
    std::int32_t Position() const override { return Pos; }
    std::int32_t Min = 0, Max = 100, Pos = 0;
    int Changes = 0;
    std::vector<std::int32_t> Positions;
};

class FakeOptions : public JFLFile::TJFLOptions {
  public:
    bool RLECompression() const override { return Rle; }
    bool CompressOnlyBitmaps() const override { return BitmapsOnly; }
    bool GenerateDescription() const override { return Describe; }
    std::string DescriptionPath() const override { return Path; }
    bool Rle = false, BitmapsOnly = false, Describe = false;
    std::string Path;
};

class RecordingMessages : public JFLFile::TJFLMessageBox {
  public:
    void Show(std::string_view text) override { Texts.emplace_back(text); }
    std::vector<std::string> Texts;
};

// Binds recording sinks and start options for a test, closes any archive and unbinds after.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The recording sinks, as an operation on an archive of the test's own takes them.
    JFLFile::TJFLSinks Sinks() { return {&log, &overall, &perFile, &options, &messages}; }
    RecordingLog log;
    RecordingBar overall, perFile;
    FakeOptions options;
    RecordingMessages messages;
    ScratchDir dir;
    std::optional<JFLFile::TJFLBinding> bound;
};

// Opens the archive at `path` for reading with the names bound on this thread, runs f on it and
// closes it (JFLFile::ReadJFLArchive).
template <class F>
auto WithArchive(const std::string& path, F&& f) {
    JFLFile::TJFLArchive archive;
    return JFLFile::ReadJFLArchive(archive, path, JFLFile::BoundJFLNames(), std::forward<F>(f));
}

// Runs f and returns the message of the JFLFile::EJFLError it raises ("" when none).
template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const JFLFile::EJFLError& e) {
        return e.what();
    }
    return "";
}

}  // namespace kelvorn_test
