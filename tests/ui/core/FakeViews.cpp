/*
 * Answers the fake windows' pickers and error boxes from the test's Script, noting each request
 * before it is answered.
 */
#include "FakeViews.h"

#include <gtest/gtest.h>

namespace kelvorn_test {

bool Script::RunPicker(kelvorn_ui::TPicker picker, std::string& path) {
    PickersRun.push_back(picker);
    if (Pickers.empty()) {
        ADD_FAILURE() << "a picker ran that the test did not expect";
        return false;
    }
    const std::optional<std::string> answer = Pickers.front();
    Pickers.pop_front();
    // A cancelled picker uses up its answer and leaves path untouched.
    if (!answer) return false;
    path = *answer;
    return true;
}

bool Script::ShowErrorBox(const std::string& text) {
    ErrorBoxes.push_back(text);
    return AbortInErrorBox;
}

}  // namespace kelvorn_test
