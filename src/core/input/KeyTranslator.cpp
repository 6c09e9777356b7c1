#include "core/input/KeyTranslator.h"

#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>

namespace kavio::KeyTranslator {

namespace {

// The keys whose character does not come from the typed text.
char16_t FixedKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kReturn;
    case Qt::Key_Backspace: return kBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kTab;
    case Qt::Key_Escape: return kEscape;
    case Qt::Key_Delete: return kDelete;
    case Qt::Key_Home: return kHome;
    case Qt::Key_End: return kEnd;
    case Qt::Key_PageUp: return kPageUp;
    case Qt::Key_PageDown: return kPageDown;
    case Qt::Key_Left: return kLeft;
    case Qt::Key_Right: return kRight;
    case Qt::Key_Up: return kUp;
    case Qt::Key_Down: return kDown;
    default: return 0;
    }
}

} // namespace

QString Key(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers) {
    if (const char16_t fixed = FixedKey(qtKey)) return QString(QChar(fixed));
    // With Ctrl the window system types a control character (or nothing):
    // the handlers want the letter and read Ctrl themselves.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z && (text.isEmpty() || text.at(0).unicode() < 0x20)) {
        const QChar letter(char16_t(u'a' + (qtKey - Qt::Key_A)));
        return modifiers.testFlag(Qt::ShiftModifier) ? QString(letter.toUpper()) : QString(letter);
    }
    if (text.isEmpty()) return QString();
    // Other control characters (Ctrl with a digit or a sign) type nothing.
    if (text.size() == 1 && text.at(0).unicode() < 0x20) return QString();
    return text;
}

QString Key(const QKeyEvent& event) { return Key(event.key(), event.text(), event.modifiers()); }

QStringList SplitCharacters(const QString& text) {
    QStringList keys;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        keys.append(text.mid(i, length));
        i += length - 1;
    }
    return keys;
}

QStringList Keys(const QInputMethodEvent& event) { return SplitCharacters(event.commitString()); }

} // namespace kavio::KeyTranslator
