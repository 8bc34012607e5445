// The archive window on Qt, driven as a person drives it on the offscreen platform: the table
// shows the logic's rows from its model, keys reach the logic, F2 on any column edits the
// name, the selection the logic keeps comes back after a sort and a reload, files dropped on a
// row replace that member while the window's own drags are refused, and the preview shows
// what Qt decodes, or why not.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "../core/Bitmaps.h"
#include "ArchiveForm.h"
#include "MemberDrag.h"
#include "MemberList.h"
#include "PreviewPane.h"
#include "Waveform.h"
#include "WindowTestSupport.h"
#include "WindowText.h"
#include "jfl/JFLArchive.h"
#include "jfl/Paths.h"

namespace kelvorn_test {
namespace {

using kelvorn_ui::TArchiveForm;
using kelvorn_ui::TColumn;
namespace fs = std::filesystem;

constexpr int kName = static_cast<int>(TColumn::Name);
constexpr int kLength = static_cast<int>(TColumn::Length);

// The names of an archive's entries in table order, as stored.
std::vector<std::string> StoredNames(const std::string& path) {
    JFLFile::TJFLArchive archive;
    archive.OpenForReading(path);
    std::vector<std::string> names;
    for (const JFLFile::TJFLFileEntry& e : archive.Entries())
        names.push_back(JFLFile::ConvertJFLFileNameToString(e.Name));
    return names;
}

class ArchiveForm : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir / "game.jfl";
        WriteFile(path, ArchiveOfStreams({{"readme.txt", LiteralChunks(ToBytes("Read me.\n"))},
                                          {"block.bmp", LiteralChunks(Bitmap(8, 6, 8))},
                                          {"intro.wav", LiteralChunks(Distinct(300))},
                                          {"data.dat", LiteralChunks(Distinct(40, 2))}}));
        form = std::make_unique<TArchiveForm>(nullptr, nullptr);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Logic().Open(path);
        Settle();
        table = form->Table();
        model = table->model();
    }
    void TearDown() override {
        for (QTimer* answer : answers.findChildren<QTimer*>())
            if (answer->isActive()) ADD_FAILURE() << "an expected box never opened";
    }

    // Lets the logic's worker finish and what it posted show.
    void Settle() {
        form->Logic().WaitIdle();
        QApplication::processEvents();
    }
    // Answers the next message box by pressing the button whose text starts with `button`,
    // and keeps its text.
    void WhenBox(const QString& button, QString* text = nullptr) {
        auto* timer = new QTimer(&answers);
        QObject::connect(timer, &QTimer::timeout, [timer, button, text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            timer->stop();
            if (text) *text = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove('&').startsWith(button)) return b->click();
            ADD_FAILURE() << "no button " << button.toStdString();
            box->reject();
        });
        timer->start(10);
    }
    int RowOf(const QString& name) const {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, kName).data().toString() == name) return r;
        return -1;
    }
    // The names of the rows the table has selected, top to bottom.
    QStringList SelectedNames() const {
        QStringList names;
        for (int r = 0; r < model->rowCount(); ++r)
            if (table->selectionModel()->isRowSelected(r, {}))
                names << model->index(r, kName).data().toString();
        return names;
    }
    void Key(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(to, key, modifiers);
        QApplication::processEvents();
    }

    ScratchDir dir;
    std::string path;
    std::unique_ptr<TArchiveForm> form;
    kelvorn_ui::TMemberList* table = nullptr;
    QAbstractItemModel* model = nullptr;
    QObject answers;
};

