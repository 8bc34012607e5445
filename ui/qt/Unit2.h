// The options dialog: the four settings the engine reads when it needs them (RLE
// compression, compress only bitmaps, the description file and its path). Modeless; its
// close box only hides it. A view over WindowLogic.h.
#pragma once

#include <QWidget>

#include "WindowLogic.h"
#include "ui_Unit2.h"

class QFileDialog;

class Tfrm_options : public QWidget, public Ui::Tfrm_options, public kelvorn_ui::TOptionsView {
    Q_OBJECT

  public:
    explicit Tfrm_options(QWidget* parent = nullptr);

    QFileDialog* descriptor_save;  // not shown until run

    void chk_desc_createChange();
    void btn_descriptorClick();

    // kelvorn_ui::TOptionsView
    bool RunPicker(kelvorn_ui::TPicker picker, std::string& path) override;
    bool ShowErrorBox(const std::string& text) override;
    void EndProgram() override;
    bool Ticked(TBox box) const override;
    std::string DescriptorField() const override;
    void SetDescriptorField(const std::string& text) override;
    void SetDescriptionGroupEnabled(bool enabled) override;
};

// The one options dialog, created hidden at program start after the main window.
extern Tfrm_options* frm_options;
