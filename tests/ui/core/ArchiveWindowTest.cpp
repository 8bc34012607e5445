// The archive window through a fake view: the table at once and the check behind it, the file
// not held while the window sits idle and read again when it changed (the selection kept by
// name), the check stopped for another archive, previews, extraction as extract --to writes,
// cancelled, members dragged out into files that live as long as the window, and an edit that
// another program's hold on the archive stops.
#include <gtest/gtest.h>

#include <filesystem>

#include "ArchiveWindow.h"
#include "Bitmaps.h"
#include "FakeArchiveView.h"
#include "TestSupport.h"
#include "WindowArguments.h"
#include "WindowLogic.h"
#include "jfl/ArchiveExtraction.h"
#include "jfl/DeepCheck.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using namespace kelvorn_ui;
namespace fs = std::filesystem;

// The names of the rows shown, top to bottom.
std::vector<std::string> Names(const TArchiveWindow& w) {
    std::vector<std::string> names;
    for (std::int32_t at = 0; at < w.Rows().ShownCount(); ++at)
        names.push_back(w.Rows().Shown(at).Shown);
    return names;
}

// A member stored as runs: n bytes of `value` in few stored bytes.
Bytes Runs(std::size_t n, std::uint8_t value) {
    // Each pair of FF and value stands for 130 bytes, and a rest below 130 is stored literally.
    // For n = 20000 that is 153 pairs, 306 bytes, and a literal rest of 110.
    Bytes stored;
    for (; n >= 130; n -= 130) stored.insert(stored.end(), {0xFF, value});
    if (n > 0) stored = Concat({stored, LiteralChunks(Repeat(value, n))});
    return stored;
}

class ArchiveWindow : public ::testing::Test {
  protected:
    std::string Archive(const std::string& name,
                        const std::vector<std::pair<std::string, Bytes>>& streams) {
        // The same name gives the same path within a test, which lets a test put a changed archive
        // where the window read the old one.
        const std::string path = dir / name;
        WriteFile(path, ArchiveOfStreams(streams));
        return path;
    }
    // Selects the rows whose names are given, as a person does in the table.
    void Select(const std::vector<std::string>& names) {
        // SelectionChanged takes positions in the shown table, not entry indexes, so the names are
        // looked up in the current order. A name that two rows share selects both; a test that
        // wants just one of them passes positions itself.
        std::vector<std::int32_t> rows;
        for (std::int32_t at = 0; at < window->Rows().ShownCount(); ++at)
            for (const std::string& n : names)
                if (window->Rows().Shown(at).Shown == n) rows.push_back(at);
        window->SelectionChanged(rows, rows.empty() ? -1 : rows.front());
    }
    ScratchDir dir;
    FakeArchiveView view;
    // Members are destroyed in reverse order, so the window goes before the view it was given and
    // before the folder its archives lie in. Keep it declared last.
    std::unique_ptr<TArchiveWindow> window = std::make_unique<TArchiveWindow>(view, nullptr);
};

