/*
 * Asks in a modal box how to go on after an error; Escape counts as OK, so leaving the box that
 * way never ends the program.
 */
#include "ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace kelvorn_ui {

bool ShowErrorBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok | QMessageBox::Abort, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Abort;
}

}  // namespace kelvorn_ui
