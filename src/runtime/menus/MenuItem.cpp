/*
 * Adds names, captions, check marks and submenus to QAction and sends a chosen item to
 * Menus::Dispatch. Captions go through an encoding: SetCaption doubles each "&" and adds the
 * mnemonic's mark, and Caption undoes both, so the two must change together. Append and Insert
 * make the submenu on demand, hand the child to it and then report the child to Menus::ItemAdded.
 */
#include "runtime/menus/MenuItem.h"

#include "runtime/menus/MenuShortcut.h"
#include "runtime/menus/Menus.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QMenu>

namespace kavio {

MenuItem::MenuItem(QObject* parent) : QAction(parent) {
    connect(this, &QAction::triggered, this, [this] {
        // Qt turned a checked item's mark over before telling: take it back.
        if (isCheckable()) {
            // Without the blocker, taking the mark back would send toggled a second time for one
            // choice.
            const QSignalBlocker quiet(this);
            setChecked(!isChecked());
        }
        Menus::Dispatch(this);
    });
}

MenuItem::MenuItem(const QString& name, const QString& caption, QObject* parent) : MenuItem(parent) {
    SetName(name);
    SetCaption(caption);
}

MenuItem::~MenuItem() = default;

void MenuItem::SetCaption(const QString& caption) {
    const bool separator = caption == QLatin1String("-");
    setSeparator(separator);
    // Some styles print a separator's text beside its line.
    if (separator) {
        setText(QString());
        return;
    }
    // A "&" in a caption is text ("Brightness & Contrast...", a folder
    // named "Tom & Jerry"), not the mark of a keyboard mnemonic.
    QString shown = QString(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
    // Done after the doubling, so the mark stays single: "A & B" with the letter B becomes "A &&
    // &B".
    if (!mnemonic_.isNull()) {
        const qsizetype at = shown.indexOf(mnemonic_, 0, Qt::CaseInsensitive);
        if (at >= 0)
            shown.insert(at, QLatin1Char('&'));
        else
            shown += QStringLiteral("(&") + mnemonic_.toUpper() + QLatin1Char(')');
    }
    setText(shown);
}

QString MenuItem::Caption() const {
    if (isSeparator()) return QStringLiteral("-");
    QString shown = text();
    const QString bracketed = QStringLiteral("(&") + mnemonic_.toUpper() + QLatin1Char(')');
    // Cut off before the loop below, which would drop only the "&" and leave "(F)" in the caption.
    if (!mnemonic_.isNull() && shown.endsWith(bracketed)) shown.chop(bracketed.size());
    // "&&" is a "&" of the caption; a lone "&" marks the mnemonic.
    QString caption;
    caption.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Skips the first "&" of a pair or a mark and keeps the character after it, so "A && &B"
        // gives "A & B". An "&" at the very end has nothing after it and is kept.
        if (shown[i] == QLatin1Char('&') && i + 1 < shown.size()) ++i;
        caption += shown[i];
    }
    return caption;
}

void MenuItem::SetMnemonic(QChar letter) {
    // Read while mnemonic_ still holds the old letter, because Caption recognises a bracketed mark
    // by that letter.
    const QString caption = Caption();
    mnemonic_ = letter;
    SetCaption(caption);
}

void MenuItem::SetChecked(bool checked) {
    // Comes first, since a QAction that is not checkable does not report itself as checked.
    setCheckable(checked);
    setChecked(checked);
}

void MenuItem::SetShortcutText(const QString& text) {
    shortcutText_ = text;
    setShortcut(MenuShortcut::FromText(text));
}

void MenuItem::Append(MenuItem* child) {
    if (!child) return;
    QMenu* menu = EnsureSubmenu();
    child->setParent(menu);
    child->parentItem_ = this;
    menu->addAction(child);
    Menus::ItemAdded(child);
}

void MenuItem::Insert(int64_t position, MenuItem* child) {
    if (!child) return;
    QMenu* menu = EnsureSubmenu();
    const QList<QAction*> actions = menu->actions();
    // A null "before" makes insertAction add at the end, which covers a position equal to the
    // count as well as one outside.
    QAction* before = position >= 0 && position < actions.size() ? actions.at(position) : nullptr;
    child->setParent(menu);
    child->parentItem_ = this;
    menu->insertAction(before, child);
    Menus::ItemAdded(child);
}

QMenu* MenuItem::Submenu() const { return submenu_.get(); }

QMenu* MenuItem::EnsureSubmenu() {
    if (!submenu_) {
        // Made without a parent, so the unique_ptr alone owns it; deleting it deletes the children
        // parented to it.
        submenu_ = std::make_unique<QMenu>();
        submenu_->setObjectName(Name());
        submenu_->setTitle(text());
        setMenu(submenu_.get());
    }
    return submenu_.get();
}

int64_t MenuItem::Count() const { return submenu_ ? int64_t(submenu_->actions().size()) : 0; }

MenuItem* MenuItem::Child(int64_t position) const {
    if (!submenu_ || position < 0 || position >= Count()) return nullptr;
    // The position counts all actions, so a plain QAction takes up a place and answers nullptr.
    return qobject_cast<MenuItem*>(submenu_->actions().at(int(position)));
}

MenuItem* MenuItem::FindChild(const QString& name) const {
    return submenu_ ? FindItemNamed(submenu_->actions(), name) : nullptr;
}

MenuItem* FindItemNamed(const QList<QAction*>& actions, const QString& name) {
    for (QAction* action : actions) {
        auto* item = qobject_cast<MenuItem*>(action);
        if (item && SameItemName(item->Name(), name)) return item;
    }
    return nullptr;
}

bool SameItemName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace kavio
