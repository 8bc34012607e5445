// Fixtures for the window tests: the two real windows built as program start builds them,
// a way to answer the modal dialogs they open, and helpers over the log pane.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ProgramWindows.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "Unit2.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace kelvorn_test {

// Form1 and frm_options with the options state and the message box bound to them, the main
// window shown; everything unbound and deleted after the test.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Calls `answer` with the next modal dialog of type T once it is open (polling, so it can
    // be armed before the click that opens the dialog). An answer still waiting when the test
    // ends fails the test.
    template <class T>
    void WhenModal(std::function<void(T*)> answer) {
        auto* timer = new QTimer(pendingAnswers.get());
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        });
        timer->start(10);
    }

    // The log pane's lines, counted as "save log" counts them.
    static QStringList PaneLines();
    static void Click(QAbstractButton* button);

    std::unique_ptr<kelvorn_ui::TProgramWindows> windows;
    std::unique_ptr<QObject> pendingAnswers;
    // Closes a modal dialog that no test answers, so a fault fails the test instead of hanging it.
    std::unique_ptr<QTimer> watchdog;
    ScratchDir dir;
};

// Answers a file dialog as its OK button would with `path` typed in, or as Cancel would. The
// answer is queued, so that it reaches the dialog inside its own event loop.
void Confirm(QFileDialog* dialog, const QString& path);
void Cancel(QFileDialog* dialog);

// The lines an engine routine logs, recorded with the engine's own recording sinks.
QStringList ToQStrings(const std::vector<std::string>& lines);

// QString of a std::string path (the tests' paths are plain ASCII).
inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace kelvorn_test
