// Where an archive window opens beside the main window, the same on both toolkits.
#include <gtest/gtest.h>

#include "ViewRules.h"

namespace {

using kelvorn_ui::PlaceBeside;
using kelvorn_ui::TScreenPoint;
using kelvorn_ui::TScreenRect;

// Checks where a new window lands: 8 pixels right of the main one, else 8 left of it, else pushed
// back inside the work area.
TEST(ArchiveWindowPlace, BesideTheMainWindowWhereTheWorkAreaHasRoom) {
    const TScreenRect screen{0, 0, 1920, 1080};
    const struct {
        const char* label;
        TScreenRect main;
        TScreenRect work;
        TScreenPoint at;
    } cases[] = {
        {"to its right", {281, 196, 594, 454}, screen, {883, 196}},
        {"to its left", {1300, 50, 594, 454}, screen, {312, 50}},
        {"no room either side: as far right as it goes", {600, 10, 700, 454}, screen, {940, 10}},
        {"a work area narrower than the window: at its left edge",
         {0, 0, 594, 454},
         {0, 0, 800, 600},
         {0, 0}},
        {"low on the screen: moved up onto the work area",
         {100, 900, 594, 100},
         screen,
         {702, 440}},
        {"a work area that does not start at 0",
         {2000, 30, 594, 454},
         {1920, 28, 1920, 1052},
         {2602, 30}},
    };
    // For a window of 980 by 640: 281 + 594 + 8 = 883 fits on the right; from 1300 it does not, so
    // 1300 - 8 - 980 = 312; with neither, 1920 - 980 = 940.
    for (const auto& c : cases) EXPECT_EQ(PlaceBeside(c.main, 980, 640, c.work), c.at) << c.label;
}

}  // namespace
