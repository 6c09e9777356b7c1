/*
 * Turns the bytes of a path into one shell word and such a word back into bytes. Write goes from
 * left to right and picks a form for each stretch: valid UTF-8 and plain characters as they are, a
 * backslash before other printable ASCII, an ANSI-C quote around control and stray bytes. Read
 * undoes the backslashes and the quotes, and accepts more escapes than Write makes.
 */
#include "runtime/files/ShellForm.h"

#include <QtCore/QByteArrayView>
#include <cstring>

namespace kavio::ShellForm {

namespace {

// The length of the UTF-8 sequence of two to four bytes at `at`; 0 when the
// bytes there are no such sequence.
qsizetype MultiByteLength(const QByteArray& bytes, qsizetype at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const qsizetype length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4                                  ? 4
                                                                                             : 0;
    // A sequence cut off by the end counts as none, so its bytes are quoted one by one.
    if (length == 0 || at + length > bytes.size()) return 0;
    return QByteArrayView(bytes.constData() + at, length).isValidUtf8() ? length : 0;
}

bool IsPlain(unsigned char c) {
    static const char kPlain[] = "/._-+,:@%=^";
    // strchr also finds the string's closing NUL, so without the test for 0 a NUL would pass as
    // plain.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c != 0 && std::strchr(kPlain, c) != nullptr);
}

// A byte that only an ANSI-C quote carries: a control character, or a byte
// of no UTF-8 sequence.
bool NeedsQuote(unsigned char c) { return c < 0x20 || c >= 0x7F; }

void AppendQuoted(QByteArray& out, unsigned char c) {
    static const char kHex[] = "0123456789abcdef";
    switch (c) {
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    default:
        // Always two digits, as many as ReadQuoted takes at most, so a digit that follows is not
        // drawn in: 0x1B gives \x1b.
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the body of an ANSI-C quote from `at` (just after "$'") to its
// closing quote or the end; answers the index after it.
qsizetype ReadQuoted(const QByteArray& in, qsizetype at, QByteArray& out) {
    const qsizetype n = in.size();
    while (at < n) {
        const char c = in[at++];
        if (c == '\'') return at;
        // A backslash that ends the input stands for itself.
        if (c != '\\' || at >= n) {
            out += c;
            continue;
        }
        const char e = in[at++];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'e': case 'E': out += '\x1b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case '\\': case '\'': case '"': out += e; break;
        case 'x': {
            int value = 0, digits = 0;
            // At most two digits: \x414 gives 0x41 and then a plain 4.
            for (; digits < 2 && at < n && HexValue(in[at]) >= 0; ++digits) value = value * 16 + HexValue(in[at++]);
            if (digits == 0) out += "\\x";
            else out += char(value);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                // The first digit is already in value, so at most two more follow: \101 is 65.
                // \777 makes 511, which the mask cuts to 255.
                for (int digits = 1; digits < 3 && at < n && in[at] >= '0' && in[at] <= '7'; ++digits)
                    value = value * 8 + (in[at++] - '0');
                out += char(value & 0xFF);
            } else {
                out += '\\';
                out += e;
            }
        }
    }
    return at;
}

} // namespace

QString Write(const QByteArray& path) {
    QByteArray out;
    out.reserve(path.size() + 8);
    qsizetype i = 0;
    while (i < path.size()) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (const qsizetype length = c >= 0x80 ? MultiByteLength(path, i) : 0; length > 0) {
            out += path.mid(i, length);
            i += length;
        } else if (NeedsQuote(c)) {
            out += "$'";
            // One quote takes the whole run, so newline and tab between a and b give a$'\n\t'b.
            // The first byte has already failed the outer test, so i moves on at least once.
            for (; i < path.size(); ++i) {
                const auto q = static_cast<unsigned char>(path[i]);
                if (!NeedsQuote(q) || (q >= 0x80 && MultiByteLength(path, i) > 0)) break;
                AppendQuoted(out, q);
            }
            out += '\'';
        } else {
            // A dollar sign and an apostrophe each get their own backslash, so Read does not take
            // the pair for the start of a quote.
            if (!IsPlain(c)) out += '\\';
            out += char(c);
            ++i;
        }
    }
    return QString::fromUtf8(out);
}

QByteArray Read(const QByteArray& shellText) {
    // Only these two start an escape here; plain single and double quotes are kept as ordinary
    // characters.
    if (!shellText.contains('\\') && !shellText.contains("$'")) return shellText;
    QByteArray out;
    out.reserve(shellText.size());
    const qsizetype n = shellText.size();
    for (qsizetype i = 0; i < n;) {
        const char c = shellText[i];
        if (c == '\\') {
            // A lone backslash at the end is dropped, unlike inside a quote.
            if (i + 1 < n) out += shellText[i + 1];
            i += 2;
        } else if (c == '$' && i + 1 < n && shellText[i + 1] == '\'') {
            i = ReadQuoted(shellText, i + 2, out);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace kavio::ShellForm