TEST_F(ArchiveWindow, ShowsTheTableAndTheCheckFillsInLengthsAndDamage) {
    const std::string path = dir / "d.jfl";
    // The data begins after the table, and where that is depends on the number of entries. Adding
    // a row to this archive means changing the 4 as well, or every offset below points to the
    // wrong byte.
    const auto d = static_cast<std::int32_t>(JFLFile::DataStart(4));
    // "abc" becomes a control byte and three letters, so a.txt fills d to d + 3 and its size field
    // is 3. The 7F at d + 4 opens cut.bin, whose size of 127 claims 128 bytes where only two are
    // left.
    const Bytes data = Concat({LiteralChunks(ToBytes("abc")), Bytes{0x7F, 'x'}});
    WriteFile(path, ArchiveBytes({{d, 3, "a.txt"},           // sound
                                  {d + 4, 127, "cut.bin"},   // runs past the end
                                  {d + 1, 1, "inside.bin"},  // overlaps a.txt
                                  {d, 3, "../up.txt"}},      // an unsafe name
                                 data));
    window->Open(path);
    window->WaitIdle();
    EXPECT_EQ(view.Caption, "d.jfl - Kelvorn");
    EXPECT_EQ(Names(*window),
              (std::vector<std::string>{"a.txt", "cut.bin", "inside.bin", "../up.txt"}));
    EXPECT_EQ(window->Rows().Cell(0, TColumn::Length), "3");
    EXPECT_EQ(window->Rows().Cell(0, TColumn::State), "ok");

    // Each row holds what check --deep finds about its entry.
    JFLFile::TJFLArchive archive;
    // The engine opens the file by itself and checks it afresh, so the rows are compared with its
    // findings and not with a list written out here.
    archive.OpenForReading(path);
    for (const JFLFile::TJFLFinding& f : JFLFile::DeepCheckJFL(archive)) {
        // A finding with a negative entry belongs to no row, and Entry could not be asked for it.
        if (f.Entry < 0) continue;
        const TArchiveRow& row = window->Rows().Entry(f.Entry);
        // A row can have several findings, so each is looked for inside the row's whole text. One
        // that is not damage must be listed too, but does not have to mark the row as damaged.
        EXPECT_NE(window->Rows().FindingsOf(f.Entry).find(f.What), std::string::npos) << f.Text;
        if (f.Damage) {
            EXPECT_TRUE(row.Damaged) << f.Text;
        }
    }
    EXPECT_EQ(window->Rows().DamagedCount(), 3);
    EXPECT_NE(view.Status.find("4 entries"), std::string::npos) << view.Status;
    EXPECT_NE(view.Status.find("3 damage findings"), std::string::npos) << view.Status;
}

