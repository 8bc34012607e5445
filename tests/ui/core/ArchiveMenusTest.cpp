// The menu table both toolkits build from: a key that two items claimed would run only one of
// them, and a command left out of the menus would be reachable by no mouse.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ArchiveMenus.h"

namespace kelvorn_ui {
namespace {

TEST(ArchiveMenus, EveryCommandOnceAndEveryKeyForOneCommand) {
    std::set<TMenuCommand> commands;
    std::set<std::string> keys;
    const auto take = [&](const TMenuItem& item) {
        if (item.Command == TMenuCommand::Separator) return;
        EXPECT_TRUE(commands.insert(item.Command).second) << item.Text;
        const std::string key = ShortcutText(item.Shortcut);
        if (!key.empty()) {
            EXPECT_TRUE(keys.insert(key).second) << key;
        }
    };
    for (const TMenu& menu : ArchiveMenus())
        for (const TMenuItem& item : menu.Items) take(item);
    for (const TMenuItem& item : ArchiveKeysWithoutItem()) take(item);
    EXPECT_EQ(commands.size(),
              static_cast<std::size_t>(TMenuCommand::SelectAll));  // all but Separator
}

}  // namespace
}  // namespace kelvorn_ui
