// KeyTranslator: turns Qt's key events into the key characters that the
// program's key handlers compare against, so that the folder panels, the
// folder window and the slideshow read keys one way:
//   Return and Enter 13, Backspace 8, Tab 9, Escape 27, Delete 127,
//   Home 1, End 4, Page Up 11, Page Down 12,
//   Left 28, Right 29, Up 30, Down 31,
// and every other key the text it types ("a", " ", "A" with Shift). A letter
// typed with Ctrl gives the letter itself (Qt hands a control character),
// since handlers read Ctrl from the keyboard state. Keys that type nothing
// (a modifier alone, function keys) give the empty string.
//
// Text committed by an input method (the full-width space of a Japanese
// input method arrives this way, not as a key press) is handed on as it is,
// one key per character (Keys).
//
// Pure functions; any thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class QKeyEvent;
class QInputMethodEvent;

namespace kavio::KeyTranslator {

inline constexpr char16_t kReturn = 13;
inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kTab = 9;
inline constexpr char16_t kEscape = 27;
inline constexpr char16_t kDelete = 127;
inline constexpr char16_t kHome = 1;
inline constexpr char16_t kEnd = 4;
inline constexpr char16_t kPageUp = 11;
inline constexpr char16_t kPageDown = 12;
inline constexpr char16_t kLeft = 28;
inline constexpr char16_t kRight = 29;
inline constexpr char16_t kUp = 30;
inline constexpr char16_t kDown = 31;

// The key character of a Qt key (Qt::Key) with the text the event typed and
// its modifiers; the empty string for a key that types nothing.
QString Key(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers);
QString Key(const QKeyEvent& event);

// The committed text of an input method event, one entry per character (a
// pair of surrogates stays one entry); empty when nothing was committed.
QStringList Keys(const QInputMethodEvent& event);
QStringList SplitCharacters(const QString& text);

} // namespace kavio::KeyTranslator
