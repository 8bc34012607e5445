// The options dialog: the four settings the engine reads when it needs them (RLE
// compression, compress only bitmaps, the description file and its path). Modeless; its
// close box only hides it.
#pragma once

#include <QWidget>

#include "ui_Unit2.h"

class QFileDialog;

class Tfrm_options : public QWidget, public Ui::Tfrm_options {
    Q_OBJECT

  public:
    explicit Tfrm_options(QWidget* parent = nullptr);

    QFileDialog* descriptor_save;  // not shown until run

    void chk_desc_createChange();
    void btn_descriptorClick();
};

// The one options dialog, created hidden at program start after the main window.
extern Tfrm_options* frm_options;
