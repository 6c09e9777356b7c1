// Whether a text holds Japanese: kana, kanji, full-width forms or Japanese
// punctuation. For tests that check what the English interface shows.
// Any thread; no state.
#pragma once

#include <QtCore/QStringView>

namespace kavio::test {

inline bool HasJapanese(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF)) return true;
    }
    return false;
}

} // namespace kavio::test
