// The two windows as plain data: fields, a log pane held as text, bars that record what they
// show, and pickers and boxes answered from a script. The handlers of WindowLogic.h run on
// them exactly as they run on the Qt and the Win32 windows.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "CommandPacing.h"
#include "LogText.h"
#include "WindowLogic.h"

namespace kelvorn_test {

// A log pane control: its text, '\n' for line breaks.
class FakeLogPane final : public kelvorn_ui::TLogPaneOutput {
  public:
    std::string Text{kelvorn_ui::kStartLogText};

  protected:
    bool LastLineOpen() const override { return !Text.empty() && Text.back() != '\n'; }
    void PutAtEnd(const std::string& text) override { Text += text; }
};

// A progress bar control: what it shows.
class FakeBar final : public kelvorn_ui::TProgressBarOutput {
  public:
    FakeBar() : TProgressBarOutput(0, 100, 0) {}
    std::int32_t ShownMin = 0, ShownMax = 100, ShownValue = 0;

  protected:
    void Show(std::int32_t min, std::int32_t max, std::int32_t value) override {
        ShownMin = min;
        ShownMax = max;
        ShownValue = value;
    }
};

// What the pickers and the error box of a fake window answer, and what they were asked.
struct Script {
    // One answer per picker run: a path confirms, nullopt cancels.
    std::deque<std::optional<std::string>> Pickers;
    std::vector<kelvorn_ui::TPicker> PickersRun;
    std::vector<std::string> ErrorBoxes;
    bool AbortInErrorBox = false;
    int EndProgramCalls = 0;

    bool RunPicker(kelvorn_ui::TPicker picker, std::string& path);
    bool ShowErrorBox(const std::string& text);
};

class FakeMainView final : public kelvorn_ui::TMainView {
  public:
    std::string Directory = kelvorn_ui::DefaultDirectoryPath();
    std::string Archive = kelvorn_ui::DefaultArchivePath();
    FakeLogPane Log;
    FakeBar Overall, PerFile;
    bool OptionsShown = false;
    std::vector<std::string> Messages;
    // The log pane's text when each message was shown.
    std::vector<std::string> LogAtMessage;
    Script Answers;

    bool RunPicker(kelvorn_ui::TPicker picker, std::string& path) override {
        return Answers.RunPicker(picker, path);
    }
    bool ShowErrorBox(const std::string& text) override { return Answers.ShowErrorBox(text); }
    void EndProgram() override { ++Answers.EndProgramCalls; }
    std::string DirectoryField() const override { return Directory; }
    void SetDirectoryField(const std::string& text) override { Directory = text; }
    std::string ArchiveField() const override { return Archive; }
    void SetArchiveField(const std::string& text) override { Archive = text; }
    std::string LogText() const override { return Log.Text; }
    void ClearLog() override { Log.Text.clear(); }
    JFLFile::TJFLLogPane& LogPane() override { return Log; }
    JFLFile::TJFLProgressBar& OverallBar() override { return Overall; }
    JFLFile::TJFLProgressBar& PerFileBar() override { return PerFile; }
    bool OptionsVisible() const override { return OptionsShown; }
    void SetOptionsVisible(bool visible) override { OptionsShown = visible; }
    void ShowMessage(const std::string& text) override {
        Messages.push_back(text);
        LogAtMessage.push_back(Log.Text);
    }
};

class FakeOptionsView final : public kelvorn_ui::TOptionsView {
  public:
    bool DescCreate = false, RLE = false, CompressBM = false;
    std::string Descriptor = JFLFile::DefaultDescriptorPath();
    bool GroupEnabled = false;
    Script Answers;

    bool RunPicker(kelvorn_ui::TPicker picker, std::string& path) override {
        return Answers.RunPicker(picker, path);
    }
    bool ShowErrorBox(const std::string& text) override { return Answers.ShowErrorBox(text); }
    void EndProgram() override { ++Answers.EndProgramCalls; }
    bool Ticked(TBox box) const override {
        return box == kDescCreate ? DescCreate : box == kRLECompression ? RLE : CompressBM;
    }
    std::string DescriptorField() const override { return Descriptor; }
    void SetDescriptorField(const std::string& text) override { Descriptor = text; }
    void SetDescriptionGroupEnabled(bool enabled) override { GroupEnabled = enabled; }
};

}  // namespace kelvorn_test
