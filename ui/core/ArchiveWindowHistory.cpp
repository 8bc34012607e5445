// The archive window's history: Undo and Redo run on the worker as an edit does, with its
// progress and its busy handling, and the table is read again afterwards with the selection kept
// by name; Edit > History... lists the recorded changes. The history is the one kelvorn-cli
// keeps, so either undoes what the other did.
#include "ArchiveWindow.h"
#include "ArchiveWindowParts.h"
#include "jfl/History.h"
#include "jfl/JFLErrors.h"
#include "jfl/Text.h"

namespace kelvorn_ui {

using JFLFile::Concat;

THistoryItems ReadHistoryItems(const std::string& path) {
    try {
        return HistoryItems(JFLFile::ReadJFLHistory(path));
    } catch (const std::exception&) {
        // A history that cannot be read is no reason to hide the items: their refusal says why.
        // (A read stopped for a newer table is dropped with that table's other results.)
        return UnreadHistoryItems();
    }
}

void TArchiveWindow::ShowHistoryItems(const THistoryItems& items) {
    if (items == historyItems_) return;
    historyItems_ = items;
    view_.SetMenuItem(TMenuCommand::UndoChange, items.Undo, items.CanUndo);
    view_.SetMenuItem(TMenuCommand::RedoChange, items.Redo, items.CanRedo);
}

void TArchiveWindow::Undo() {
    if (historyItems_.CanUndo) StepHistory(true);
}

void TArchiveWindow::Redo() {
    if (historyItems_.CanRedo) StepHistory(false);
}

void TArchiveWindow::StepHistory(bool undo) {
    if (path_.empty() || commands_.Busy()) return;
    const std::string path = path_;
    RunCommand(undo ? "Undoing" : "Redoing", 0, [path, undo](const JFLFile::TJFLSinks& sinks) {
        TCommandResult result;
        try {
            const JFLFile::TJFLHistoryVersion version =
                undo ? JFLFile::UndoJFLArchive(path, sinks) : JFLFile::RedoJFLArchive(path, sinks);
            result.Status =
                Concat(undo ? "Undone: " : "Redone: ", JFLFile::JFLVersionCaption(version));
        } catch (const JFLFile::EJFLNotUndone& e) {
            // The archive is as it was; the table is read again all the same, so that the
            // items say what the history says now.
            result.Status = undo ? "Not undone" : "Not redone";
            result.Refusal = e.what();
        }
        result.Reload = true;
        return result;
    });
}

void TArchiveWindow::ShowHistory() {
    if (path_.empty() || commands_.Busy()) return;
    std::optional<JFLFile::TJFLHistory> history;
    std::string refusal;
    worker_.RunAndWait([&] {
        try {
            history = JFLFile::ReadJFLHistory(path_);
        } catch (const std::exception& e) {
            refusal = JFLFile::ExplainedError(e);
        }
    });
    if (!history) return view_.ShowRefusal(refusal);
    ShowHistoryItems(HistoryItems(*history));
    view_.ShowHistory(ListHistory(*history, ArchiveName(path_), ShownNames()));
}

}  // namespace kelvorn_ui
