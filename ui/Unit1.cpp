#include "Unit1.h"

#include <QDir>
#include <QFileDialog>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "EngineAdapters.h"
#include "EngineText.h"
#include "FormSupport.h"
#include "HandlerGuard.h"
#include "JFLCommands.h"
#include "Unit2.h"

TForm1* Form1 = nullptr;

using namespace kelvorn_ui;

namespace {

// The lines of the pane's text as a memo counts them: a line break ends a line, so a text
// that ends with one has no empty line after it, and an empty text has no lines.
QStringList PaneLines(const QPlainTextEdit* pane) {
    QString text = pane->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    if (text.isEmpty()) return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
    return lines;
}

// Writes the lines, each ended with CR LF, replacing the file. A file left half written by a
// failure is removed, so no truncated log stands in for the whole one.
void WriteLogFile(const QStringList& lines, const std::string& path) {
    std::optional<JFLFile::TFileStream> out;
    out.emplace(path, JFLFile::TFileMode::Create);
    try {
        for (const QString& line : lines) {
            const std::string bytes = ToEngineText(line);
            out->Write(bytes.data(), bytes.size());
            out->Write("\r\n", 2);
        }
        out->Close();
    } catch (...) {
        out.reset();
        std::error_code ec;
        const std::filesystem::path file(path);
        if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
        throw;
    }
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    move(281, 196);
    PlaceInClientArea(GroupBox1);
    PlaceInClientArea(GroupBox2);
#ifndef Q_OS_WIN
    // The design's paths are on drive D:; elsewhere the same paths lie in the temporary directory.
    const QDir temp(QDir::tempPath());
    txt_dirForFiles->setText(QDir::toNativeSeparators(temp.filePath(QStringLiteral("2/fron1"))));
    txt_JFLfilename->setText(
        QDir::toNativeSeparators(temp.filePath(QStringLiteral("2/fron1.jfl"))));
#endif
    Progress->setUndoRedoEnabled(false);
    LogPaneOf(Progress);  // the pane's document as the engine's log needs it

    SelectDirectory = MakeFileDialog(this, "SelectDirectory",
                                     QStringLiteral("Select directory of unpacked files"),
                                     QString(), QFileDialog::AcceptOpen, QFileDialog::Directory);
    OpenDialog = MakeFileDialog(this, "OpenDialog", QStringLiteral("Select JFL filename"),
                                QStringLiteral("Zembrola JFL archives (*.jfl)"),
                                QFileDialog::AcceptOpen, QFileDialog::AnyFile);
    Savelog = MakeFileDialog(this, "Savelog", QStringLiteral("Save file as"),
                             QStringLiteral("Log files (*.log)"), QFileDialog::AcceptSave,
                             QFileDialog::AnyFile);

    const auto bind = [this](QAbstractButton* button, void (TForm1::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { RunHandler(this, [this, handler] { (this->*handler)(); }); });
    };
    bind(btn_dir, &TForm1::btn_dirClick);
    bind(btn_file, &TForm1::btn_fileClick);
    bind(btn_pack, &TForm1::btn_packClick);
    bind(btn_unpack, &TForm1::btn_unpackClick);
    bind(btn_checkJFL, &TForm1::btn_checkJFLClick);
    bind(Button2, &TForm1::Button2Click);
    bind(Button3, &TForm1::Button3Click);
    bind(Button4, &TForm1::Button4Click);

    btn_dir->setFocus();
}

void TForm1::btn_dirClick() {
    QString path;
    if (RunFileDialog(SelectDirectory, path)) txt_dirForFiles->setText(path);
}

void TForm1::btn_fileClick() {
    QString path;
    if (RunFileDialog(OpenDialog, path)) txt_JFLfilename->setText(path);
}

void TForm1::btn_packClick() {
    JFLFile::InitJFLMemoBox(LogPaneOf(Progress));
    JFLFile::InitJFLFileProgress(ProgressBarOf(pb_overall));
    JFLFile::InitJFLAdditionalProgress(ProgressBarOf(pb_particular));
    JFLFile::RunPackCommand(ToEngineText(txt_JFLfilename->text()),
                            ToEngineText(txt_dirForFiles->text()));
}

void TForm1::btn_unpackClick() {
    JFLFile::InitJFLMemoBox(LogPaneOf(Progress));
    JFLFile::InitJFLFileProgress(ProgressBarOf(pb_overall));
    JFLFile::RunUnpackCommand(ToEngineText(txt_JFLfilename->text()),
                              ToEngineText(txt_dirForFiles->text()));
}

void TForm1::btn_checkJFLClick() {
    TLogPaneAdapter* log = LogPaneOf(Progress);
    JFLFile::InitJFLMemoBox(log);
    JFLFile::InitJFLFileProgress(ProgressBarOf(pb_overall));
    for (const std::string& finding :
         JFLFile::RunCheckCommand(ToEngineText(txt_JFLfilename->text())))
        log->Append(finding);
}

void TForm1::Button2Click() {
    QString path;
    if (RunFileDialog(Savelog, path)) WriteLogFile(PaneLines(Progress), ToEngineText(path));
}

void TForm1::Button3Click() {
    Progress->clear();
}

void TForm1::Button4Click() {
    if (!frm_options->isVisible())
        frm_options->show();
    else
        frm_options->hide();
}