TEST_F(ArchiveForm, TheModelShowsTheLogicsRowsAndTheirFindings) {
    // A second archive whose last entry runs past the end: its finding is the row's tooltip.
    const std::string damaged = dir / "damaged.jfl";
    const auto d = static_cast<std::int32_t>(JFLFile::DataStart(2));
    WriteFile(damaged, ArchiveBytes({{d, 3, "a.txt"}, {d + 4, 127, "cut.bin"}},
                                    Concat({LiteralChunks(ToBytes("abc")), Bytes{0x7F, 'x'}})));
    form->Logic().Open(damaged);
    Settle();
    const kelvorn_ui::TArchiveRows& rows = form->Logic().Rows();
    ASSERT_EQ(model->rowCount(), 2);
    ASSERT_EQ(model->columnCount(), kelvorn_ui::kColumnCount);
    for (int c = 0; c < kelvorn_ui::kColumnCount; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(),
                  kelvorn_ui::ColumnTitle(static_cast<TColumn>(c)));
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(model->index(r, c).data().toString(),
                      kelvorn_ui::FromEngineText(rows.Cell(r, static_cast<TColumn>(c))))
                << r << " " << c;
    }
    EXPECT_EQ(model->index(0, kName).data(Qt::ToolTipRole), QVariant());
    const QString tip = model->index(1, kLength).data(Qt::ToolTipRole).toString();
    EXPECT_FALSE(tip.isEmpty());
    EXPECT_EQ(tip, kelvorn_ui::FromEngineText(rows.FindingsOf(rows.Shown(1).Index)));
    EXPECT_EQ(form->windowTitle(), "damaged.jfl - Kelvorn");
    EXPECT_TRUE(form->Status()->text().contains("2 entries"))
        << form->Status()->text().toStdString();
    EXPECT_EQ(table->accessibleName(), "Members");
}

