// The ways into the archive window from the main window: Ctrl+O and a .jfl dropped anywhere on
// it open the archive window beside it, and the main window itself shows nothing new.
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTest>

#include "ArchiveForm.h"
#include "ArchiveOpening.h"
#include "MemberDrag.h"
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
    // Beside the main window as the rule places it (ArchiveWindowPlace); its height may have
    // grown by its menu bar once shown, so only where it went sideways is compared exactly.
    const QRect screen = Form1->screen()->availableGeometry();
    EXPECT_EQ(
        form->pos().x(),
        kelvorn_ui::PlaceArchiveWindow(Form1->frameGeometry(), form->frameGeometry(), screen).x());
    EXPECT_GE(form->pos().y(), screen.top());
    EXPECT_TRUE(Form1->isVisible());

    // A cancelled picker opens nothing.
    WhenModal<QFileDialog>([](QFileDialog* dialog) { Cancel(dialog); });
    QApplication::setActiveWindow(Form1);
    QTest::keyClick(Form1, Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(ArchiveWindows().size(), 1);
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
