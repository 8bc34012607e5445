// The main window: the two path fields, Pack and Unpack, the pickers, the log pane with
// "save log" and "delete log", the two progress bars and "Options...". A view over
// WindowLogic.h, which holds what each handler does.
#pragma once

#include <QWidget>

#include "WindowLogic.h"
#include "ui_Unit1.h"

class QFileDialog;

class TForm1 : public QWidget, public Ui::TForm1, public kelvorn_ui::TMainView {
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);

    // The dialogs the window owns; not shown until run.
    QFileDialog* OpenDialog;
    QFileDialog* SelectDirectory;
    QFileDialog* Savelog;

    // Click handlers. Each runs inside the handler boundary (RunHandler).
    void btn_dirClick();
    void btn_fileClick();
    void btn_packClick();
    void btn_unpackClick();
    void btn_checkJFLClick();
    void Button2Click();  // save log
    void Button3Click();  // delete log
    void Button4Click();  // Options...

    // kelvorn_ui::TMainView
    bool RunPicker(kelvorn_ui::TPicker picker, std::string& path) override;
    bool ShowErrorBox(const std::string& text) override;
    void EndProgram() override;
    std::string DirectoryField() const override;
    void SetDirectoryField(const std::string& text) override;
    std::string ArchiveField() const override;
    void SetArchiveField(const std::string& text) override;
    std::string LogText() const override;
    void ClearLog() override;
    JFLFile::TJFLLogPane& LogPane() override;
    JFLFile::TJFLProgressBar& OverallBar() override;
    JFLFile::TJFLProgressBar& PerFileBar() override;
    bool OptionsVisible() const override;
    void SetOptionsVisible(bool visible) override;
    void ShowMessage(const std::string& text) override;
};

// The one main window, created at program start.
extern TForm1* Form1;
