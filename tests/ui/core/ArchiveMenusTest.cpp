// The menu tables both toolkits build from: a key that two items claimed would run only one of
// them, and a command left out of a window's menus would be reachable by no mouse.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ArchiveMenus.h"

namespace kelvorn_ui {
namespace {

// The window's commands, each once, every key for one of them.
std::set<TMenuCommand> CommandsOf(const TWindowMenus& menus) {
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
    for (const TMenu& menu : menus.Menus)
        for (const TMenuItem& item : menu.Items) take(item);
    for (const TMenuItem& item : menus.KeysWithoutItem) take(item);
    return commands;
}

TEST(ArchiveMenus, EveryCommandOnceAndEveryKeyForOneCommand) {
    // The archive window's: every command up to Ctrl+A's.
    std::set<TMenuCommand> archive;
    for (int c = static_cast<int>(TMenuCommand::OpenArchive);
         c <= static_cast<int>(TMenuCommand::SelectAll); ++c)
        archive.insert(static_cast<TMenuCommand>(c));
    EXPECT_EQ(CommandsOf(ArchiveWindowMenus()), archive);
    EXPECT_EQ(CommandsOf(FolderWindowMenus()),
              (std::set<TMenuCommand>{TMenuCommand::OpenFolder, TMenuCommand::OpenMemberArchive,
                                      TMenuCommand::ExtractSelected, TMenuCommand::ExtractAll,
                                      TMenuCommand::FindInMembers, TMenuCommand::CheckArchive,
                                      TMenuCommand::CloseWindow, TMenuCommand::NamesChoices,
                                      TMenuCommand::DuplicatesOnly, TMenuCommand::AboutKelvorn,
                                      TMenuCommand::FocusFilter, TMenuCommand::SelectAll}));
}

}  // namespace
}  // namespace kelvorn_ui
