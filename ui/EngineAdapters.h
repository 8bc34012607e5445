// The engine's interfaces (Reporting.h) on the real widgets: the log pane, the progress
// bars, the options dialog's four controls and a modal message box.
//
// Commands run to their end on the one user-interface thread. So that the windows still
// paint while one runs, the adapters keep what the engine tells them and hand it to the
// widgets at most every kPaintInterval, letting the event loop paint but take no user input
// (ExcludeUserInputEvents). Log lines are handed over in one batch per paint, so hundreds of
// thousands of lines cost little. Outside a command every change reaches its widget at once.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "Reporting.h"

class QPlainTextEdit;
class QProgressBar;
class QWidget;
class Tfrm_options;

namespace kelvorn_ui {

inline constexpr std::chrono::milliseconds kPaintInterval{50};

// The bracket of one command as far as painting goes. EndCommand hands every pending change
// to the widgets; when the windows were painted meanwhile, it also drops the clicks and keys
// that queued up while they could not be taken, so they do not act on the windows afterwards.
void BeginCommand();
void EndCommand();
// Hands every pending change to its widget now.
void FlushPendingOutput();

// Something an adapter holds back until the next paint.
class TDeferredOutput {
  public:
    virtual void Flush() = 0;

  protected:
    ~TDeferredOutput();
    // Notes that there is something to flush, and paints when the interval is up.
    void Changed();

  private:
    bool queued_ = false;
    friend class TPaintPacer;
};

// The log pane: appends lines after the pane's last line.
class TLogPaneAdapter final : public QObject, public JFLFile::TJFLLogPane, public TDeferredOutput {
    Q_OBJECT

  public:
    explicit TLogPaneAdapter(QPlainTextEdit* pane);
    ~TLogPaneAdapter() override;
    void Append(std::string_view line) override;
    void Flush() override;

  private:
    QPlainTextEdit* pane_;
    std::string pending_;  // the engine's bytes of the lines not yet in the pane, joined by "\n"
    bool hasPending_ = false;
};

// A progress bar. It keeps the engine's values as given (signed 32-bit, a maximum below the
// minimum included) and shows them as well as the widget can: an empty range as an empty
// bar, a position outside the range at its nearest end.
class TProgressBarAdapter final : public QObject,
                                  public JFLFile::TJFLProgressBar,
                                  public TDeferredOutput {
    Q_OBJECT

  public:
    explicit TProgressBarAdapter(QProgressBar* bar);
    ~TProgressBarAdapter() override;
    void SetMin(std::int32_t value) override;
    void SetMax(std::int32_t value) override;
    void SetPosition(std::int32_t value) override;
    std::int32_t Position() const override { return pos_; }
    void Flush() override;

  private:
    QProgressBar* bar_;
    std::int32_t min_, max_, pos_;
};

// The adapter that lives with a widget, made on first use and gone with the widget.
TLogPaneAdapter* LogPaneOf(QPlainTextEdit* pane);
TProgressBarAdapter* ProgressBarOf(QProgressBar* bar);

// The options state: the options dialog's four controls, read when the engine asks.
class TOptionsAdapter final : public JFLFile::TJFLOptions {
  public:
    explicit TOptionsAdapter(const Tfrm_options& dialog) : dialog_(dialog) {}
    bool RLECompression() const override;
    bool CompressOnlyBitmaps() const override;
    bool GenerateDescription() const override;
    std::string DescriptionPath() const override;

  private:
    const Tfrm_options& dialog_;
};

// A modal box with the text and an OK button, titled with the application's title.
class TMessageBoxAdapter final : public JFLFile::TJFLMessageBox {
  public:
    explicit TMessageBoxAdapter(QWidget* parent) : parent_(parent) {}
    void Show(std::string_view text) override;

  private:
    QWidget* parent_;
};

}  // namespace kelvorn_ui
