/*
 * Cuts a source at its line ends in one pass, copying each piece without them.
 */
#include "runtime/script/ScriptLines.h"

namespace kavio::script {

QStringList SplitScriptLines(const QString& source) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = source.at(i);
        if (c != u'\r' && c != u'\n') continue;
        lines.append(source.mid(start, i - start));
        // Skips the LF of a pair, so "a\r\nb" gives "a" and "b" with no empty line between.
        if (c == u'\r' && i + 1 < n && source.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    lines.append(source.mid(start));
    return lines;
}

} // namespace kavio::script
