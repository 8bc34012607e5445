// The file services: buffered streams against a plain model of the file, text files, and the
// run-time error texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "Platform.h"
#include "TestSupport.h"
#include "jfl/FileServices.h"

namespace kelvorn_test {
namespace {

using namespace JFLFile;
namespace fs = std::filesystem;

// Random reads, writes and seeks across buffer boundaries must leave the file exactly as a
// plain byte array would be.
TEST(FileStream, BufferedAccessMatchesAPlainModel) {
    ScratchDir dir;
    const std::string path = dir / "s.bin";
    Bytes model;
    // The fixed seed repeats the same steps with the same standard library, so the step number in
    // a failure message can be replayed.
    std::mt19937 rng(7);
    {
        TFileStream s(path, TFileMode::Create);
        const std::int64_t span = 3 * static_cast<std::int64_t>(TFileStream::kBufferSize);
        for (int step = 0; step < 400; ++step) {
            const std::int64_t at = std::uniform_int_distribution<std::int64_t>(0, span)(rng);
            // Every tenth step, from step 0 on, may draw up to 600000 bytes and the others at most
            // 300, so short accesses meet whatever buffer state a long one left.
            const std::size_t len =
                std::uniform_int_distribution<std::size_t>(0, step % 10 == 0 ? 600000 : 300)(rng);
            s.Seek(at);
            if (rng() % 2) {
                Bytes data(len);
                for (auto& b : data) b = static_cast<std::uint8_t>(rng());
                s.Write(data.data(), data.size());
                // A write beyond the end leaves a gap that must read as zeros: with 100 bytes in
                // the model, 10 bytes written at 500 make it 510 long, and bytes 100 to 499 are 0.
                if (model.size() < at + len) model.resize(at + len, 0);
                std::copy(data.begin(), data.end(), model.begin() + at);
                ASSERT_EQ(s.Position(), at + static_cast<std::int64_t>(len));
            } else {
                Bytes got(len);
                const std::size_t n = s.Read(got.data(), len);
                // The test for a position at or past the end comes first because the subtraction
                // is unsigned: at 700 in a model of 500 bytes it would wrap to a huge count
                // instead of giving 0.
                const std::size_t expect = at >= static_cast<std::int64_t>(model.size())
                                               ? 0
                                               : std::min<std::size_t>(len, model.size() - at);
                ASSERT_EQ(n, expect) << "step " << step;
                ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, model.begin() + at))
                    << "step " << step;
                ASSERT_EQ(s.Position(), at + static_cast<std::int64_t>(n));
            }
            // Checked after each step with the stream still open, so Size has to count written
            // bytes that may still sit in the buffer.
            ASSERT_EQ(s.Size(), static_cast<std::int64_t>(model.size())) << "step " << step;
        }
        s.Close();
    }
    EXPECT_EQ(ReadFile(path), model);
}

// The chunk loops take spans of the buffer where they can and fall back to Read and Write
// where a span is refused (at a buffer's edge, at the end of the file); the file and the
// bytes read must be those of plain calls.
TEST(FileStream, SpansMixWithPlainCallsAcrossBufferEdges) {
    ScratchDir dir;
    const std::string path = dir / "s.bin";
    std::mt19937 rng(11);
    Bytes model(3 * TFileStream::kBufferSize + 1000);
    for (auto& b : model) b = static_cast<std::uint8_t>(rng());
    std::size_t refused = 0;
    {
        TFileStream s(path, TFileMode::Create);
        for (std::size_t at = 0; at < model.size();) {
            // Lengths run from 1 to 200, so each pass makes progress, and the cap on what is left
            // makes the last write end exactly at the model's end.
            const std::size_t len = std::min<std::size_t>(1 + rng() % 200, model.size() - at);
            const std::int64_t before = s.Position();
            // A span that is granted has already moved the position by `len`, as the check at the
            // end of the loop body shows, so the caller fills all of it and makes no Write for
            // those bytes.
            if (std::uint8_t* room = s.WriteSpan(len)) {
                std::memcpy(room, model.data() + at, len);
            } else {
                ASSERT_EQ(s.Position(), before) << "a refused span moved the position";
                ++refused;
                s.Write(model.data() + at, len);
            }
            at += len;
            ASSERT_EQ(s.Position(), static_cast<std::int64_t>(at));
        }
        s.Close();
    }
    EXPECT_EQ(ReadFile(path), model);
    EXPECT_GT(refused, 0u) << "the write buffer's edge was never met";

    TFileStream s(path, TFileMode::OpenRead);
    Bytes got;
    refused = 0;
    // The usual way out is the short read below. The limit of 10 bytes past the model stops the
    // loop if a faulty stream keeps delivering data, and the surplus then fails the comparison.
    while (got.size() < model.size() + 10) {
        const std::size_t len = 1 + rng() % 200;
        const std::int64_t before = s.Position();
        if (const std::uint8_t* bytes = s.ReadSpan(len)) {
            got.insert(got.end(), bytes, bytes + len);
            continue;
        }
        ASSERT_EQ(s.Position(), before) << "a refused span moved the position";
        ++refused;
        Bytes part(len);
        const std::size_t n = s.Read(part.data(), len);
        got.insert(got.end(), part.begin(), part.begin() + n);
        if (n < len) break;
    }
    EXPECT_EQ(got, model);
    EXPECT_EQ(s.ReadSpan(1), nullptr) << "a span past the end of the file";
    // The file has three inner buffer edges and an end to run into, so fewer than three refusals
    // would mean the fallback to Read was hardly tried.
    EXPECT_GT(refused, 2u);
}

