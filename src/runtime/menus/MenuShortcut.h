// MenuShortcut: the menu bar's shortcut texts as key sequences. A text is
// modifier words and a key joined by "+" ("Cmd+Shift+N", "Cmd+Option+W");
// the key is the text's last character, so "Cmd++" is Command with the plus
// key, "Cmd+=" Command with the equals key and "Cmd+-" Command with minus.
// Command is Ctrl, Option is Alt, Shift is Shift ("Ctrl" and "Alt" are read
// too). A combination that common Linux desktops keep for themselves gets
// the nearest free one (Ctrl+Alt+T, which opens a terminal, becomes
// Ctrl+Shift+Alt+T).
//
// Any thread. Nothing raises: an empty text, an unknown modifier word or a
// text without a key gives an empty sequence.
#pragma once

#include <QtCore/QString>
#include <QtGui/QKeySequence>

namespace kavio::MenuShortcut {

QKeySequence FromText(const QString& text);

} // namespace kavio::MenuShortcut
