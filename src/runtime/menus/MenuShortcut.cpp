#include "runtime/menus/MenuShortcut.h"

#include <QtCore/QStringList>
#include <utility>

namespace kavio::MenuShortcut {

namespace {

// Taken by the desktop: the combination, and the one the menu gets instead.
const std::pair<QKeyCombination, QKeyCombination> kReserved[] = {
    {QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_T),
     QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, Qt::Key_T)},
};

bool AddModifier(const QString& word, Qt::KeyboardModifiers& modifiers) {
    if (word.compare(QLatin1String("Cmd"), Qt::CaseInsensitive) == 0 ||
        word.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0) {
        modifiers |= Qt::ControlModifier;
    } else if (word.compare(QLatin1String("Option"), Qt::CaseInsensitive) == 0 ||
               word.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0) {
        modifiers |= Qt::AltModifier;
    } else if (word.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0) {
        modifiers |= Qt::ShiftModifier;
    } else {
        return false;
    }
    return true;
}

} // namespace

QKeySequence FromText(const QString& text) {
    if (text.isEmpty()) return {};
    // The key is the last character; what comes before it must end in "+"
    // unless the key stands alone.
    const QChar key = text.back();
    QString head = text.left(text.size() - 1);
    Qt::KeyboardModifiers modifiers;
    if (!head.isEmpty()) {
        if (!head.endsWith(QLatin1Char('+'))) return {};
        head.chop(1);
        for (const QString& word : head.split(QLatin1Char('+'))) {
            if (!AddModifier(word, modifiers)) return {};
        }
    }
    if (key.isSpace() || key.unicode() < 0x20) return {};
    // Qt's codes of the printable ASCII keys are their upper-case characters.
    QKeyCombination combination(modifiers, Qt::Key(key.toUpper().unicode()));
    for (const auto& [taken, instead] : kReserved) {
        if (combination == taken) combination = instead;
    }
    return QKeySequence(combination);
}

} // namespace kavio::MenuShortcut
