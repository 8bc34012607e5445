/*
 * Builds a window's menu bar from a toolkit-neutral description and connects each action to a
 * TMenuTarget. BuildMenus walks the menus and items once, gives ordinary items a Run call with
 * their command and the encoding choices a SetNames call, and returns the actions the window must
 * change later. MarkNamesChoice then works on the returned group to show which encoding is in use.
 * The actions hold the target by reference, so it must exist whenever one can be triggered.
 */
#include "ArchiveMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenuBar>

#include "WindowText.h"

namespace kelvorn_ui {

namespace {

// The keys a shortcut stands for (Enter: the main keyboard's and the keypad's).
QList<QKeySequence> KeysOf(const TShortcut& shortcut) {
    const Qt::KeyboardModifiers modifiers(
        (shortcut.Control ? Qt::ControlModifier : Qt::NoModifier) |
        (shortcut.Shift ? Qt::ShiftModifier : Qt::NoModifier));
    const auto with = [&](Qt::Key key) { return QKeySequence(QKeyCombination(modifiers, key)); };
    switch (shortcut.Key) {
        case TKeyName::None:
            return {};
        case TKeyName::Letter:
            // Qt's letter keys are consecutive, so 'F' gives Key_A + 5, which is Key_F. The letter
            // must be an upper-case A to Z: 'f' would give Key_A + 37, well past Key_Z.
            return {with(static_cast<Qt::Key>(Qt::Key_A + (shortcut.Letter - 'A')))};
        case TKeyName::F2:
            return {with(Qt::Key_F2)};
        case TKeyName::F9:
            return {with(Qt::Key_F9)};
        case TKeyName::Insert:
            return {with(Qt::Key_Insert)};
        case TKeyName::Delete:
            return {with(Qt::Key_Delete)};
        case TKeyName::Enter:
            return {with(Qt::Key_Return), with(Qt::Key_Enter)};
        case TKeyName::Space:
            return {with(Qt::Key_Space)};
    }
    return {};
}

// The exclusive group keeps one choice ticked at a time. Each item stores its encoding as data,
// which MarkNamesChoice searches, because the label shown can differ from it.
QActionGroup* AddNamesChoices(QMainWindow& form, QMenu* menu, TMenuTarget& window) {
    auto* names = new QActionGroup(&form);
    names->setExclusive(true);
    for (const std::string& encoding : NameEncodingChoices()) {
        QAction* item = menu->addAction(FromEngineText(NamesChoiceLabel(encoding)));
        item->setCheckable(true);
        item->setData(FromEngineText(encoding));
        names->addAction(item);
        // The encoding is captured by value since the loop variable ends with each pass, while the
        // window is captured by reference.
        QObject::connect(item, &QAction::triggered, &form,
                         [&window, encoding] { window.SetNames(encoding); });
    }
    return names;
}

}  // namespace

TBuiltMenus BuildMenus(QMainWindow& form, const TWindowMenus& menus, TMenuTarget& window,
                       bool withOptions) {
    TBuiltMenus built;
    for (const TMenu& menu : menus.Menus) {
        QMenu* bar = form.menuBar()->addMenu(QString::fromUtf8(menu.Title));
        for (const TMenuItem& item : menu.Items) {
            if (item.Command == TMenuCommand::Separator) {
                bar->addSeparator();
            } else if (item.Command == TMenuCommand::NamesChoices) {
                built.Names =
                    AddNamesChoices(form, bar->addMenu(QString::fromUtf8(item.Text)), window);
            } else {
                QAction* action = bar->addAction(QString::fromUtf8(item.Text));
                // Qt draws the text after a tab in the menu's shortcut column without registering
                // a key, so the action doesn't compete with the table for it.
                if (item.Shortcut.TableKey)  // shown, but the table takes the key
                    action->setText(action->text() + QLatin1Char('\t') +
                                    QString::fromUtf8(ShortcutText(item.Shortcut)));
                else
                    action->setShortcuts(KeysOf(item.Shortcut));
                if (item.Command == TMenuCommand::ShowOptions) action->setEnabled(withOptions);
                // Disabled until the window supplies its text and state; the returned map is how
                // the window finds the action again.
                if (item.Named) {
                    action->setEnabled(false);
                    built.Named[item.Command] = action;
                }
                if (item.Ticked) {
                    action->setCheckable(true);
                    built.Ticked[item.Command] = action;
                }
                // A ticked item's tick is the window's to set (its view sets it as it is told).
                QObject::connect(action, &QAction::triggered, &form,
                                 [&window, command = item.Command] { window.Run(command); });
            }
        }
    }
    for (const TMenuItem& key : menus.KeysWithoutItem) {
        // These actions appear in no menu. Adding them to the form is what makes their shortcuts
        // work, and the form as parent deletes them.
        auto* action = new QAction(&form);
        action->setShortcuts(KeysOf(key.Shortcut));
        QObject::connect(action, &QAction::triggered, &form,
                         [&window, command = key.Command] { window.Run(command); });
        form.addAction(action);
    }
    return built;
}

// Checking an item by code emits toggled but not triggered, so SetNames isn't called again. The
// group unticks the previous choice; an encoding that matches no item leaves the tick where it
// was.
void MarkNamesChoice(QActionGroup& names, const std::string& encoding) {
    const QString wanted = FromEngineText(encoding);
    for (QAction* item : names.actions())
        if (item->data().toString() == wanted) item->setChecked(true);
}

}  // namespace kelvorn_ui
