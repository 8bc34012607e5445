// The engine's interfaces on the real widgets: what reaches the log pane and the bars while a
// command runs and after it, the message box, and the text between bytes and widgets.
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>

#include "WindowLogic.h"
#include "WindowTestSupport.h"
#include "WindowText.h"

namespace kelvorn_test {
namespace {

using kelvorn_ui::LogPaneOf;
using kelvorn_ui::ProgressBarOf;
using EngineAdapters = WindowTest;

// A long command: the pane and the bar show its progress before it ends, and afterwards the
// pane holds exactly every line.
TEST_F(EngineAdapters, LongCommandShowsItsProgressWhileItRuns) {
    QStringList seenDuring;
    int barDuring = -1;
    kelvorn_ui::RunHandler(*Form1, [&] {
        JFLFile::InitJFLMemoBox(LogPaneOf(Form1->Progress));
        JFLFile::InitJFLFileProgress(ProgressBarOf(Form1->pb_overall));
        JFLFile::Progress->SetMin(0);
        JFLFile::Progress->SetMax(10);
        for (int i = 0; i < 10; ++i) {
            JFLFile::Memo->Append("line " + std::to_string(i));
            JFLFile::Progress->SetPosition(i);
            if (i == 4) QThread::msleep(2 * kelvorn_ui::kPaintInterval.count());
            if (i == 5) {
                seenDuring = Form1->Progress->toPlainText().split('\n');
                barDuring = Form1->pb_overall->value();
            }
        }
        JFLFile::Memo->Append("");
        JFLFile::Memo->Append("last");
    });
    EXPECT_GE(seenDuring.size(), 5) << "lines reach the pane while the command runs";
    EXPECT_GE(barDuring, 4);
    QStringList all{""};  // the pane's line at start
    for (int i = 0; i < 10; ++i) all << QString("line %1").arg(i);
    all << ""
        << "last";
    EXPECT_EQ(PaneLines(), all);
    EXPECT_EQ(Form1->pb_overall->value(), 9);
}

TEST_F(EngineAdapters, LinesFollowWhatThePaneAlreadyHolds) {
    Form1->Progress->setPlainText("typed by the user");
    kelvorn_ui::RunHandler(*Form1, [&] {
        LogPaneOf(Form1->Progress)->Append("one");
        LogPaneOf(Form1->Progress)->Append("two");
    });
    EXPECT_EQ(PaneLines(), QStringList({"typed by the user", "one", "two"}));
}

TEST_F(EngineAdapters, BarKeepsTheEnginesValuesAndShowsAnEmptyRangeAsEmpty) {
    auto* bar = ProgressBarOf(Form1->pb_overall);
    const struct {
        std::int32_t min, max, pos;
        int shownMax, shownValue;
    } cases[] = {
        {0, 3, 2, 3, 2},
        {0, -1, 0, 1, 0},  // an empty directory's pack
        {0, 0, 0, 1, 0},   // one member, or an empty archive
        {0, 100, 250, 100, 100},
    };
    for (const auto& c : cases) {
        bar->SetMin(c.min);
        bar->SetMax(c.max);
        bar->SetPosition(c.pos);
        EXPECT_EQ(bar->Position(), c.pos);
        EXPECT_EQ(Form1->pb_overall->maximum(), c.shownMax) << c.max;
        EXPECT_EQ(Form1->pb_overall->value(), c.shownValue) << c.max;
    }
}

TEST_F(EngineAdapters, MessageBoxShowsOneTextWithOk) {
    QString text, title;
    int buttons = 0;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        title = box->windowTitle();
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    JFLFile::JFLMessageBox->Show("Block length=42");
    EXPECT_EQ(text, "Block length=42");
    EXPECT_EQ(title, QCoreApplication::applicationName());
    EXPECT_EQ(buttons, 1);
}

TEST_F(EngineAdapters, OptionsAreReadFromTheControlsWhenAsked) {
    const JFLFile::TJFLOptions& o = JFLFile::OptionsOf(JFLFile::BoundJFLSinks());
    frm_options->chk_RLE_compression->setChecked(true);
    frm_options->txt_descriptor->setText("one.txt");
    EXPECT_TRUE(o.RLECompression());
    EXPECT_FALSE(o.CompressOnlyBitmaps());
    EXPECT_FALSE(o.GenerateDescription());
    EXPECT_EQ(o.DescriptionPath(), "one.txt");
    frm_options->chk_compress_BM->setChecked(true);
    frm_options->chk_desc_create->setChecked(true);
    frm_options->txt_descriptor->setText("two.txt");
    EXPECT_TRUE(o.CompressOnlyBitmaps());
    EXPECT_TRUE(o.GenerateDescription());
    EXPECT_EQ(o.DescriptionPath(), "two.txt");
}

// Hundreds of thousands of lines: batched and kept in runs, they cost little more than making
// them; the pane still counts every line for its scroll bar, also after it was laid out anew.
TEST_F(EngineAdapters, ManyLinesAreCheapAndCounted) {
    constexpr int kLines = 300000;
    QElapsedTimer clock;
    clock.start();
    kelvorn_ui::RunHandler(*Form1, [&] {
        auto* log = LogPaneOf(Form1->Progress);
        for (int i = 0; i < kLines; ++i) log->Append("Final file size:" + std::to_string(i));
    });
    const qint64 ms = clock.elapsed();
    EXPECT_LT(ms, 10000) << "appending the lines took " << ms << " ms";
    std::printf("[ info     ] %d lines in %lld ms\n", kLines, static_cast<long long>(ms));

    QPlainTextEdit* pane = Form1->Progress;
    const QStringList lines = PaneLines();
    // The pane's empty line at start, the log's lines, and the empty line after the last break.
    constexpr int kPaneLines = 1 + kLines + 1;
    ASSERT_EQ(lines.size(), 1 + kLines);
    EXPECT_EQ(lines[1 + 123456], "Final file size:123456");
    EXPECT_EQ(pane->document()->lineCount(), kPaneLines);
    const int visible = pane->verticalScrollBar()->pageStep();
    EXPECT_EQ(pane->verticalScrollBar()->maximum(), kPaneLines - visible);

    pane->resize(pane->width() + 100, pane->height());  // a new width: laid out afresh
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->document()->lineCount(), kPaneLines);

