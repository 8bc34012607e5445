/*
 * Places group controls and runs file dialogs for the windows. A dialog is made once by
 * MakeFileDialog and may be run many times by RunFileDialog; PickArchiveToOpen does both for a
 * single use and returns the path as engine text.
 */
#include "FormSupport.h"

#include <QDir>
#include <QGroupBox>
#include <memory>

#include "EngineText.h"

namespace kelvorn_ui {

void PlaceInClientArea(QGroupBox* group) {
    // The client area lies below the caption's line even when the group shows no caption.
    const QString title = group->title();
    // A blank caption makes the style reserve the caption's line while the rectangle is measured;
    // the real title is put back afterwards.
    if (title.isEmpty()) group->setTitle(QStringLiteral(" "));
    const QPoint origin = group->contentsRect().topLeft();
    group->setTitle(title);
    // Direct children only, since deeper widgets move along with their parents. The offset is
    // added to the current position, so a second call on the same group would shift its controls
    // again.
    for (QWidget* child : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->move(child->pos() + origin);
}

QFileDialog* MakeFileDialog(QWidget* owner, const char* name, const QString& title,
                            const QString& filter, QFileDialog::AcceptMode accept,
                            QFileDialog::FileMode mode) {
    auto* dialog = new QFileDialog(owner, title);
    dialog->setObjectName(QLatin1String(name));
    dialog->setAcceptMode(accept);
    dialog->setFileMode(mode);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!filter.isEmpty()) {
        dialog->setNameFilter(filter);
        dialog->setOption(QFileDialog::HideNameFilterDetails);
    }
    return dialog;
}

bool RunFileDialog(QFileDialog* dialog, QString& path) {
    // On cancel `path` keeps its value, so callers can leave their field alone.
    if (dialog->exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) return false;
    path = QDir::toNativeSeparators(chosen.first());
    return true;
}

bool PickArchiveToOpen(QWidget* owner, std::string& path) {
    QFileDialog* dialog = MakeFileDialog(owner, "OpenArchive", QStringLiteral("Open archive"),
                                         QStringLiteral("Zembrola JFL archives (*.jfl)"),
                                         QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    // Deletes the dialog on return; otherwise it would stay a child of `owner` and pile up with
    // each call.
    const std::unique_ptr<QFileDialog> owned(dialog);
    QString chosen;
    if (!RunFileDialog(dialog, chosen)) return false;
    path = ToEngineText(chosen);
    return true;
}

}  // namespace kelvorn_ui
