// Painting while a command runs. Commands run to their end on the one user-interface thread;
// so that the windows still show their progress, what the engine tells the log pane and the
// bars is held back and handed to the widgets at most every kPaintInterval, and the windows
// are then painted without taking any user input. The clicks and keys that arrive meanwhile
// are dropped when the command ends, so they do not act on the windows afterwards. Outside
// a command every change reaches its widget at once.
//
// The toolkit's part is a TEventPump; the rest (when to paint, what to flush) lives here once.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "LogText.h"
#include "jfl/Reporting.h"

namespace kelvorn_ui {

inline constexpr std::chrono::milliseconds kPaintInterval{50};

// The event loop of a toolkit, as far as a running command uses it.
class TEventPump {
  public:
    virtual ~TEventPump() = default;
    // Handles the window system's pending events (paint above all) but no user input.
    virtual void PaintWithoutInput() = 0;
    // Lets the window system deliver the user input queued so far, and drops it.
    virtual void DropQueuedInput() = 0;
};

// The toolkit's pump; without one nothing is painted while a command runs.
void SetEventPump(TEventPump* pump);

// The bracket of one command as far as painting goes (they nest; the outermost counts).
// EndCommand hands every pending change to the widgets and, when the windows were painted
// meanwhile, drops the input that queued up.
void BeginCommand();
void EndCommand();
// Before a modal box opens inside a command: everything shown, and no queued keystroke left
// to close the box before the user has seen it.
void BeforeModal();

// Something that holds changes back until the next paint.
class TDeferredOutput {
  public:
    virtual void Flush() = 0;

  protected:
    TDeferredOutput() = default;
    ~TDeferredOutput();
    TDeferredOutput(const TDeferredOutput&) = delete;
    TDeferredOutput& operator=(const TDeferredOutput&) = delete;
    // Notes that there is something to flush, and paints when the interval is up.
    void Changed();

  private:
    bool queued_ = false;
    friend class TPaintPacer;
};

// The engine's log pane on a window's control: lines are gathered and put after the pane's
// last line in one piece per paint.
class TLogPaneOutput : public JFLFile::TJFLLogPane, public TDeferredOutput {
  public:
    void Append(std::string_view line) override;
    void Flush() override;

  protected:
    // Whether the control's text is not empty and does not end with a line break.
    virtual bool LastLineOpen() const = 0;
    // Puts `text` ('\n' for line breaks) at the end of the control's text.
    virtual void PutAtEnd(const std::string& text) = 0;

  private:
    TPendingLines pending_;
};

// The engine's progress bar on a window's control. It keeps the engine's values as given
// (signed 32-bit, a maximum below the minimum included) and shows them as well as a control
// can: an empty range as an empty bar, a position outside the range at its nearest end.
class TProgressBarOutput : public JFLFile::TJFLProgressBar, public TDeferredOutput {
  public:
    TProgressBarOutput(std::int32_t min, std::int32_t max, std::int32_t pos)
        : min_(min), max_(max), pos_(pos) {}
    void SetMin(std::int32_t value) override;
    void SetMax(std::int32_t value) override;
    void SetPosition(std::int32_t value) override;
    std::int32_t Position() const override { return pos_; }
    void Flush() override;

  protected:
    // Shows the range and the position; min < max and min <= value <= max always.
    virtual void Show(std::int32_t min, std::int32_t max, std::int32_t value) = 0;

  private:
    std::int32_t min_, max_, pos_;
};

}  // namespace kelvorn_ui
