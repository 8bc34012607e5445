#include "EngineAdapters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextBlock>
#include <algorithm>
#include <vector>

#include "EngineText.h"
#include "Unit2.h"

namespace kelvorn_ui {

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        default:
            return false;
    }
}

class TInputDiscarder final : public QObject {
  protected:
    bool eventFilter(QObject*, QEvent* event) override { return IsUserInput(event->type()); }
};

// Delivers what the window system queued while user input was held back, dropping the input.
void DiscardQueuedInput() {
    TInputDiscarder discarder;
    QCoreApplication::instance()->installEventFilter(&discarder);
    QCoreApplication::processEvents();
}

}  // namespace

// The one pacer of the user-interface thread.
class TPaintPacer {
  public:
    static TPaintPacer& Instance() {
        static TPaintPacer pacer;
        return pacer;
    }

    void Begin() {
        if (depth_++ > 0) return;
        painted_ = false;
        clock_.start();
    }

    void End() {
        FlushAll();
        if (depth_ > 0 && --depth_ == 0 && painted_) {
            painted_ = false;
            DiscardQueuedInput();
        }
    }

    void Changed(TDeferredOutput* output) {
        if (!output->queued_) {
            output->queued_ = true;
            queue_.push_back(output);
        }
        if (depth_ == 0) {
            FlushAll();
        } else if (clock_.hasExpired(kPaintInterval.count())) {
            FlushAll();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            painted_ = true;
            clock_.start();
        }
    }

    // Before a modal box opens inside a command: everything shown, and no queued keystroke
    // left to close the box before the user has seen it.
    void BeforeModal() {
        FlushAll();
        if (painted_) {
            painted_ = false;
            DiscardQueuedInput();
        }
    }

    void FlushAll() {
        while (!queue_.empty()) {
            std::vector<TDeferredOutput*> now;
            now.swap(queue_);
            for (TDeferredOutput* o : now) {
                o->queued_ = false;
                o->Flush();
            }
        }
    }

    void Forget(TDeferredOutput* output) {
        queue_.erase(std::remove(queue_.begin(), queue_.end(), output), queue_.end());
    }

  private:
    std::vector<TDeferredOutput*> queue_;
    QElapsedTimer clock_;
    int depth_ = 0;
    bool painted_ = false;
};

void BeginCommand() {
    TPaintPacer::Instance().Begin();
}
void EndCommand() {
    TPaintPacer::Instance().End();
}
void FlushPendingOutput() {
    TPaintPacer::Instance().FlushAll();
}

TDeferredOutput::~TDeferredOutput() {
    if (queued_) TPaintPacer::Instance().Forget(this);
}

void TDeferredOutput::Changed() {
    TPaintPacer::Instance().Changed(this);
}

// ---- Log pane ----

namespace {

// A text block costs the document several microseconds, far more than the engine takes to make
// a line, so the pane keeps runs of log lines in one block, separated by line separators
// (U+2028): the pane shows, selects, copies and saves them as lines all the same.
constexpr int kLinesPerBlock = 16;

// The document layout of a pane without line wrapping. The plain-text layout counts one line
// for every block it has not laid out yet, and the pane's scroll bar goes by that count; here
// a block's lines are counted from its line separators, so the scroll bar is right without
// laying out (and shaping) every line of the log.
class TLogLayout final : public QPlainTextDocumentLayout {
  public:
    explicit TLogLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {
        // Laying the document out afresh (a new width) forgets every block's count.
        connect(this, &QAbstractTextDocumentLayout::update, this, [this] {
            if (!changing_ && this->document()->lineCount() < counted_)
                CountLines(this->document()->firstBlock(), this->document()->lastBlock());
        });
    }

  protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override {
        changing_ = true;
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        changing_ = false;
        CountLines(document()->findBlock(from), document()->findBlock(from + charsAdded));
    }

