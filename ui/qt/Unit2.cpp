/*
 * Holds the options as widget state: the logic asks for a tick or the path when it wants one, and
 * no copy is kept here that could fall out of step. The two signals go through RunHandler to
 * functions that get this dialog as their TOptionsView.
 */
#include "Unit2.h"

#include <QCoreApplication>
#include <QFileDialog>

#include "Dialogs.h"
#include "FormSupport.h"
#include "WindowText.h"
#include "jfl/Reporting.h"

Tfrm_options* frm_options = nullptr;

using namespace kelvorn_ui;

Tfrm_options::Tfrm_options(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    move(281, 304);
    // Closing the main window ends the program even while this one is shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    PlaceInClientArea(descriptionbox);
    chk_desc_create->raise();  // over the group's top edge, like a caption
    txt_descriptor->setText(FromEngineText(JFLFile::DefaultDescriptorPath()));

    descriptor_save = MakeFileDialog(this, "descriptor_save", QStringLiteral("Save file as"),
                                     QString(), QFileDialog::AcceptSave, QFileDialog::AnyFile);

    // toggled fires when code changes the tick as well as when the user does; clicked would miss
    // the first. It is connected after setupUi, so a tick set there does not reach the handler.
    connect(chk_desc_create, &QCheckBox::toggled, this,
            [this] { RunHandler(*this, [this] { chk_desc_createChange(); }); });
    connect(btn_descriptor, &QAbstractButton::clicked, this,
            [this] { RunHandler(*this, [this] { btn_descriptorClick(); }); });

    chk_desc_create->setFocus();
}

void Tfrm_options::chk_desc_createChange() {
    kelvorn_ui::FollowDescriptionTick(*this);
}

void Tfrm_options::btn_descriptorClick() {
    kelvorn_ui::PickDescriptionFile(*this);
}

// ---- The view ----

bool Tfrm_options::RunPicker(TPicker, std::string& path) {
    // The picker argument goes unused because this dialog owns a single file dialog.
    QString chosen;
    if (!RunFileDialog(descriptor_save, chosen)) return false;
    path = ToEngineText(chosen);
    return true;
}

bool Tfrm_options::ShowErrorBox(const std::string& text) {
    return kelvorn_ui::ShowErrorBox(this, FromEngineText(text));
}

void Tfrm_options::EndProgram() {
    QCoreApplication::exit(1);
}

bool Tfrm_options::Ticked(TBox box) const {
    switch (box) {
        case kDescCreate:
            return chk_desc_create->isChecked();
        case kRLECompression:
            return chk_RLE_compression->isChecked();
        case kCompressBM:
            return chk_compress_BM->isChecked();
    }
    // Reached for a value outside the cases above; having no default lets a compiler warn about an
    // enumerator left out.
    return false;
}

std::string Tfrm_options::DescriptorField() const {
    return ToEngineText(txt_descriptor->text());
}
void Tfrm_options::SetDescriptorField(const std::string& text) {
    txt_descriptor->setText(FromEngineText(text));
}
void Tfrm_options::SetDescriptionGroupEnabled(bool enabled) {
    // Qt disables a group box's children with it, so one call covers the controls inside.
    descriptionbox->setEnabled(enabled);
}