TEST_F(ArchiveWindow, TheFileIsNotHeldWhileIdleAndIsReadAgainKeepingTheSelectionByName) {
    const std::string path = Archive("k.jfl", {{"a", LiteralChunks(ToBytes("1"))},
                                               {"dup", LiteralChunks(ToBytes("2"))},
                                               {"dup", LiteralChunks(ToBytes("3"))},
                                               {"z", LiteralChunks(ToBytes("4"))}});
    window->Open(path);
    window->WaitIdle();
    window->SelectionChanged({2, 3}, 2);  // the second "dup", and "z"

    // Idle, the window holds nothing: another program takes the file and writes a new one.
    { const JFLFile::TFileStream held(path, JFLFile::TFileMode::OpenRead); }
    fs::remove(path);
    Archive("k.jfl", {{"new", LiteralChunks(ToBytes("0"))},
                      {"z", LiteralChunks(ToBytes("4"))},
                      {"dup", LiteralChunks(ToBytes("2"))},
                      {"dup", LiteralChunks(ToBytes("3"))}});
    // Activated leads to the new reading, and WaitIdle lets it finish before the rows and the
    // selection are looked at.
    window->Activated();
    window->WaitIdle();
    EXPECT_EQ(Names(*window), (std::vector<std::string>{"new", "z", "dup", "dup"}));
    // "z" moved from row 3 to 1, and the second "dup" from row 2 to 3. The first "dup", now at row
    // 2, was not selected and must not be picked up in place of the second, though it stands where
    // the second stood.
    EXPECT_EQ(view.Selected, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(window->Rows().Shown(view.Current).Shown, "dup");
}

TEST_F(ArchiveWindow, AnotherArchiveStopsTheCheckOfTheFirst) {
    std::vector<std::pair<std::string, Bytes>> many;
    // Together these members unpack to 60 million bytes, which gives the check enough work to be
    // still busy when the second Open comes right after the first. Nothing the first check found
    // may then land in the rows of small.jfl.
    for (int i = 0; i < 3000; ++i) many.push_back({"m" + std::to_string(i), Runs(20000, 7)});
    const std::string big = Archive("big.jfl", many);
    const std::string small = Archive("small.jfl", {{"only", LiteralChunks(ToBytes("x"))}});
    window->Open(big);
    window->Open(small);
    window->WaitIdle();
    EXPECT_EQ(Names(*window), (std::vector<std::string>{"only"}));
    EXPECT_EQ(window->Rows().Cell(0, TColumn::Length), "1");
    EXPECT_EQ(view.Caption, "small.jfl - Kelvorn");
}

TEST_F(ArchiveWindow, ThePreviewFollowsTheSelection) {
    const Bytes picture = Bitmap(8, 8, 8, 0x00123456, 5);
    const std::string path = Archive("p.jfl", {{"pic.bmp", LiteralChunks(picture)},
                                               {"notes.txt", LiteralChunks(ToBytes("hello\n"))},
                                               {"sound.wav", LiteralChunks(Distinct(100))}});
    window->Open(path);
    window->WaitIdle();
    // The content decides the kind, not the name: sound.wav holds 100 bytes that are no wave file,
    // so it is shown as hex.
    const struct {
        std::string name;
        TPreview::TKind kind;
    } cases[] = {{"pic.bmp", TPreview::kPicture},
                 {"notes.txt", TPreview::kText},
                 {"sound.wav", TPreview::kHex}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select({c.name});
        window->WaitIdle();
        EXPECT_EQ(view.Preview.Kind, c.kind);
        EXPECT_EQ(window->Rows().Entry(view.Preview.Entry).Shown, c.name);
    }
    // This is still the preview of the last case, sound.wav, so the order of the cases matters
    // here. Its 100 literal bytes and one control byte make the 101 stored.
    EXPECT_EQ(view.Preview.Facts.substr(0, 13), "Stored 101 by");
    Select({"pic.bmp", "notes.txt"});
    window->WaitIdle();
    EXPECT_EQ(view.Preview.Kind, TPreview::kNothing) << "two members: no preview";
}

TEST_F(ArchiveWindow, ExtractionWritesWhatExtractToWritesAndSaysWhatWentWrong) {
    const std::string path = Archive("e.jfl", {{"a.txt", LiteralChunks(ToBytes("first"))},
                                               {"b.bmp", LiteralChunks(ToBytes("bitmap"))},
                                               {"a.txt", LiteralChunks(ToBytes("second"))},
                                               {"../evil", LiteralChunks(ToBytes("no"))}});
    window->Open(path);
    window->WaitIdle();
    const std::string out = dir / "out", expected = dir / "expected";
    fs::create_directories(out);
    fs::create_directories(expected);

    // What the engine's extraction of the same entries writes and says.
    std::string engineError;
    {
        // The engine gets the entries the window will get, b.bmp left out, and writes them to a
        // folder of its own. Its archive is closed at the end of the block, before the window
        // starts to extract.
        JFLFile::TJFLArchive a;
        a.OpenForReading(path);
        engineError = ErrorOf([&] { JFLFile::ExtractJFLEntries(a, {0, 2, 3}, expected, {}); });
    }
    ASSERT_NE(engineError, "");

    // The selection comes in the order 3, 0, 2, while the engine was given 0, 2, 3. The files and
    // the error must be the same all the same.
    window->SelectionChanged({3, 0, 2}, 0);
    view.Folders.push_back(out);
    window->ExtractSelected();
    window->WaitIdle();
    EXPECT_EQ(NamesIn(out), NamesIn(expected));
    // Two of the selected members are called a.txt. The second is written under a name of its own
    // and does not replace the first.
    EXPECT_EQ(ReadFile(JFLFile::JoinPath(out, "0_a.txt")), ToBytes("second"));
    ASSERT_EQ(view.ErrorBoxes.size(), 1u);
    EXPECT_EQ(view.ErrorBoxes[0], ErrorBoxText(engineError));

    // Extract all, into a folder that a picker cancelled first: nothing happens.
    view.Folders.push_back(std::nullopt);
    window->ExtractAll();
    window->WaitIdle();
    // The one box is that of the extraction before; a cancelled picker adds none.
    EXPECT_EQ(view.ErrorBoxes.size(), 1u);
}

TEST_F(ArchiveWindow, ACancelledExtractionLeavesNoCutOffFile) {
    // The member unpacks to 209,715,200 bytes from little more than 3 MB stored, so writing it
    // takes long enough for Cancel to come while it is under way.
    const std::string path = Archive("c.jfl", {{"big.bin", Runs(200u << 20, 9)}});
    window->Open(path);
    window->WaitIdle();
    const std::string out = dir / "out";
    fs::create_directories(out);
    window->SelectionChanged({0}, 0);
    view.Folders.push_back(out);
    window->ExtractSelected();
    window->Cancel();
    window->WaitIdle();
    // The file begun must be gone and not just left short. Cancelling is no error either: the
    // status line tells of it, and no box appears.
    EXPECT_TRUE(NamesIn(out).empty());
    EXPECT_NE(view.Status.find("Extracting cancelled"), std::string::npos) << view.Status;
    EXPECT_TRUE(view.ErrorBoxes.empty());
}

TEST_F(ArchiveWindow, DraggedMembersAreWrittenWhenAskedForAndLiveAsLongAsTheWindow) {
    const std::string path = Archive("g.jfl", {{"one.txt", LiteralChunks(ToBytes("1"))},
                                               {"two.bmp", LiteralChunks(Distinct(500))}});
    window->Open(path);
    window->WaitIdle();
    EXPECT_EQ(window->BeginDrag(), 0u) << "nothing selected";
    window->SelectionChanged({0, 1}, 0);
    // BeginDrag only hands out a number for the drag, with 0 for an empty selection. DragFiles is
    // what turns that number into written files.
    const std::uint64_t drag = window->BeginDrag();
    ASSERT_NE(drag, 0u);
    const std::string root = TTemporaryRoot::RootFolder();
    const std::vector<std::string> files = window->DragFiles(drag);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(ReadFile(files[0]), ToBytes("1"));
    EXPECT_EQ(ReadFile(files[1]), Distinct(500));
    EXPECT_EQ(JFLFile::ExtractFileName(files[1]), "two.bmp");
    // A dragged file lies three levels below the root: the folder of the run, the folder of the
    // drag, then the file.
    EXPECT_EQ(fs::path(files[0]).parent_path().parent_path().parent_path(), fs::path(root));
    EXPECT_EQ(window->DragFiles(drag), files) << "asked again: the same files";
    // The selection is the same as for the first drag, so without a separate folder both drags
    // would write to the same paths while the first one's files may still be in use.
    const std::uint64_t second = window->BeginDrag();
    EXPECT_NE(fs::path(window->DragFiles(second)[0]).parent_path(),
              fs::path(files[0]).parent_path())
        << "a folder of its own per drag";

    window.reset();
    EXPECT_FALSE(fs::exists(files[0]));
    // Two levels up from the file is the run's folder, so the whole folder goes with the window
    // and not only the files in it.
    EXPECT_FALSE(fs::exists(fs::path(files[0]).parent_path().parent_path()));
}

TEST_F(ArchiveWindow, ANewWindowRemovesWhatACrashedRunLeft) {
    // The fixture has already made a window. It has to go first, so that the one made below starts
    // with both leftover runs in place.
    window.reset();
    const std::string root = TTemporaryRoot::RootFolder();
    fs::create_directories(root);
    const std::string crashed = JFLFile::JoinPath(root, "run-999999-7");
    const std::string alive = JFLFile::JoinPath(root, "run-999998-7");
    for (const std::string& run : {crashed, alive}) {
        fs::create_directories(JFLFile::JoinPath(run, "drag-1"));
        WriteFile(JFLFile::JoinPath(run, "drag-1/left.bin"), ToBytes("x"));
        WriteFile(run + ".lock", {});
    }
    {
        // The two runs are alike in folder, content and lock file. The open handle on one lock is
        // the only thing that tells the living run from the crashed one, so it must stay open
        // until the checks are done.
        const JFLFile::TFileStream held(alive + ".lock", JFLFile::TFileMode::OpenRead);
        window = std::make_unique<TArchiveWindow>(view, nullptr);
        window->WaitIdle();
        EXPECT_FALSE(fs::exists(crashed));
        EXPECT_FALSE(fs::exists(crashed + ".lock"));
        EXPECT_TRUE(fs::exists(alive)) << "its lock is held: that run lives";
    }
    // The window spared this run, so the test removes it, after the block has closed the handle on
    // its lock.
    fs::remove_all(alive);
    fs::remove(alive + ".lock");
}

TEST_F(ArchiveWindow, NamesShowInTheChosenEncoding) {
    // The six bytes before ".txt" are the CP1251 letters of the name expected below. They are no
    // UTF-8: CF wants a continuation byte after it, and F0 is none.
    const std::string path =
        Archive("n.jfl", {{"\xCF\xF0\xE8\xE2\xE5\xF2.txt", LiteralChunks(ToBytes("x"))}});
    window->Open(path);
    window->WaitIdle();
    window->SetNames("CP1251");
    EXPECT_EQ(view.NamesChoice, "CP1251");
    const std::u8string text = u8"Привет.txt";
    // A u8 literal has its own character type in C++20, so its bytes are copied into a std::string
    // to compare them with the row's name.
    EXPECT_EQ(Names(*window), (std::vector<std::string>{std::string(text.begin(), text.end())}));
    EXPECT_TRUE(window->Rows().Entry(0).NameIsText);
    window->SetNames("");
#ifndef _WIN32
    EXPECT_FALSE(window->Rows().Entry(0).NameIsText) << "no UTF-8 text";
#endif
}

TEST_F(ArchiveWindow, AnEditOfAHeldArchiveSaysWhyOnceAndKeepsTheTable) {
    const std::string path = Archive(
        "h.jfl", {{"a.txt", LiteralChunks(ToBytes("1"))}, {"b.txt", LiteralChunks(ToBytes("2"))}});
    window->Open(path);
    window->WaitIdle();
    const Bytes before = ReadFile(path);
    Select({"b.txt"});
    window->WaitIdle();
    {
        // The hold lasts until WaitIdle returns. Were it released sooner, the deletion could still
        // find the file free and succeed.
        const JFLFile::TFileStream held(path, JFLFile::TFileMode::OpenRead);
        window->DeleteSelected();  // Yes
        window->WaitIdle();
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(view.ErrorBoxes.size(), 1u) << "the edit's error, and no other";
    EXPECT_EQ(Names(*window), (std::vector<std::string>{"a.txt", "b.txt"}))
        << "the table stays as it was read";
    // The failure is added to the status line and does not push out the selection, so "b.txt"
    // stays selected for another try.
    EXPECT_NE(view.Status.find("1 selected"), std::string::npos) << view.Status;
    EXPECT_NE(view.Status.find("Deleting failed"), std::string::npos) << view.Status;
}

TEST(WindowArguments, TakeAnArchiveAndANamesEncoding) {
    const struct {
        std::vector<std::string> args;
        std::optional<std::string> archive;
        std::string names, error;
    } cases[] = {
        {{}, std::nullopt, "", ""},
        {{"game.jfl"}, "game.jfl", "", ""},
        {{"--names", "cp1251", "game.jfl"}, "game.jfl", "CP1251", ""},
        {{"--names=UTF-8"}, std::nullopt, "UTF-8", ""},
        {{"--names", "nonsense", "g.jfl"},
         std::nullopt,
         "",
         "Unknown encoding for names: \"nonsense\""},
        {{"--what", "g.jfl"}, std::nullopt, "", "Unknown option \"--what\""},
        {{"a.jfl", "b.jfl"},
         "a.jfl",
         "",
         "One archive or folder at a time: \"b.jfl\" is one too many"},
    };
    for (const auto& c : cases) {
        // An encoding is taken in any case and given back in its listed spelling, cp1251 as
        // CP1251. After a bad option or encoding the archive behind it is not taken, while a
        // second archive leaves the first one in place.
        const TWindowArguments parsed = ParseWindowArguments(c.args);
        EXPECT_EQ(parsed.Archive, c.archive);
        EXPECT_EQ(parsed.Names, c.names);
        // The message is compared only as far as the expected text goes, so more may follow it.
        EXPECT_EQ(parsed.Error.substr(0, c.error.size()), c.error);
    }
    // The empty name heads the choices and stands for names shown as stored, the same value that
    // SetNames takes to go back to that.
    EXPECT_EQ(NameEncodingChoices().front(), "");
    EXPECT_EQ(NamesChoiceLabel(""), "As stored");
}

}  // namespace
}  // namespace kelvorn_test
