/*
 * Sets up and runs the file dialogs and the error box: MakeFileDialog only configures a dialog,
 * and RunFileDialog shows it and reads the choice.
 */
#include "Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

namespace kelvorn_ui {

QFileDialog* MakeFileDialog(QWidget* owner, const char* name, const QString& title,
                            const QString& filter, QFileDialog::AcceptMode accept,
                            QFileDialog::FileMode mode) {
    // The dialog belongs to `owner`, and RunFileDialog does not delete it.
    auto* dialog = new QFileDialog(owner, title);
    dialog->setObjectName(QLatin1String(name));
    dialog->setAcceptMode(accept);
    dialog->setFileMode(mode);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!filter.isEmpty()) {
        dialog->setNameFilter(filter);
        // A filter such as "Archives (*.jfl)" is listed as "Archives"; the mask still applies.
        dialog->setOption(QFileDialog::HideNameFilterDetails);
    }
    return dialog;
}

bool RunFileDialog(QFileDialog* dialog, QString& path) {
    if (dialog->exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog->selectedFiles();
    // `path` keeps its old value on cancel or an empty choice, and takes only the first of several
    // files.
    if (chosen.isEmpty()) return false;
    path = QDir::toNativeSeparators(chosen.first());
    return true;
}

bool ShowErrorBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok | QMessageBox::Abort, parent);
    box.setDefaultButton(QMessageBox::Ok);
    // Escape counts as OK, so dismissing the box never returns true.
    box.setEscapeButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Abort;
}

}  // namespace kelvorn_ui
