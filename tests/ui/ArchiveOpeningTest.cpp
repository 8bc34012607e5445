// The ways into the archive window from the main window: Ctrl+O and a .jfl dropped anywhere on
// it open the archive window beside it, and the main window itself shows nothing new.
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTest>

#include "ArchiveDragData.h"
#include "ArchiveForm.h"
#include "ArchiveOpening.h"
#include "WindowTestSupport.h"

namespace kelvorn_test {
namespace {

using kelvorn_ui::ArchiveWindows;

class ArchiveOpening : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        archive = dir / "game.jfl";
        WriteFile(archive, ArchiveOfStreams({{"a.txt", LiteralChunks(ToBytes("a"))}}));
        QApplication::setActiveWindow(Form1);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }
    void TearDown() override {
        qDeleteAll(ArchiveWindows());  // before the options they read go
        WindowTest::TearDown();
    }
    // Drags `urls` onto `widget` and drops them there; whether the drop was taken.
    static bool Drop(QWidget* widget, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        data.setText(urls.value(0).toString());  // as file managers offer it too
        const QPoint at = widget->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &drop);
        QApplication::processEvents();
        return drop.isAccepted();
    }
    std::string archive;
};

TEST_F(ArchiveOpening, CtrlOInTheMainWindowOpensTheArchiveWindowBesideIt) {
    WhenModal<QFileDialog>([this](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Open archive");
        Confirm(dialog, Q(archive));
    });
    QTest::keyClick(Form1, Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(ArchiveWindows().size(), 1);
    kelvorn_ui::TArchiveForm* form = ArchiveWindows().front();
    form->Logic().WaitIdle();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "game.jfl - Kelvorn");
    EXPECT_EQ(form->Logic().Rows().EntryCount(), 1);
    EXPECT_EQ(form->pos(),
              kelvorn_ui::PlaceBeside(Form1->frameGeometry(), form->frameGeometry().size(),
                                      Form1->screen()->availableGeometry()));
    EXPECT_TRUE(Form1->isVisible());

    // A cancelled picker opens nothing.
    WhenModal<QFileDialog>([](QFileDialog* dialog) { Cancel(dialog); });
    QApplication::setActiveWindow(Form1);
    QTest::keyClick(Form1, Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(ArchiveWindows().size(), 1);
}

TEST(ArchiveWindowPlace, BesideTheMainWindowWhereTheScreenHasRoom) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(980, 640);
    const struct {
        QRect main;
        QPoint at;
    } cases[] = {
        {{281, 196, 594, 454}, {883, 196}},  // to its right
        {{1300, 50, 594, 454}, {312, 50}},   // to its left
        {{600, 10, 700, 454}, {940, 10}},    // no room either side: as far right as it goes
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelvorn_ui::PlaceBeside(c.main, size, screen), c.at) << c.main.x();
    EXPECT_EQ(kelvorn_ui::PlaceBeside({0, 0, 594, 454}, {980, 640}, {0, 0, 800, 600}), QPoint(0, 0))
        << "a screen narrower than the window: at its left edge";
}

TEST_F(ArchiveOpening, AJflDroppedOnTheMainWindowOrItsFieldsOpensIt) {
    const QString field = Form1->txt_JFLfilename->text();
    const QUrl jfl = kelvorn_ui::FileUrl(archive);
    const QUrl other = kelvorn_ui::FileUrl(dir / "notes.txt");

    EXPECT_FALSE(Drop(Form1, {other})) << "no archive among the files: not taken";
    EXPECT_TRUE(Drop(Form1, {jfl}));
    QTRY_COMPARE(ArchiveWindows().size(), 1);
    EXPECT_TRUE(Drop(Form1->txt_JFLfilename, {other, jfl}));
    QTRY_COMPARE(ArchiveWindows().size(), 2);
    EXPECT_EQ(Form1->txt_JFLfilename->text(), field) << "the field keeps its text";
    for (kelvorn_ui::TArchiveForm* form : ArchiveWindows())
        EXPECT_EQ(form->windowTitle(), "game.jfl - Kelvorn");
}

}  // namespace
}  // namespace kelvorn_test
