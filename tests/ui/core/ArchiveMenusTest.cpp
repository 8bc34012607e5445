// The menu tables both toolkits build from: a key that two items claimed would run only one of
// them, and a command left out of a window's menus would be reachable by no mouse.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ArchiveMenus.h"

namespace kelvorn_ui {
namespace {

// The window's commands, each item's once (a key without an item may be an item's second key),
// every key for one of them.
std::set<TMenuCommand> CommandsOf(const TWindowMenus& menus) {
    std::set<TMenuCommand> commands;
    std::set<std::string> keys;
    const auto take = [&](const TMenuItem& item) {
        if (item.Command == TMenuCommand::Separator) return;
        const bool added = commands.insert(item.Command).second;
        if (item.Text) {
            EXPECT_TRUE(added) << item.Text;
        }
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
    EXPECT_EQ(
        CommandsOf(FolderWindowMenus()),
        (std::set<TMenuCommand>{
            TMenuCommand::OpenFolder, TMenuCommand::OpenMemberArchive,
            TMenuCommand::ExtractSelected, TMenuCommand::ExtractAll, TMenuCommand::FindInMembers,
            TMenuCommand::CheckArchive, TMenuCommand::CloseWindow, TMenuCommand::NamesChoices,
            TMenuCommand::DuplicatesOnly, TMenuCommand::PlayOrStop, TMenuCommand::AboutKelvorn,
            TMenuCommand::FocusFilter, TMenuCommand::SelectAll}));
}

TEST(ArchiveMenus, UndoAndRedoAreNamedByTheWindowAndKeyedAsTheSystemKeysThem) {
    std::map<TMenuCommand, std::vector<std::string>> keys;
    std::map<TMenuCommand, bool> named;
    for (const TMenu& menu : ArchiveWindowMenus().Menus)
        for (const TMenuItem& item : menu.Items) {
            named[item.Command] = item.Named;
            keys[item.Command].push_back(ShortcutText(item.Shortcut));
        }
    for (const TMenuItem& item : ArchiveWindowMenus().KeysWithoutItem)
        keys[item.Command].push_back(ShortcutText(item.Shortcut));
    EXPECT_TRUE(named[TMenuCommand::UndoChange]);
    EXPECT_TRUE(named[TMenuCommand::RedoChange]);
    EXPECT_FALSE(named[TMenuCommand::ShowHistory]);
    EXPECT_EQ(keys[TMenuCommand::UndoChange], std::vector<std::string>{"Ctrl+Z"});
#ifdef _WIN32
    EXPECT_EQ(keys[TMenuCommand::RedoChange], std::vector<std::string>{"Ctrl+Y"});
#else
    EXPECT_EQ(keys[TMenuCommand::RedoChange], (std::vector<std::string>{"Ctrl+Y", "Ctrl+Shift+Z"}));
#endif
}

}  // namespace
}  // namespace kelvorn_ui
