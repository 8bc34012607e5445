// The engine's log pane and progress bars on the native controls, and the Win32 message loop
// as a running command uses it (CommandPacing.h says when they paint).
#pragma once

#include <string>

#include "CommandPacing.h"
#include "WindowsHeaders.h"

namespace kelvorn_ui {

// The log pane: a multi-line edit control. Every batch of lines is one EM_REPLACESEL, since
// each costs the control a repaint of its text.
class TEditLogPane final : public TLogPaneOutput {
  public:
    explicit TEditLogPane(HWND edit) : edit_(edit) {}
    ~TEditLogPane();

  protected:
    bool LastLineOpen() const override;
    void PutAtEnd(const std::string& text) override;

  private:
    HWND edit_;
};

// A progress bar control (range and position in 32 bits).
class TNativeProgressBar final : public TProgressBarOutput {
  public:
    explicit TNativeProgressBar(HWND bar) : TProgressBarOutput(0, 100, 0), bar_(bar) {}
    ~TNativeProgressBar();

  protected:
    void Show(std::int32_t min, std::int32_t max, std::int32_t value) override;

  private:
    HWND bar_;
};

// The thread's message queue: paints and handles everything but user input, which it drops.
class TNativeEventPump final : public TEventPump {
  public:
    void PaintWithoutInput() override;
    void DropQueuedInput() override;
};

}  // namespace kelvorn_ui
