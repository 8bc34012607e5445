// The archive window as plain data: what it was told to show, and pickers and questions
// answered from a script. The handlers of ArchiveWindow.h run on it exactly as on the Qt and
// the Win32 window; Pump() stands in for the event loop.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ArchiveWindow.h"
#include "FakeSoundOutput.h"

namespace kelvorn_test {

class FakeArchiveView final : public kelvorn_ui::TArchiveView {
  public:
    // What it shows.
    std::string Caption, Status, NamesChoice, FilterText;
    std::vector<std::int32_t> Selected;  // rows, as the window last set them
    std::int32_t Current = -1;
    int RowsChangedCalls = 0, CellsChangedCalls = 0;
    kelvorn_ui::TPreview Preview;
    int Previews = 0;
    kelvorn_ui::TPlayback Playback;
    FakeSoundOutput Sound;  // outlives the window, as a view's output does
    int SoundOutputsAsked = 0;
    bool Closed = false;
    int EndProgramCalls = 0;

    // What it answers, and what it was asked.
    std::deque<std::optional<std::string>> Folders, Archives, Files;
    std::deque<std::vector<std::string>> FileLists;
    std::deque<kelvorn_ui::TAnswer> Answers;  // empty: the first answer offered
    std::vector<std::string> Questions, ErrorBoxes, Refusals, Opened;
    // What it was asked to do itself (menu commands that only a toolkit can carry out).
    int RenamesStarted = 0, FilterFocused = 0, AllSelected = 0, OptionsShown = 0;
    std::vector<kelvorn_ui::TAboutText> Abouts;
    std::vector<kelvorn_ui::THistoryListing> Histories;
    // The items the window names, as it last named them.
    std::map<kelvorn_ui::TMenuCommand, std::pair<std::string, bool>> Items;
    bool OpenSucceeds = true;

    void WakeUp() override {}
    void SetCaption(const std::string& text) override { Caption = text; }
    void RowsChanged(const std::vector<std::int32_t>& selected, std::int32_t current) override {
        Selected = selected;
        Current = current;
        ++RowsChangedCalls;
    }
    void CellsChanged() override { ++CellsChangedCalls; }
    void SetStatus(const std::string& text) override { Status = text; }
    void ShowPreview(const kelvorn_ui::TPreview& preview) override {
        Preview = preview;
        ++Previews;
    }
    void ShowPlayback(const kelvorn_ui::TPlayback& playback) override { Playback = playback; }
    kelvorn_ui::TSoundOutput& SoundOutput() override {
        ++SoundOutputsAsked;
        return Sound;
    }
    void SetNamesChoice(const std::string& encoding) override { NamesChoice = encoding; }
    void SetFilterText(const std::string& text) override { FilterText = text; }
    void StartRename() override { ++RenamesStarted; }
    void FocusFilter() override { ++FilterFocused; }
    void SelectAllRows() override { ++AllSelected; }
    void ShowOptions() override { ++OptionsShown; }
    void ShowHistory(const kelvorn_ui::THistoryListing& listing) override {
        Histories.push_back(listing);
    }
    void SetMenuItem(kelvorn_ui::TMenuCommand command, const std::string& text,
                     bool enabled) override {
        Items[command] = {text, enabled};
    }
    void ShowAbout(const kelvorn_ui::TAboutText& about) override { Abouts.push_back(about); }
    bool PickFolder(std::string& path) override { return Take(Folders, path); }
    bool PickArchive(std::string& path) override { return Take(Archives, path); }
    bool PickFile(std::string& path) override { return Take(Files, path); }
    bool PickFiles(std::vector<std::string>& paths) override {
        if (FileLists.empty()) return false;
        paths = FileLists.front();
        FileLists.pop_front();
        return !paths.empty();
    }
    bool ShowErrorBox(const std::string& text) override {
        ErrorBoxes.push_back(text);
        return false;
    }
    void ShowRefusal(const std::string& text) override { Refusals.push_back(text); }
    kelvorn_ui::TAnswer Ask(const std::string& text,
                            const std::vector<kelvorn_ui::TAnswer>& answers) override {
        Questions.push_back(text);
        if (Answers.empty()) return answers.front();
        const kelvorn_ui::TAnswer a = Answers.front();
        Answers.pop_front();
        return a;
    }
    bool OpenWithSystem(const std::string& path) override {
        Opened.push_back(path);
        return OpenSucceeds;
    }
    void CloseWindow() override { Closed = true; }
    void EndProgram() override { ++EndProgramCalls; }

  private:
    static bool Take(std::deque<std::optional<std::string>>& answers, std::string& path) {
        if (answers.empty() || !answers.front()) {
            if (!answers.empty()) answers.pop_front();
            return false;
        }
        path = *answers.front();
        answers.pop_front();
        return true;
    }
};

}  // namespace kelvorn_test
