// A sound's waveform in the preview pane on Qt: the picture Kelvorn draws (core/Waveform.h)
// at the widget's size, kept until the size changes, and the line that moves across it while
// the sound plays, repainted alone each time it moves.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "Waveform.h"

namespace kelvorn_ui {

class TWaveView final : public QWidget {
    Q_OBJECT

  public:
    explicit TWaveView(QWidget* parent);
    // The sound's summary (null: nothing drawn); no play line until SetPlayLine.
    void SetWave(std::shared_ptr<const TWaveSummary> wave);
    // The play line at `frame` of `frames`; -1: no line.
    void SetPlayLine(std::int64_t frame, std::int64_t frames);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRect Area() const;  // where the picture goes
    // The line's columns in the widget at the size it has now; an empty rectangle for none.
    QRect LineRect() const;

    std::shared_ptr<const TWaveSummary> wave_;
    QPixmap drawn_;  // at Area()'s size
    std::int64_t frame_ = -1, frames_ = 0;
};

}  // namespace kelvorn_ui
