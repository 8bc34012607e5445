#include "EngineAdapters.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "WindowText.h"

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

}  // namespace

void TQtEventPump::PaintWithoutInput() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TQtEventPump::DropQueuedInput() {
    // Delivers what the window system queued while user input was held back, dropping the input.
    TInputDiscarder discarder;
    QCoreApplication::instance()->installEventFilter(&discarder);
    QCoreApplication::processEvents();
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

bool TLogPaneAdapter::LastLineOpen() const {
    return !pane_->document()->lastBlock().text().isEmpty();
}

void TLogPaneAdapter::PutAtEnd(const std::string& bytes) {
    QString text = FromEngineText(bytes);
    // Every kLinesPerBlock-th break, and the last, ends a block; the others separate lines.
    int lines = 0;
    const qsizetype last = text.lastIndexOf(QLatin1Char('\n'));
    for (qsizetype i = 0; i < last; ++i)
        if (text[i] == QLatin1Char('\n') && ++lines % kLinesPerBlock != 0)
            text[i] = QChar::LineSeparator;

    QScrollBar* scroll = pane_->verticalScrollBar();
    const bool atBottom = scroll->value() >= scroll->maximum();
    QTextCursor end(pane_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    if (atBottom) scroll->setValue(scroll->maximum());
}

std::string LogTextOf(const QPlainTextEdit* pane) {
    QString text = pane->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return ToEngineText(text);
}

// ---- Progress bars ----

TProgressBarAdapter::TProgressBarAdapter(QProgressBar* bar)
    : QObject(bar), TProgressBarOutput(bar->minimum(), bar->maximum(), bar->value()), bar_(bar) {}

TProgressBarAdapter::~TProgressBarAdapter() {
    if (JFLFile::Progress == this) JFLFile::InitJFLFileProgress(nullptr);
    if (JFLFile::Progress2 == this) JFLFile::InitJFLAdditionalProgress(nullptr);
}

void TProgressBarAdapter::Show(std::int32_t min, std::int32_t max, std::int32_t value) {
    bar_->setRange(min, max);
    bar_->setValue(value);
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

}  // namespace kelvorn_ui
