/*
 * Shows one preview at a time. Show fills the lines at the top, empties what the pages held, then
 * fills and raises the page for the preview's kind; a bitmap that cannot be decoded ends on the
 * message page instead. ShowPlayback changes only the sound page's button and play line, and
 * presses of the two buttons go out through the functions given at construction. The picture view
 * keeps the original and a scaled copy, which it makes when a paint first needs it.
 */
#include "PreviewPane.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "WaveView.h"
#include "WindowText.h"

namespace kelvorn_ui {

// ---- The picture ----

TPictureView::TPictureView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The layout decides the size and the picture is fitted to it, so a large picture cannot push
    // the pane wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAccessibleName(QStringLiteral("Picture"));
}

void TPictureView::SetImage(const QImage& image) {
    picture_ = QPixmap::fromImage(image);
    // A null copy marks the scaling as out of date; the next paint makes it anew from picture_. A
    // null image leaves both empty, and then only the focus frame can be painted.
    scaled_ = QPixmap();
    update();
}

void TPictureView::resizeEvent(QResizeEvent*) {
    scaled_ = QPixmap();
}

void TPictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect().adjusted(2, 2, -2, -2);
    // In a view 4 pixels wide or less the margins leave no area, and there is nothing to scale to.
    if (!picture_.isNull() && area.width() > 0 && area.height() > 0) {
        // Only the first paint after a new picture or a new size scales; later ones reuse the
        // copy.
        if (scaled_.isNull()) {
            const double fit = std::min(double(area.width()) / picture_.width(),
                                        double(area.height()) / picture_.height());
            // A 32 x 32 picture in a 104 x 204 view has an area of 100 x 200, so fit is the
            // smaller of 3.125 and 6.25. Rounded down that is 3, and the copy is 96 x 96, unless
            // kMostZoom is lower.
            if (fit >= 1) {
                // Whole steps up, each pixel a block of its own colour.
                const int zoom = std::min(kMostZoom, static_cast<int>(std::floor(fit)));
                scaled_ = picture_.scaled(picture_.size() * zoom, Qt::KeepAspectRatio,
                                          Qt::FastTransformation);
            } else {
                // Too large for the area: 400 x 100 in 100 x 200 shrinks to 100 x 50, smoothed
                // because pixels have to be merged.
                scaled_ =
                    picture_.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
        }
        // Centred in the area: a 96 x 96 copy in 100 x 200 starts at x = 2 + 2 = 4 and y = 2 + 52
        // = 54.
        const QPoint at(area.x() + (area.width() - scaled_.width()) / 2,
                        area.y() + (area.height() - scaled_.height()) / 2);
        painter.drawPixmap(at, scaled_);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// ---- The pane ----

namespace {

QPlainTextEdit* MakeTextView(QWidget* parent, const QString& name) {
    auto* view = new QPlainTextEdit(parent);
    view->setReadOnly(true);
    view->setUndoRedoEnabled(false);
    // Tab moves the focus on, so a keyboard user is not held in the text.
    view->setTabChangesFocus(true);
    // setReadOnly sets these flags too, so this has to come after it. The keyboard flag lets the
    // caret keys move and select in text that cannot be edited.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setAccessibleName(name);
    return view;
}

QLabel* MakeLine(QWidget* parent, const QString& name) {
    auto* line = new QLabel(parent);
    line->setWordWrap(true);
    line->setTextFormat(Qt::PlainText);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Its words are its name, as a screen reader reads them out; what it is, its description.
    line->setAccessibleDescription(name);
    return line;
}

// A focused button takes Space itself, as a button does: not the window's Space (Play/Stop).
class TButtonTakesSpace final : public QObject {
  public:
    using QObject::QObject;
    // Qt offers a key to the focused widget as ShortcutOverride before it looks for a shortcut;
    // accepting it makes the key arrive as an ordinary press. The event is not filtered out, so
    // the button still sees it, and Space with a modifier is left to the shortcuts.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) event->accept();
        }
        return QObject::eventFilter(watched, event);
    }
};

// A picture from the member's bytes by Qt's own BMP reader; `why` says why there is none.
QImage DecodeBitmap(const std::vector<std::uint8_t>& bytes, QString& why) {
    // fromRawData does not copy, so `bytes` must outlive the reader; it does, as the image is
    // fully read before the return.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    QImage image = reader.read();
    if (image.isNull()) why = reader.errorString();
    return image;
}

}  // namespace