TEST_F(ArchiveForm, KeysReachTheLogic) {
    table->setFocus();
    // Type-ahead, whichever column is current.
    table->setCurrentIndex(model->index(0, kLength));
    QTest::keyClicks(table, "in");
    EXPECT_EQ(SelectedNames(), QStringList{"intro.wav"});
    EXPECT_EQ(table->currentIndex().column(), kLength);
    Settle();
    EXPECT_TRUE(form->Status()->text().contains("1 selected, 300 bytes"))
        << form->Status()->text().toStdString();

    // Ctrl+F, a pattern: the rows it keeps; Escape in the field: every row again.
    Key(table, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(form->Filter()->hasFocus());
    QTest::keyClicks(form->Filter(), "*.?a?");
    EXPECT_EQ(model->rowCount(), 2);
    Key(form->Filter(), Qt::Key_Escape);
    EXPECT_EQ(form->Filter()->text(), "");
    EXPECT_EQ(model->rowCount(), 4);

    // Tab: filter, table, preview; Enter on a row focuses its preview.
    Key(form->Filter(), Qt::Key_Tab);
    EXPECT_TRUE(table->hasFocus());
    table->selectRow(RowOf("readme.txt"));
    Settle();
    Key(table, Qt::Key_Return);
    EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()));
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())->toPlainText(),
              "Read me.\n");

    // Ctrl+A selects every row shown; Del asks about them all (No: nothing is removed).
    table->setFocus();
    Key(table, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedNames().size(), 4);
    QString question;
    WhenBox("No", &question);
    Key(table, Qt::Key_Delete);
    EXPECT_EQ(question, "Delete 4 members from game.jfl?");
    Settle();
    EXPECT_EQ(StoredNames(path).size(), 4u);

    // F9 checks again; the header sorts, a second click reverses, with the indicator.
    Key(table, Qt::Key_F9);
    Settle();
    EXPECT_TRUE(form->Status()->text().contains("No damage found"))
        << form->Status()->text().toStdString();
    QHeaderView* header = table->horizontalHeader();
    const QPoint name(header->sectionViewportPosition(kName) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
    EXPECT_EQ(model->index(0, kName).data().toString(), "block.bmp");
    EXPECT_EQ(header->sortIndicatorSection(), kName);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
    EXPECT_EQ(model->index(0, kName).data().toString(), "readme.txt");
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(ArchiveForm, F2OnAnotherColumnEditsTheName) {
    table->setFocus();
    table->setCurrentIndex(model->index(RowOf("intro.wav"), kLength));
    Settle();

    // Escape leaves the name as it was.
    Key(table, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "F2 opened no editor";
    EXPECT_EQ(editor->text(), "intro.wav");
    QTest::keyClicks(editor, "nothing.wav");
    Key(editor, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(StoredNames(path)[2], "intro.wav");

    // A name that is taken: the reason in a box, nothing written.
    const Bytes before = ReadFile(path);
    Key(table, Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    QString reason;
    WhenBox("OK", &reason);
    editor->selectAll();
    QTest::keyClicks(editor, "data.dat");
    Key(editor, Qt::Key_Return);
    QTRY_VERIFY(!reason.isEmpty());
    EXPECT_TRUE(reason.contains("already holds a member named \"data.dat\""))
        << reason.toStdString();
    Settle();
    EXPECT_EQ(ReadFile(path), before);

    // Enter writes the name typed; the renamed row stays selected.
    QApplication::setActiveWindow(form.get());  // back from the box, as a window manager does
    table->setFocus();
    table->setCurrentIndex(model->index(RowOf("intro.wav"), kLength));
    Key(table, Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "music.wav");
    Key(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(StoredNames(path),
              (std::vector<std::string>{"readme.txt", "block.bmp", "music.wav", "data.dat"}));
    EXPECT_EQ(SelectedNames(), QStringList{"music.wav"});
    EXPECT_EQ(table->currentIndex().row(), RowOf("music.wav"));
}

TEST_F(ArchiveForm, TheSelectionSurvivesASortAndAReload) {
    table->selectionModel()->select(
        QItemSelection(model->index(RowOf("intro.wav"), 0),
                       model->index(RowOf("intro.wav"), kelvorn_ui::kColumnCount - 1)),
        QItemSelectionModel::Select);
    table->selectionModel()->select(
        QItemSelection(model->index(RowOf("readme.txt"), 0),
                       model->index(RowOf("readme.txt"), kelvorn_ui::kColumnCount - 1)),
        QItemSelectionModel::Select);
    table->selectionModel()->setCurrentIndex(model->index(RowOf("readme.txt"), kLength),
                                             QItemSelectionModel::NoUpdate);
    Settle();
    EXPECT_TRUE(form->Status()->text().contains("2 selected"))
        << form->Status()->text().toStdString();

    form->Logic().SortBy(TColumn::Name);
    EXPECT_EQ(SelectedNames(), (QStringList{"intro.wav", "readme.txt"}));
    EXPECT_EQ(table->currentIndex(), model->index(RowOf("readme.txt"), kLength));

    // Another program writes the archive anew, in another order: read again when the window
    // is activated, the same members stay selected.
    WriteFile(path, ArchiveOfStreams({{"new.txt", LiteralChunks(ToBytes("0"))},
                                      {"readme.txt", LiteralChunks(ToBytes("Read me.\n"))},
                                      {"intro.wav", LiteralChunks(Distinct(300))}}));
    form->Logic().Activated();
    Settle();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(SelectedNames(), (QStringList{"intro.wav", "readme.txt"}));
    EXPECT_EQ(table->currentIndex().row(), RowOf("readme.txt"));
    EXPECT_TRUE(form->Status()->text().contains("2 selected"))
        << form->Status()->text().toStdString();
}

TEST_F(ArchiveForm, AFileDroppedOnARowReplacesItAndTheWindowsOwnDragIsRefused) {
    const std::string file = dir / "replacement.bin";
    WriteFile(file, ToBytes("the new bytes"));
    QMimeData files;
    files.setUrls({kelvorn_ui::FileUrl(file)});
    kelvorn_ui::TMemberDrag own([] { return std::vector<std::string>{}; }, table);
    own.setUrls({kelvorn_ui::FileUrl(file)});

    const QRect row = table->visualRect(model->index(RowOf("data.dat"), kName));
    const QPointF at = row.center();
    QDragEnterEvent refused(at.toPoint(), Qt::CopyAction, &own, Qt::LeftButton, {});
    QApplication::sendEvent(table->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted()) << "a drag out of the window dropped on it";

    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(table->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(table->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    QApplication::processEvents();  // the drop reaches the logic once it has returned
    Settle();

    EXPECT_EQ(StoredNames(path),
              (std::vector<std::string>{"readme.txt", "block.bmp", "intro.wav", "data.dat"}));
    JFLFile::TJFLArchive archive;
    archive.OpenForReading(path);
    EXPECT_EQ(archive.Entries()[3].Size, 13) << "data.dat holds the file's 13 bytes, framed";
}

TEST(ArchiveDragData, OffersFilesAndWritesThemOnlyWhenAsked) {
    int written = 0;
    const std::string name = "/tmp/drag/caf\xE9 #1.txt";  // not UTF-8, and a URL's escapes
    kelvorn_ui::TMemberDrag data(
        [&] {
            ++written;
            return std::vector<std::string>{name};
        },
        nullptr);
    EXPECT_EQ(data.formats(), QStringList{"text/uri-list"});
    EXPECT_TRUE(data.hasUrls());
    EXPECT_EQ(written, 0) << "offering the files writes nothing";
    const QList<QUrl> urls = data.urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(kelvorn_ui::LocalPath(urls[0]), name);
    EXPECT_EQ(data.data("text/uri-list"), "file:///tmp/drag/caf%E9%20%231.txt\r\n");
    EXPECT_GE(written, 1);
}

TEST(ArchivePreviewPane, ShowsWhatQtDecodesOrWhyNot) {
    int played = 0;
    kelvorn_ui::TPreviewPane pane(
        nullptr, [] {}, [&played] { ++played; });
    pane.resize(300, 300);
    pane.show();
    const auto message = [&pane] {
        for (QLabel* l : pane.findChildren<QLabel*>())
            if (l->accessibleDescription() == "Message") return l->text();
        return QString();
    };
    kelvorn_ui::TPreview preview;
    preview.Kind = kelvorn_ui::TPreview::kPicture;
    preview.Facts = "facts";
    preview.Bytes = Bitmap(4, 4, 24, 0x0012AB34);
    pane.Show(preview);
    EXPECT_EQ(pane.FocusTarget()->accessibleName(), "Picture");
    const QImage shown = pane.FocusTarget()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(0x12, 0xAB, 0x34));

    // Bytes that Qt's reader refuses (the logic let a sound header through): the pane says so.
    preview.Bytes = Bitmap(4, 4, 24);
    Put32(preview.Bytes, BmpField::HeaderSize, 7);
    pane.Show(preview);
    EXPECT_EQ(pane.FocusTarget(), nullptr);
    EXPECT_TRUE(message().startsWith("Qt could not decode this bitmap")) << message().toStdString();

    preview.Kind = kelvorn_ui::TPreview::kTooLarge;
    preview.Text = "Larger than 64 MiB";
    pane.Show(preview);
    EXPECT_EQ(message(), "Larger than 64 MiB");
    ASSERT_TRUE(qobject_cast<QPushButton*>(pane.FocusTarget()));
    EXPECT_EQ(qobject_cast<QPushButton*>(pane.FocusTarget())->text(), "Preview anyway");

    preview.Kind = kelvorn_ui::TPreview::kHex;
    preview.Text = "00000000  41  |A|\n";
    pane.Show(preview);
    auto* hex = qobject_cast<QPlainTextEdit*>(pane.FocusTarget());
    ASSERT_TRUE(hex);
    EXPECT_TRUE(hex->isReadOnly());
    EXPECT_TRUE(QFontInfo(hex->font()).fixedPitch());

    // A sound: Kelvorn's picture of it under the Play button, and the play line where the
    // logic puts it (half way through: the picture's middle column).
    kelvorn_ui::TSoundClip clip;
    clip.Rate = 8000;
    clip.Channels = 1;
    clip.Samples.assign(800, 16000);
    preview.Kind = kelvorn_ui::TPreview::kSound;
    preview.Wave = std::make_shared<kelvorn_ui::TWaveSummary>(kelvorn_ui::SummarizeWave(clip));
    pane.Show(preview);
    auto* play = qobject_cast<QPushButton*>(pane.FocusTarget());
    ASSERT_TRUE(play);
    EXPECT_EQ(play->text(), "Play");
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_EQ(played, 1);
    pane.ShowPlayback({true, "Stop", true, 400, 800});
    EXPECT_EQ(play->text(), "Stop");
    QWidget* wave = nullptr;
    for (QWidget* w : pane.findChildren<QWidget*>())
        if (w->accessibleName() == "Waveform") wave = w;
    ASSERT_TRUE(wave);
    const QImage drawn = wave->grab().toImage();
    const int inner = drawn.width() - 4;  // the picture, inside a margin of 2
    const int lineAt = 2 + kelvorn_ui::PlayLineColumn(400, 800, inner);
    const int inkRow = 2 + kelvorn_ui::WaveRow(16000, drawn.height() - 4);
    EXPECT_EQ(drawn.pixel(lineAt, drawn.height() / 2), kelvorn_ui::kWavePlayLine);
    EXPECT_EQ(drawn.pixel(lineAt - 20, inkRow), kelvorn_ui::kWaveInk);
    EXPECT_EQ(drawn.pixel(lineAt - 20, drawn.height() - 3), kelvorn_ui::kWaveBackground);
    pane.ShowPlayback({false, "No sound device", false, -1, 800});
    EXPECT_FALSE(play->isEnabled());
    EXPECT_EQ(play->text(), "No sound device");
    EXPECT_EQ(wave->grab().toImage().pixel(lineAt, drawn.height() / 2),
              kelvorn_ui::kWaveBackground);
}

}  // namespace
}  // namespace kelvorn_test
