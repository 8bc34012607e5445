// The main window: the two path fields, Pack and Unpack, the pickers, the log pane with
// "save log" and "delete log", the two progress bars and "Options...".
#pragma once

#include <QWidget>

#include "ui_Unit1.h"

class QFileDialog;

class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);

    // The dialogs the window owns; not shown until run.
    QFileDialog* OpenDialog;
    QFileDialog* SelectDirectory;
    QFileDialog* Savelog;

    // Click handlers. Each runs inside the handler boundary (HandlerGuard.h).
    void btn_dirClick();
    void btn_fileClick();
    void btn_packClick();
    void btn_unpackClick();
    void btn_checkJFLClick();
    void Button2Click();  // save log
    void Button3Click();  // delete log
    void Button4Click();  // Options...
};

// The one main window, created at program start.
extern TForm1* Form1;