  private:
    void CountLines(QTextBlock block, const QTextBlock& last) {
        bool changed = false;
        for (; block.isValid(); block = block.next()) {
            const int lines = static_cast<int>(block.text().count(QChar::LineSeparator)) + 1;
            if (block.isVisible() && block.lineCount() != lines) {
                block.setLineCount(lines);
                changed = true;
            }
            if (block == last) break;
        }
        counted_ = document()->lineCount();
        if (changed) emit documentSizeChanged(documentSize());
    }

    bool changing_ = false;
    int counted_ = 0;  // the document's lines as last counted
};

}  // namespace

TLogPaneAdapter::TLogPaneAdapter(QPlainTextEdit* pane) : QObject(pane), pane_(pane) {
    if (dynamic_cast<TLogLayout*>(pane->document()->documentLayout())) return;
    const QString text = pane->toPlainText();
    const bool undo = pane->isUndoRedoEnabled();
    auto* document = new QTextDocument(pane);
    document->setDocumentLayout(new TLogLayout(document));
    pane->setDocument(document);
    pane->setPlainText(text);
    pane->setUndoRedoEnabled(undo);
}

TLogPaneAdapter::~TLogPaneAdapter() {
    if (JFLFile::Memo == this) JFLFile::InitJFLMemoBox(nullptr);
}

void TLogPaneAdapter::Append(std::string_view line) {
    if (hasPending_) pending_ += '\n';
    pending_ += line;
    hasPending_ = true;
    Changed();
}

void TLogPaneAdapter::Flush() {
    if (!hasPending_) return;
    QString text = FromEngineText(pending_);
    int lines = 0;
    for (QChar& c : text)
        if (c == QLatin1Char('\n') && ++lines % kLinesPerBlock != 0) c = QChar::LineSeparator;
    pane_->appendPlainText(text);
    pending_.clear();
    hasPending_ = false;
}

// ---- Progress bars ----

TProgressBarAdapter::TProgressBarAdapter(QProgressBar* bar)
    : QObject(bar), bar_(bar), min_(bar->minimum()), max_(bar->maximum()), pos_(bar->value()) {}

TProgressBarAdapter::~TProgressBarAdapter() {
    if (JFLFile::Progress == this) JFLFile::InitJFLFileProgress(nullptr);
    if (JFLFile::Progress2 == this) JFLFile::InitJFLAdditionalProgress(nullptr);
}

void TProgressBarAdapter::SetMin(std::int32_t value) {
    min_ = value;
    Changed();
}

void TProgressBarAdapter::SetMax(std::int32_t value) {
    max_ = value;
    Changed();
}

void TProgressBarAdapter::SetPosition(std::int32_t value) {
    pos_ = value;
    Changed();
}

void TProgressBarAdapter::Flush() {
    if (max_ > min_) {
        bar_->setRange(min_, max_);
        bar_->setValue(std::clamp(pos_, min_, max_));
    } else {
        // A widget whose minimum equals its maximum shows a busy animation; nothing is busy.
        bar_->setRange(0, 1);
        bar_->setValue(0);
    }
}

template <class Adapter, class Widget>
Adapter* AdapterOf(Widget* widget) {
    if (auto* existing =
            widget->template findChild<Adapter*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new Adapter(widget);
}

TLogPaneAdapter* LogPaneOf(QPlainTextEdit* pane) {
    return AdapterOf<TLogPaneAdapter>(pane);
}
TProgressBarAdapter* ProgressBarOf(QProgressBar* bar) {
    return AdapterOf<TProgressBarAdapter>(bar);
}

// ---- Options ----

bool TOptionsAdapter::RLECompression() const {
    return dialog_.chk_RLE_compression->isChecked();
}
bool TOptionsAdapter::CompressOnlyBitmaps() const {
    return dialog_.chk_compress_BM->isChecked();
}
bool TOptionsAdapter::GenerateDescription() const {
    return dialog_.chk_desc_create->isChecked();
}
std::string TOptionsAdapter::DescriptionPath() const {
    return ToEngineText(dialog_.txt_descriptor->text());
}

// ---- Message box ----

void TMessageBoxAdapter::Show(std::string_view text) {
    TPaintPacer::Instance().BeforeModal();
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), FromEngineText(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

}  // namespace kelvorn_ui
