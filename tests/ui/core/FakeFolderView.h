// The folder window as plain data: what it was told to show, and pickers and the find dialog
// answered from a script. The handlers of FolderWindow.h run on it exactly as on the Qt and the
// Win32 window.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "FakeSoundOutput.h"
#include "FolderWindow.h"

namespace kelvorn_test {

class FakeFolderView final : public kelvorn_ui::TFolderView {
  public:
    // What it shows.
    std::string Caption, Status, NamesChoice, FilterText;
    std::vector<std::int32_t> Selected;  // rows shown, as the window last set them
    std::int32_t Current = -1;
    kelvorn_ui::TPreview Preview;
    kelvorn_ui::TPlayback Playback;
    FakeSoundOutput Sound;  // outlives the window, as a view's output does
    bool DuplicatesTicked = false;
    bool Closed = false;

    // What it answers, and what it was asked.
    std::deque<std::optional<std::string>> Folders;  // extraction folders, then game folders
    std::deque<std::optional<kelvorn_ui::TFindRequest>> Finds;
    std::vector<kelvorn_ui::TFindRequest> FindsShown;  // the dialog's fields as filled
    std::vector<std::string> ErrorBoxes, Refusals;
    struct TOpened {
        std::string Path, Names;
        std::vector<kelvorn_ui::TMemberKey> Member;
    };
    std::vector<TOpened> ArchiveWindows;

    void WakeUp() override {}
    void SetCaption(const std::string& text) override { Caption = text; }
    void RowsChanged(const std::vector<std::int32_t>& selected, std::int32_t current) override {
        Selected = selected;
        Current = current;
    }
    void CellsChanged() override {}
    void SetStatus(const std::string& text) override { Status = text; }
    void ShowPreview(const kelvorn_ui::TPreview& preview) override { Preview = preview; }
    void ShowPlayback(const kelvorn_ui::TPlayback& playback) override { Playback = playback; }
    kelvorn_ui::TSoundOutput& SoundOutput() override { return Sound; }
    void SetNamesChoice(const std::string& encoding) override { NamesChoice = encoding; }
    void SetFilterText(const std::string& text) override { FilterText = text; }
    void FocusFilter() override {}
    void SelectAllRows() override {}
    void ShowAbout(const kelvorn_ui::TAboutText&) override {}
    bool PickFolder(std::string& path) override { return Take(path); }
    bool PickGameFolder(std::string& path) override { return Take(path); }
    bool ShowErrorBox(const std::string& text) override {
        ErrorBoxes.push_back(text);
        return false;
    }
    void ShowRefusal(const std::string& text) override { Refusals.push_back(text); }
    void CloseWindow() override { Closed = true; }
    void EndProgram() override {}
    bool AskFind(kelvorn_ui::TFindRequest& request) override {
        FindsShown.push_back(request);
        if (Finds.empty() || !Finds.front()) {
            if (!Finds.empty()) Finds.pop_front();
            return false;
        }
        request = *Finds.front();
        Finds.pop_front();
        return true;
    }
    void SetDuplicatesOnly(bool on) override { DuplicatesTicked = on; }
    void OpenArchiveWindow(const std::string& path, const std::string& names,
                           const std::vector<kelvorn_ui::TMemberKey>& member) override {
        ArchiveWindows.push_back({path, names, member});
    }

  private:
    bool Take(std::string& path) {
        if (Folders.empty() || !Folders.front()) {
            if (!Folders.empty()) Folders.pop_front();
            return false;
        }
        path = *Folders.front();
        Folders.pop_front();
        return true;
    }
};

}  // namespace kelvorn_test
