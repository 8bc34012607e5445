// Painting while a command runs: the pane and the bars are handed their changes in batches,
// the windows are painted without input at most every interval, and the input that queued
// meanwhile is dropped at the end.
#include <gtest/gtest.h>

#include <thread>

#include "FakeViews.h"

namespace kelvorn_test {
namespace {

using kelvorn_ui::kPaintInterval;

// Copies the pane's text at each paint, so a test sees both how many paints came and whether the
// held lines had reached the pane by then.
class FakePump final : public kelvorn_ui::TEventPump {
  public:
    explicit FakePump(const FakeLogPane& pane) : pane_(pane) {}
    void PaintWithoutInput() override { PaneAtPaint.push_back(pane_.Text); }
    void DropQueuedInput() override { ++Drops; }
    std::vector<std::string> PaneAtPaint;
    int Drops = 0;

  private:
    const FakeLogPane& pane_;
};

class CommandPacing : public ::testing::Test {
  protected:
    // The pump registered here is a member, so the destructor sets nullptr before the members go;
    // otherwise a later command could call a destroyed pump.
    CommandPacing() { kelvorn_ui::SetEventPump(&pump); }
    ~CommandPacing() override { kelvorn_ui::SetEventPump(nullptr); }
    FakeLogPane pane;
    FakeBar bar;
    FakePump pump{pane};
};

TEST_F(CommandPacing, OutsideACommandEveryChangeShowsAtOnce) {
    pane.Append("one");
    EXPECT_EQ(pane.Text, "\none\n");
    bar.SetMax(10);
    bar.SetPosition(3);
    EXPECT_EQ(bar.ShownValue, 3);
    EXPECT_TRUE(pump.PaneAtPaint.empty());
}

TEST_F(CommandPacing, ALongCommandPaintsBatchesAndDropsTheInputAfterwards) {
    kelvorn_ui::BeginCommand();
    pane.Append("first");
    bar.SetPosition(5);
    EXPECT_EQ(pane.Text, "\n") << "held back until the interval is up";
    EXPECT_EQ(bar.ShownValue, 0);
    // The sleep itself paints nothing: the next change finds the interval over, which is why the
    // single paint already holds "second".
    std::this_thread::sleep_for(kPaintInterval * 2);
    pane.Append("second");
    ASSERT_EQ(pump.PaneAtPaint.size(), 1u);
    EXPECT_EQ(pump.PaneAtPaint[0], "\nfirst\nsecond\n") << "one batch, then one paint";
    EXPECT_EQ(bar.ShownValue, 5);
    // Follows a paint closely, so it is held until EndCommand, which puts it in the pane without a
    // second paint and drops the input once.
    pane.Append("third");
    EXPECT_EQ(pump.Drops, 0);
    kelvorn_ui::EndCommand();
    EXPECT_EQ(pane.Text, "\nfirst\nsecond\nthird\n");
    EXPECT_EQ(pump.PaneAtPaint.size(), 1u);
    EXPECT_EQ(pump.Drops, 1);
}

// Both commands must end within one kPaintInterval, or an Append would paint and the last two
// checks would fail.
TEST_F(CommandPacing, AShortCommandNeitherPaintsNorDropsInput) {
    kelvorn_ui::BeginCommand();
    kelvorn_ui::BeginCommand();  // nested: the outer one counts
    pane.Append("one");
    kelvorn_ui::EndCommand();
    EXPECT_EQ(pane.Text, "\none\n") << "the inner end flushes";
    pane.Append("two");
    kelvorn_ui::EndCommand();
    EXPECT_EQ(pane.Text, "\none\ntwo\n");
    EXPECT_TRUE(pump.PaneAtPaint.empty());
    EXPECT_EQ(pump.Drops, 0);
}

TEST_F(CommandPacing, LinesGoAfterThePanesLastLine) {
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"the empty line at start", "\n", "\nx\ny\n"},
        {"an emptied pane", "", "x\ny\n"},
        {"a typed line without its break", "typed", "typed\nx\ny\n"},
    };
    // Only "typed" makes LastLineOpen() true, so only there does a break go in before "x"; an
    // emptied pane has no line to close.
    for (const auto& c : cases) {
        pane.Text = c.before;
        kelvorn_ui::BeginCommand();
        pane.Append("x");
        pane.Append("y");
        kelvorn_ui::EndCommand();
        EXPECT_EQ(pane.Text, c.after) << c.name;
        EXPECT_EQ(kelvorn_ui::LogLinesOf(pane.Text).back(), "y");
    }
}

TEST_F(CommandPacing, BarShowsTheEnginesValuesAsWellAsItCan) {
    const struct {
        std::int32_t min, max, pos;
        std::int32_t shownMin, shownMax, shownValue;
    } cases[] = {
        {0, 3, 2, 0, 3, 2},         {0, -1, 0, 0, 1, 0},  // an empty directory's pack
        {0, 0, 0, 0, 1, 0},                               // one member, or an empty archive
        {0, 100, 250, 0, 100, 100}, {10, 20, -5, 10, 20, 10},
    };
    // One bar serves all the cases, so it passes through mixed ranges, such as 10 to 100 in the
    // last case, and is checked only after SetPosition. Position() keeps the raw 250 while the bar
    // shows 100; the ranges 0 to -1 and 0 to 0 both show as 0 to 1.
    for (const auto& c : cases) {
        bar.SetMin(c.min);
        bar.SetMax(c.max);
        bar.SetPosition(c.pos);
        EXPECT_EQ(bar.Position(), c.pos);
        EXPECT_EQ(bar.ShownMin, c.shownMin) << c.max;
        EXPECT_EQ(bar.ShownMax, c.shownMax) << c.max;
        EXPECT_EQ(bar.ShownValue, c.shownValue) << c.max;
    }
}

TEST(LogText, LinesAreCountedAsAMemoCountsThem) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
    };
    // A break closes its line and opens no further one, so "a\nb" and "a\nb\n" both give two
    // lines.
    for (const auto& c : cases) EXPECT_EQ(kelvorn_ui::LogLinesOf(c.text), c.lines) << c.text;
}

}  // namespace
}  // namespace kelvorn_test
