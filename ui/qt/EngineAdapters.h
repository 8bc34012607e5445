// The engine's log pane and progress bars on the Qt widgets, and Qt's event loop as a running
// command uses it (CommandPacing.h says when they paint).
#pragma once

#include <QObject>
#include <cstdint>
#include <string>

#include "CommandPacing.h"

class QPlainTextEdit;
class QProgressBar;

namespace kelvorn_ui {

// The log pane: appends lines after the pane's last line.
class TLogPaneAdapter final : public QObject, public TLogPaneOutput {
    Q_OBJECT

  public:
    explicit TLogPaneAdapter(QPlainTextEdit* pane);
    ~TLogPaneAdapter() override;

  protected:
    bool LastLineOpen() const override;
    void PutAtEnd(const std::string& text) override;

  private:
    QPlainTextEdit* pane_;
};

// A progress bar.
class TProgressBarAdapter final : public QObject, public TProgressBarOutput {
    Q_OBJECT

  public:
    explicit TProgressBarAdapter(QProgressBar* bar);
    ~TProgressBarAdapter() override;

  protected:
    void Show(std::int32_t min, std::int32_t max, std::int32_t value) override;

  private:
    QProgressBar* bar_;
};

// The adapter that lives with a widget, made on first use and gone with the widget.
TLogPaneAdapter* LogPaneOf(QPlainTextEdit* pane);
TProgressBarAdapter* ProgressBarOf(QProgressBar* bar);

// The pane's text with '\n' as the only line break, as the engine's bytes.
std::string LogTextOf(const QPlainTextEdit* pane);

// Qt's event loop: paints without user input, and drops queued input.
class TQtEventPump final : public TEventPump {
  public:
    void PaintWithoutInput() override;
    void DropQueuedInput() override;
};

}  // namespace kelvorn_ui
