/*
 * Supplies fixed wording for the views and works out where a window opens. Nothing here keeps
 * state: labels and titles are string literals, and PlaceBeside depends on its arguments alone.
 */
#include "ViewRules.h"

#include <algorithm>

#include "KelvornVersion.h"

namespace kelvorn_ui {

const char* AnswerLabel(TAnswer answer) {
    switch (answer) {
        case TAnswer::Yes:
            return "&Yes";
        case TAnswer::No:
            return "&No";
        case TAnswer::Cancel:
            return "Cancel";
        case TAnswer::ReplaceThem:
            return "&Replace those members";
        case TAnswer::AddOnlyNew:
            return "&Add only the new ones";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

const char* PickerTitle(TArchivePicker picker) {
    switch (picker) {
        case TArchivePicker::ExtractFolder:
            return "Extract into folder";
        case TArchivePicker::OpenArchive:
            return "Open archive";
        case TArchivePicker::AddFiles:
            return "Add files";
        case TArchivePicker::Replacement:
            return "Replace with file";
        case TArchivePicker::GameFolder:
            return "Open game folder";
    }
    return "";
}

TAboutText AboutText() {
    return {"About Kelvorn", KELVORN_PRODUCT_NAME " " KELVORN_VERSION,
            "Packs, unpacks, looks inside, previews, extracts and edits the resource archives "
            "(.jfl) of the game Zembrola.\n\nFree software under the MIT licence."};
}

// With a main frame from column 100 to 900 and a width of 600, a work area from 0 to 1920 gives x
// 908; one from 0 to 1440 has room on neither side and gives 840, overlapping the main window.
TScreenPoint PlaceBeside(const TScreenRect& main, int width, int height, const TScreenRect& work) {
    constexpr int kGap = 8;
    int x;
    if (main.Right() + kGap + width <= work.Right())
        x = main.Right() + kGap;
    else if (main.Left - kGap - width >= work.Left)
        x = main.Left - kGap - width;
    else
        x = std::max(work.Left, work.Right() - width);
    // The top limit is applied last, so a window taller than the work area runs over its bottom
    // edge, not its top.
    const int y = std::max(work.Top, std::min(main.Top, work.Bottom() - height));
    return {x, y};
}

}  // namespace kelvorn_ui