// Both functions are copied into connections that last as long as the buttons, so whatever they
// refer to must outlive the pane.
TPreviewPane::TPreviewPane(QWidget* parent, std::function<void()> anyway,
                           std::function<void()> play)
    : QWidget(parent) {
    setAccessibleName(QStringLiteral("Preview"));
    facts_ = MakeLine(this, QStringLiteral("Facts"));
    soundFacts_ = MakeLine(this, QStringLiteral("Sound"));
    note_ = MakeLine(this, QStringLiteral("Note"));
    pages_ = new QStackedWidget(this);

    messagePage_ = new QWidget(pages_);
    message_ = MakeLine(messagePage_, QStringLiteral("Message"));
    anyway_ = new QPushButton(QStringLiteral("Preview anyway"), messagePage_);
    connect(anyway_, &QPushButton::clicked, this, [anyway] { anyway(); });
    auto* messageLayout = new QVBoxLayout(messagePage_);
    messageLayout->addWidget(message_);
    messageLayout->addWidget(anyway_, 0, Qt::AlignLeft);
    messageLayout->addStretch();

    picture_ = new TPictureView(pages_);
    text_ = MakeTextView(pages_, QStringLiteral("Text"));
    hex_ = MakeTextView(pages_, QStringLiteral("Hex dump"));
    hex_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // With the fixed font, unwrapped lines keep the dump's columns under each other.
    hex_->setLineWrapMode(QPlainTextEdit::NoWrap);

    soundPage_ = new QWidget(pages_);
    play_ = new QPushButton(QStringLiteral("Play"), soundPage_);
    play_->setObjectName(QStringLiteral("play"));
    connect(play_, &QPushButton::clicked, this, [play] { play(); });
    wave_ = new TWaveView(soundPage_);
    auto* soundLayout = new QVBoxLayout(soundPage_);
    soundLayout->setContentsMargins(0, 0, 0, 0);
    soundLayout->addWidget(play_, 0, Qt::AlignLeft);
    soundLayout->addWidget(wave_, 1);

    auto* buttonKeys = new TButtonTakesSpace(this);
    anyway_->installEventFilter(buttonKeys);
    play_->installEventFilter(buttonKeys);

    pages_->addWidget(messagePage_);
    pages_->addWidget(picture_);
    pages_->addWidget(text_);
    pages_->addWidget(hex_);
    pages_->addWidget(soundPage_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(facts_);
    layout->addWidget(soundFacts_);
    layout->addWidget(note_);
    layout->addWidget(pages_, 1);
    // Comes last, because Show touches the widgets and pages made above.
    Show(TPreview{});
}

// Serves the kinds that have words but no content, and failed bitmaps; only kTooLarge asks for the
// button.
void TPreviewPane::ShowMessage(const QString& text, bool withButton) {
    message_->setText(text);
    anyway_->setVisible(withButton);
    pages_->setCurrentWidget(messagePage_);
}

void TPreviewPane::Show(const TPreview& preview) {
    facts_->setText(FromEngineText(preview.Facts));
    // A hidden line takes no room in the layout, so an empty one leaves no gap above the pages.
    facts_->setVisible(!preview.Facts.empty());
    soundFacts_->setText(FromEngineText(preview.SoundFacts));
    soundFacts_->setVisible(!preview.SoundFacts.empty());
    note_->setText(FromEngineText(preview.Note));
    note_->setVisible(!preview.Note.empty());
    // What the pane held goes first: it holds one member at a time.
    text_->clear();
    hex_->clear();
    picture_->SetImage({});
    // Any kind but a sound passes null, so the wave view lets go of the sound shown before.
    wave_->SetWave(preview.Kind == TPreview::kSound ? preview.Wave : nullptr);
    switch (preview.Kind) {
        case TPreview::kNothing:
            ShowMessage({}, false);
            break;
        case TPreview::kPicture: {
            QString why;
            const QImage image = DecodeBitmap(preview.Bytes, why);
            if (image.isNull()) {
                ShowMessage(QStringLiteral("Qt could not decode this bitmap: %1").arg(why), false);
            } else {
                picture_->SetImage(image);
                pages_->setCurrentWidget(picture_);
            }
            break;
        }
        case TPreview::kSound:
            // Resets the button and play line to the default state, so nothing carries over from
            // the previous sound until playback is next reported.
            ShowPlayback(TPlayback{});
            pages_->setCurrentWidget(soundPage_);
            break;
        case TPreview::kText:
            text_->setPlainText(FromEngineText(preview.Text));
            pages_->setCurrentWidget(text_);
            break;
        case TPreview::kHex:
            hex_->setPlainText(FromEngineText(preview.Text));
            pages_->setCurrentWidget(hex_);
            break;
        case TPreview::kTooLarge:
            ShowMessage(FromEngineText(preview.Text), true);
            break;
        case TPreview::kFailed:
            ShowMessage(FromEngineText(preview.Text), false);
            break;
    }
}

// Does not switch pages, so a report that comes while another page is up changes only hidden
// widgets.
void TPreviewPane::ShowPlayback(const TPlayback& playback) {
    play_->setText(FromEngineText(playback.Button));
    play_->setEnabled(playback.CanPress);
    wave_->SetPlayLine(playback.Frame, playback.Frames);
}

// Null means the current page has nothing to focus: a disabled Play button, or a message without
// its button. isVisible is also false while the pane or its window is hidden, so for a message the
// answer holds only once the window is shown.
QWidget* TPreviewPane::FocusTarget() const {
    QWidget* page = pages_->currentWidget();
    if (page == soundPage_) return play_->isEnabled() ? play_ : nullptr;
    return page == messagePage_ ? (anyway_->isVisible() ? anyway_ : nullptr) : page;
}

// Covers the widgets of every page, not just the current one, so a tab order built from it need
// not change with the page; Tab passes over hidden widgets.
QList<QWidget*> TPreviewPane::FocusChain() const {
    return {picture_, text_, hex_, anyway_, play_};
}

}  // namespace kelvorn_ui
