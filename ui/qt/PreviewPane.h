// The archive window's preview pane: what TArchiveWindow decided to show of the selected member
// (MemberPreview.h), on Qt's widgets. A line of facts, a sound's facts, a note, and one of: the
// picture, decoded by Qt's own BMP reader from the bytes whose header the logic checked and
// scaled to fit; a sound's waveform (WaveView.h) under its Play/Stop button; text in a read-only
// text view; a hex dump in a monospace font; a message (why a member could not be read, or Qt's
// reason when it could not decode a picture); or, for a member over the preview limit, a
// "Preview anyway" button.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>

#include "ArchiveView.h"
#include "MemberPreview.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace kelvorn_ui {

class TWaveView;

// A picture scaled down to fit the widget, or up by whole steps (at most kMostZoom) when it is
// small, so its pixels keep their colours; centred. Takes the focus (Tab, Enter on a row).
class TPictureView final : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kMostZoom = 4;
    explicit TPictureView(QWidget* parent);
    void SetImage(const QImage& image);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QPixmap picture_;
    QPixmap scaled_;  // for the size the widget has now
};

class TPreviewPane final : public QWidget {
    Q_OBJECT

  public:
    // `anyway`: the "Preview anyway" button was pressed; `play`: the Play/Stop button was.
    TPreviewPane(QWidget* parent, std::function<void()> anyway, std::function<void()> play);

    void Show(const TPreview& preview);
    // The sound shown: its button's words, and the play line.
    void ShowPlayback(const TPlayback& playback);
    // What Enter on a row and Tab from the table focus: the part of the pane shown now.
    QWidget* FocusTarget() const;
    // The pane's widgets that take the focus, in the window's tab order.
    QList<QWidget*> FocusChain() const;

  private:
    void ShowMessage(const QString& text, bool withButton);

    QLabel* facts_;
    QLabel* soundFacts_;
    QLabel* note_;
    QStackedWidget* pages_;
    QWidget* messagePage_;
    QLabel* message_;
    QPushButton* anyway_;
    TPictureView* picture_;
    QPlainTextEdit* text_;
    QPlainTextEdit* hex_;
    QWidget* soundPage_;
    QPushButton* play_;
    TWaveView* wave_;
};

}  // namespace kelvorn_ui
