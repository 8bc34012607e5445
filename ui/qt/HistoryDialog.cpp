/*
 * Builds the dialog afresh on each call from a finished listing: a note, a table with one item per
 * row, and an OK button. It then runs modally, so the caller is held until the dialog closes, and
 * nothing is written back to the listing.
 */
#include "HistoryDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "WindowText.h"

namespace kelvorn_ui {

void ShowHistoryDialog(QWidget* owner, const THistoryListing& listing) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("HistoryDialog"));
    dialog.setWindowTitle(FromEngineText(listing.Title));
    dialog.resize(720, 360);

    auto* note = new QLabel(FromEngineText(listing.Note), &dialog);
    // QLabel would otherwise guess whether its text is rich text; a note with angle brackets in it
    // is shown as written.
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);

    auto* table = new QTreeWidget(&dialog);
    table->setObjectName(QStringLiteral("history"));
    table->setAccessibleName(QStringLiteral("History"));
    table->setRootIsDecorated(false);
    table->setUniformRowHeights(true);
    QStringList headings;
    for (const char* c : kHistoryColumns) headings << QString::fromUtf8(c);
    table->setHeaderLabels(headings);
    for (const THistoryRow& row : listing.Rows)
        table->addTopLevelItem(new QTreeWidgetItem(QStringList{
            FromEngineText(row.When), FromEngineText(row.What), FromEngineText(row.Members),
            row.Undone ? QStringLiteral("Yes") : QString()}));
    // Widths are measured from the contents, so this has to come after the rows are in.
    for (int c = 0; c < table->columnCount(); ++c) table->resizeColumnToContents(c);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(note);
    layout->addWidget(table, 1);
    layout->addWidget(buttons);
    // The table takes the focus, so the arrow keys scroll it at once.
    table->setFocus();
    dialog.exec();
}

}  // namespace kelvorn_ui