TEST(FileStream, ReadsAtTheEndOrBeforeTheStartDeliverNothing) {
    ScratchDir dir;
    const std::string path = dir / "abc";
    WriteFile(path, ToBytes("abc"));
    TFileStream s(path, TFileMode::OpenRead);
    std::uint8_t buf[8];
    s.Seek(1);
    EXPECT_EQ(s.Read(buf, 8), 2u);
    EXPECT_EQ(s.Position(), 3);
    EXPECT_FALSE(s.ReadByte(buf[0]));
    // Seek accepts a position before the start or past the end without an error; the read that
    // follows delivers 0 bytes, and the file's size stays 3.
    s.Seek(-4);
    EXPECT_EQ(s.Read(buf, 8), 0u);
    s.Seek(100);
    EXPECT_EQ(s.Read(buf, 8), 0u);
    EXPECT_EQ(s.Size(), 3);
}

TEST(FileStream, WritingToAReadStreamFails) {
    ScratchDir dir;
    const std::string path = dir / "ro";
    WriteFile(path, ToBytes("abc"));
    TFileStream s(path, TFileMode::OpenRead);
    // The failure is expected from Close and not from here: an exception out of Write would end
    // the test before ErrorOf could catch it.
    s.Write("x", 1);
    EXPECT_EQ(ErrorOf([&] { s.Close(); }), "Stream write error");
    EXPECT_EQ(ReadText(path), "abc");
}

TEST(TextFile, EndsEveryLineWithCrLfAndReplacesTheFile) {
    ScratchDir dir;
    const std::string path = dir / "t.txt";
    // Old content to be replaced: had the lines been appended to it, the first 16 characters
    // checked below would be x's.
    WriteFile(path, Repeat('x', 100000));
    TTextFile t(path);
    for (int i = 0; i < 10000; ++i) t.WriteLine("line " + std::to_string(i));  // past one buffer
    t.WriteLine("");
    t.Close();
    const std::string text = ReadText(path);
    EXPECT_EQ(text.substr(0, 16), "line 0\r\nline 1\r\n");
    EXPECT_EQ(text.substr(text.size() - 13), "line 9999\r\n\r\n");
}

TEST(Directories, CreateOneLevelAndReportTheCause) {
    ScratchDir dir;
    const std::string sub = dir / "sub";
    EXPECT_FALSE(DirectoryExists(sub));
    CreateDir(sub);
    EXPECT_TRUE(DirectoryExists(sub));
    EXPECT_EQ(ErrorOf([&] { CreateDir(sub); }), "Access denied") << "the name is taken";
    // The parent "a" does not exist, and CreateDir must not make it on the way to "b".
    EXPECT_EQ(ErrorOf([&] { CreateDir(dir / "a/b"); }), "Invalid filename") << "one level only";
    WriteFile(dir / "file", {});
    EXPECT_FALSE(DirectoryExists(dir / "file"));
}

#ifndef _WIN32
// Causes without a text of their own show the error number padded to three digits. The last row
// holds Linux's value of ENAMETOOLONG, 36; other systems number it differently.
TEST(RunTimeErrors, TextsByCause) {
    const struct {
        int err;
        const char* text;
    } cases[] = {
        {ENOENT, "Invalid filename"},
        {ENOTDIR, "Invalid filename"},
        {EACCES, "Access denied"},
        {EPERM, "Access denied"},
        {EEXIST, "Access denied"},
        {EISDIR, "Access denied"},
        {EROFS, "Access denied"},
        {ENOSPC, "Disk Full"},
        {EDQUOT, "Disk Full"},
        {EFBIG, "Disk Full"},
        {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"},
        {EIO, "Unknown Run-Time error : 005"},
        {ENAMETOOLONG, "Unknown Run-Time error : 036"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::InOutErrorText(c.err), c.text) << c.err;
}
#endif

}  // namespace
}  // namespace kelvorn_test