    pane->verticalScrollBar()->setValue(1 + 200000);
    QCoreApplication::processEvents();
    QTextCursor top = pane->cursorForPosition(QPoint(1, 1));
    top.select(QTextCursor::LineUnderCursor);
    EXPECT_EQ(top.selectedText(), "Final file size:200000")
        << "the scroll bar's lines are the log's";
}

TEST_F(EngineAdapters, UserEditsKeepTheLinesCounted) {
    kelvorn_ui::RunHandler(*Form1, [&] {
        for (int i = 0; i < 40; ++i)
            LogPaneOf(Form1->Progress)->Append("line " + std::to_string(i));
    });
    QPlainTextEdit* pane = Form1->Progress;
    QTextCursor cursor(pane->document());
    cursor.setPosition(3);  // in "line 0", after the pane's empty line at start
    cursor.insertText("\nsplit");
    EXPECT_EQ(pane->document()->lineCount(), 1 + 41 + 1);
    cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 5);
    cursor.removeSelectedText();
    EXPECT_EQ(pane->document()->lineCount(), 1 + 36 + 1);
    EXPECT_EQ(PaneLines().size(), 1 + 36);
}

TEST(EngineText, BytesSurviveTheWayThroughTheWidgets) {
    const std::string cases[] = {
        "plain.txt",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",  // valid UTF-8
        "\xC8\xEC\xFF.bmp",                           // an 8-bit code page's name
        "\xED\xA0\x80 \xC0\xAF \xF4\x90\x80\x80",     // a surrogate, an overlong, beyond U+10FFFF
        "\xE2\x82",                                   // cut short
        "\xEF\xBF\xBD",                               // a real replacement character
        "\xE2\x80\xA8\xE2\x80\xA9",                   // line and paragraph separators
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(kelvorn_ui::ToEngineText(kelvorn_ui::FromEngineText(bytes)), bytes);
    // A line or paragraph separator in a name does not break a line of the log.
    const QString separators = kelvorn_ui::FromEngineText(
        "a\xE2\x80\xA8"
        "b\xE2\x80\xA9");
    EXPECT_FALSE(separators.contains(QChar::LineSeparator) ||
                 separators.contains(QChar::ParagraphSeparator));
    EXPECT_EQ(kelvorn_ui::FromEngineText("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
}

}  // namespace
}  // namespace kelvorn_test
