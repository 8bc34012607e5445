/*
 * Holds back what a command tells the log pane and the bars and hands it to the widgets in
 * batches. A changed output enters the pacer's queue once. The queue is emptied at once outside a
 * command, and inside one when kPaintInterval has passed, before a modal box and at the command's
 * end. The pacer keeps its state without a lock, so the calls belong on one thread.
 */
#include "CommandPacing.h"

#include <algorithm>
#include <vector>

namespace kelvorn_ui {

// The one pacer of the user-interface thread.
class TPaintPacer {
  public:
    static TPaintPacer& Instance() {
        static TPaintPacer pacer;
        return pacer;
    }

    void SetPump(TEventPump* pump) { pump_ = pump; }

    void Begin() {
        // A nested command keeps the outer one's painted_ and lastPaint_.
        if (depth_++ > 0) return;
        painted_ = false;
        lastPaint_ = Clock::now();
    }

    void End() {
        FlushAll();
        // The test keeps an End without its Begin from taking depth_ below zero.
        if (depth_ > 0 && --depth_ == 0) DropInputIfPainted();
    }

    void Changed(TDeferredOutput* output) {
        if (!output->queued_) {
            output->queued_ = true;
            queue_.push_back(output);
        }
        if (depth_ == 0) {
            FlushAll();
        } else if (Clock::now() - lastPaint_ >= kPaintInterval) {
            FlushAll();
            if (pump_) {
                pump_->PaintWithoutInput();
                painted_ = true;
            }
            // Read again after the painting, so a slow paint does not use up the next interval.
            lastPaint_ = Clock::now();
        }
    }

    void BeforeModal() {
        FlushAll();
        DropInputIfPainted();
    }

    void Forget(TDeferredOutput* output) {
        queue_.erase(std::remove(queue_.begin(), queue_.end(), output), queue_.end());
    }

  private:
    using Clock = std::chrono::steady_clock;

    void FlushAll() {
        while (!queue_.empty()) {
            std::vector<TDeferredOutput*> now;
            now.swap(queue_);
            for (TDeferredOutput* o : now) {
                // Cleared before Flush, so that a change made while flushing queues the output
                // again instead of being lost.
                o->queued_ = false;
                o->Flush();
            }
        }
    }

    void DropInputIfPainted() {
        // A command too short to have painted leaves the queued input alone.
        if (!painted_) return;
        painted_ = false;
        if (pump_) pump_->DropQueuedInput();
    }

    TEventPump* pump_ = nullptr;
    std::vector<TDeferredOutput*> queue_;
    Clock::time_point lastPaint_;
    int depth_ = 0;
    bool painted_ = false;
};

void SetEventPump(TEventPump* pump) {
    TPaintPacer::Instance().SetPump(pump);
}
void BeginCommand() {
    TPaintPacer::Instance().Begin();
}
void EndCommand() {
    TPaintPacer::Instance().End();
}
void BeforeModal() {
    TPaintPacer::Instance().BeforeModal();
}

TDeferredOutput::~TDeferredOutput() {
    // The queue holds bare pointers, so an output destroyed while queued has to be taken out.
    if (queued_) TPaintPacer::Instance().Forget(this);
}

void TDeferredOutput::Changed() {
    TPaintPacer::Instance().Changed(this);
}

// ---- Log pane ----

void TLogPaneOutput::Append(std::string_view line) {
    pending_.Add(line);
    Changed();
}

void TLogPaneOutput::Flush() {
    // Whether the last line is open is asked when the text is put, since the control may have
    // changed after the line came.
    if (!pending_.Empty()) PutAtEnd(pending_.Take(LastLineOpen()));
}

// ---- Progress bars ----

void TProgressBarOutput::SetMin(std::int32_t value) {
    // The values are compared in Flush, not here, so a new minimum may pass the old maximum until
    // the new maximum follows.
    min_ = value;
    Changed();
}

void TProgressBarOutput::SetMax(std::int32_t value) {
    max_ = value;
    Changed();
}

void TProgressBarOutput::SetPosition(std::int32_t value) {
    pos_ = value;
    Changed();
}

void TProgressBarOutput::Flush() {
    // std::clamp needs its lower bound not above its upper, which this test ensures. In a range of
    // 0 to 10 a position of 15 is shown as 10, while pos_ stays 15.
    if (max_ > min_)
        Show(min_, max_, std::clamp(pos_, min_, max_));
    else
        Show(0, 1, 0);  // an empty range; a control whose minimum equals its maximum may look busy
}

}  // namespace kelvorn_ui
