/*
 * Runs one modal dialog that edits a find request in place. The controls are filled from the
 * request, and values are written back only after Find, so a cancelled dialog leaves it untouched.
 * UTF-8 is an empty code page in the request but a named entry in the list, and is converted in
 * both directions here.
 */
#include "FindDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ArchiveMenus.h"
#include "WindowText.h"

namespace kelvorn_ui {

bool AskFindInMembers(QWidget* owner, TFindRequest& request) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("FindInMembers"));
    dialog.setWindowTitle(QString::fromUtf8(kFindDialog.Title));

    auto* what = new QLineEdit(&dialog);
    what->setObjectName(QStringLiteral("what"));
    what->setAccessibleName(QStringLiteral("Find"));
    what->setText(FromEngineText(request.Text));
    what->selectAll();
    what->setMinimumWidth(320);
    auto* label = new QLabel(QString::fromUtf8(kFindDialog.What), &dialog);
    label->setBuddy(what);

    // Radio buttons with the same parent exclude each other, so no button group is needed.
    auto* asText = new QRadioButton(QString::fromUtf8(kFindDialog.AsText), &dialog);
    auto* asHex = new QRadioButton(QString::fromUtf8(kFindDialog.AsHex), &dialog);
    (request.Hex ? asHex : asText)->setChecked(true);
    // The code pages a text can be written in: UTF-8 (the text as typed) first.
    auto* codePage = new QComboBox(&dialog);
    codePage->setAccessibleName(QStringLiteral("Code page"));
    // The empty choice stands for names as stored, which says nothing about how to write a typed
    // text, so it is left out.
    for (const std::string& encoding : NameEncodingChoices())
        if (!encoding.empty()) codePage->addItem(FromEngineText(encoding));
    // An empty page looks up "UTF-8"; a page missing from the list gives -1 and falls back to the
    // first entry.
    const int chosen =
        codePage->findText(FromEngineText(request.CodePage.empty() ? "UTF-8" : request.CodePage));
    codePage->setCurrentIndex(chosen >= 0 ? chosen : 0);
    // The starting state is set by hand, because the radio button was checked before the
    // connection below existed.
    codePage->setEnabled(!request.Hex);
    QObject::connect(asText, &QRadioButton::toggled, codePage, &QComboBox::setEnabled);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(asText);
    textRow->addWidget(codePage, 1);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QString::fromUtf8(kFindDialog.Find), QDialogButtonBox::AcceptRole)
        ->setDefault(true);
    buttons->addButton(QString::fromUtf8(kFindDialog.Cancel), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(label, what);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addLayout(textRow);
    layout->addWidget(asHex);
    layout->addWidget(buttons);
    what->setFocus();

    if (dialog.exec() != QDialog::Accepted) return false;
    request.Text = ToEngineText(what->text());
    request.Hex = asHex->isChecked();
    // A disabled combo box keeps its selection, so a hex search also carries the page back and the
    // next dialog can offer it again.
    const std::string page = ToEngineText(codePage->currentText());
    request.CodePage = page == "UTF-8" ? "" : page;
    return true;
}

}  // namespace kelvorn_ui
