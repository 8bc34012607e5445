/*
 * Keeps the drawn waveform in drawn_ and paints the play line over it, so a moving line never
 * causes the wave to be drawn again. SetWave and a resize both empty the pixmap, and the next
 * paintEvent refills it.
 */
#include "WaveView.h"

#include <QImage>
#include <QPainter>

namespace kelvorn_ui {

namespace {

constexpr int kMargin = 2;
constexpr int kLineWidth = 2;

}  // namespace

TWaveView::TWaveView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAccessibleName(QStringLiteral("Waveform"));
    // Qt no longer clears the background, so paintEvent must cover the whole widget itself, even
    // with no wave.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TWaveView::SetWave(std::shared_ptr<const TWaveSummary> wave) {
    wave_ = std::move(wave);
    drawn_ = QPixmap();
    frame_ = -1;
    update();
}

void TWaveView::SetPlayLine(std::int64_t frame, std::int64_t frames) {
    if (frame == frame_ && frames == frames_) return;
    // Taken before the fields change, because LineRect reads them; the old strip must be repainted
    // to erase the line.
    const QRect before = LineRect();
    frame_ = frame;
    frames_ = frames;
    const QRect after = LineRect();
    if (before != after) {
        update(before);
        update(after);
    }
}

QRect TWaveView::Area() const {
    return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QRect TWaveView::LineRect() const {
    const QRect area = Area();
    if (frame_ < 0 || frames_ <= 0 || area.width() < 1) return {};
    const int x = area.x() + PlayLineColumn(frame_, frames_, area.width());
    // In a widget 104 wide the area spans x 2 to 101: column 99 gives 101, held at 100 so that
    // both columns of the line stay inside.
    return QRect(std::min(x, area.right() - kLineWidth + 1), area.y(), kLineWidth, area.height());
}

void TWaveView::resizeEvent(QResizeEvent*) {
    drawn_ = QPixmap();
}

void TWaveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect area = Area();
    if (!wave_ || area.width() < 1 || area.height() < 1) return;
    // An emptied pixmap measures 0 by 0, which cannot equal an area that passed the check above.
    if (drawn_.size() != area.size()) {
        // Cheap enough for the window's thread: it reads the summary, never the samples.
        const TWavePicture picture = DrawWave(*wave_, area.width(), area.height());
        // Rows follow one another without padding, 4 bytes to a pixel.
        const QImage image(reinterpret_cast<const uchar*>(picture.Pixels.data()), picture.Width,
                           picture.Height, picture.Width * 4, QImage::Format_RGB32);
        // A deep copy: a pixmap may share an image's pixels, and these go with the picture.
        drawn_ = QPixmap::fromImage(image.copy());
    }
    painter.drawPixmap(area.topLeft(), drawn_);
    if (const QRect line = LineRect(); !line.isEmpty())
        painter.fillRect(line, QColor::fromRgb(kWavePlayLine));
}

}  // namespace kelvorn_ui
