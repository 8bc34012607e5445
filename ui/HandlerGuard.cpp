/*
 * Runs a window's handler between BeginCommand and EndCommand and turns an exception into an error
 * box. The box opens only after the command has ended, so it takes user input normally.
 */
#include "HandlerGuard.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <exception>

#include "EngineAdapters.h"
#include "EngineText.h"

namespace kelvorn_ui {

QString ErrorBoxText(const QString& message) {
    // "Unknown error" becomes "Unknown error."; an empty message becomes a lone full stop.
    return message.endsWith(QLatin1Char('.')) ? message : message + QLatin1Char('.');
}

bool ShowErrorBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    ErrorBoxText(message), QMessageBox::Ok | QMessageBox::Abort, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Abort;
}

void RunHandler(QWidget* window, const std::function<void()>& handler) {
    QString error;
    BeginCommand();
    try {
        handler();
        EndCommand();
        return;
    } catch (const std::exception& e) {
        // Copied into a QString here because the exception is gone once the catch block ends.
        error = FromEngineText(e.what());
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    EndCommand();
    if (ShowErrorBox(window, error)) QCoreApplication::exit(1);
}

}  // namespace kelvorn_ui
