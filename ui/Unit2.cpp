/*
 * Sets up the options window and runs its two handlers through RunHandler. The controls themselves
 * hold the settings, so a change counts from the engine's next read, with no step to apply it.
 */
#include "Unit2.h"

#include <QFileDialog>

#include "EngineText.h"
#include "FormSupport.h"
#include "HandlerGuard.h"
#include "Reporting.h"

Tfrm_options* frm_options = nullptr;

using namespace kelvorn_ui;

Tfrm_options::Tfrm_options(QWidget* parent) : QWidget(parent) {
    // Must come first: it creates the controls used below.
    setupUi(this);
    move(281, 304);
    // Closing the main window ends the program even while this one is shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    PlaceInClientArea(descriptionbox);
    chk_desc_create->raise();  // over the group's top edge, like a caption
    txt_descriptor->setText(FromEngineText(JFLFile::DefaultDescriptorPath()));

    descriptor_save = MakeFileDialog(this, "descriptor_save", QStringLiteral("Save file as"),
                                     QString(), QFileDialog::AcceptSave, QFileDialog::AnyFile);

    // Connected after setupUi, so the handler runs only for later changes of the tick, not for the
    // state the form starts with.
    connect(chk_desc_create, &QCheckBox::toggled, this,
            [this] { RunHandler(this, [this] { chk_desc_createChange(); }); });
    connect(btn_descriptor, &QAbstractButton::clicked, this,
            [this] { RunHandler(this, [this] { btn_descriptorClick(); }); });

    chk_desc_create->setFocus();
}

void Tfrm_options::chk_desc_createChange() {
    // Disabling the group keeps the path typed in it, ready for when the box is ticked again.
    descriptionbox->setEnabled(chk_desc_create->isChecked());
}

void Tfrm_options::btn_descriptorClick() {
    QString path;
    if (RunFileDialog(descriptor_save, path)) txt_descriptor->setText(path);
}
