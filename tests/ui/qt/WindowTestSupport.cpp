/*
 * Builds the program's two windows for a test and takes them down again, while timers stand in for
 * the user at modal dialogs. SetUp resets the engine before the windows exist, then starts a
 * watchdog that rejects a dialog left unanswered. TearDown stops the timers, releases the engine's
 * bindings and deletes the windows, in that order, and reports answers that were not used. The
 * free functions queue the closing of a file dialog and convert engine text for comparison.
 */
#include "WindowTestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include "EngineAdapters.h"
#include "LogText.h"
#include "WindowText.h"
#include "jfl/JFLFile.h"

namespace kelvorn_test {

void WindowTest::SetUp() {
    JFLFile::ResetJFLEngine();
    windows = std::make_unique<kelvorn_ui::TProgramWindows>();
    Form1->show();

    pendingAnswers = std::make_unique<QObject>();
    watchdog = std::make_unique<QTimer>();
    auto seen = std::make_shared<std::pair<QWidget*, int>>(nullptr, 0);
    QObject::connect(watchdog.get(), &QTimer::timeout, [seen] {
        QWidget* modal = QApplication::activeModalWidget();
        // A newly seen modal starts at 0 and needs 30 more ticks of 100 ms, so it gets about three
        // seconds. Testing for exactly 30 reports it once, even if it stays open.
        if (modal != seen->first) {
            *seen = {modal, 0};
        } else if (modal && ++seen->second == 30) {
            ADD_FAILURE() << "unanswered modal " << modal->metaObject()->className() << ": "
                          << modal->windowTitle().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        }
    });
    watchdog->start(100);
}

void WindowTest::TearDown() {
    watchdog.reset();
    // An answer that ran has stopped its timer, so a timer still active here met no dialog of its
    // type.
    for (QTimer* answer : pendingAnswers->findChildren<QTimer*>())
        if (answer->isActive()) ADD_FAILURE() << "an expected dialog never opened";
    pendingAnswers.reset();
    JFLFile::UnInitJFL();
    windows.reset();
    EXPECT_EQ(JFLFile::Memo, nullptr) << "a binding outlived its widget";
    EXPECT_EQ(JFLFile::Progress, nullptr);
    EXPECT_EQ(JFLFile::Progress2, nullptr);
}

QStringList WindowTest::PaneLines() {
    return ToQStrings(kelvorn_ui::LogLinesOf(kelvorn_ui::LogTextOf(Form1->Progress)));
}

void WindowTest::Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

void Confirm(QFileDialog* dialog, const QString& path) {
    // Typed into the name box, as a user types it (selectFile leaves a focused box alone).
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (name)
        name->setText(path);
    else
        ADD_FAILURE() << "the file dialog has no name box";
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

void Cancel(QFileDialog* dialog) {
    QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
}

QStringList ToQStrings(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& line : lines) out << kelvorn_ui::FromEngineText(line);
    return out;
}

}  // namespace kelvorn_test
