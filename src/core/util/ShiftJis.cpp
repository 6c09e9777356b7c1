#include "core/util/ShiftJis.h"

#include <QtCore/QList>

#include <cerrno>
#include <iconv.h>

namespace kavio::ShiftJis {

namespace {

constexpr char kShiftJisCodePage[] = "CP932";

// Runs one conversion to its end; on a sequence the target cannot hold (or
// a broken one in the source), writes "?" and skips `skip(in, left)` bytes.
template <class Skip>
QByteArray ShiftJisConvert(const char* to, const char* from, const QByteArray& input, Skip skip) {
    QByteArray out;
    if (input.isEmpty()) return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return out;
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char buffer[1024];
    while (inLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t done = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        const int error = errno;
        out.append(buffer, dst - buffer);
        if (done != size_t(-1)) break;
        if (error == E2BIG) continue;
        // EILSEQ: a character without a form here; EINVAL: cut off at the end.
        out.append('?');
        const size_t n = error == EINVAL ? inLeft : skip(in, inLeft);
        in += n;
        inLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

// The length of the UTF-8 sequence at `p` (1 for a stray byte).
size_t ShiftJisUtf8Length(const char* p, size_t left) {
    const auto lead = static_cast<unsigned char>(*p);
    size_t n = 1;
    if (lead >= 0xF0) n = 4;
    else if (lead >= 0xE0) n = 3;
    else if (lead >= 0xC0) n = 2;
    for (size_t i = 1; i < n; ++i) {
        if (i >= left || (static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return i;
    }
    return n;
}

// The byte offsets where the characters of Shift_JIS bytes start.
QList<int> ShiftJisCharStarts(const QByteArray& bytes) {
    QList<int> starts;
    for (int i = 0; i < bytes.size(); ++i) {
        starts.append(i);
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const bool doubleByte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        if (doubleByte && i + 1 < bytes.size()) ++i;
    }
    return starts;
}

} // namespace

QByteArray LeftChars(const QByteArray& bytes, int64_t count) {
    if (count <= 0) return QByteArray();
    const QList<int> starts = ShiftJisCharStarts(bytes);
    if (count >= starts.size()) return bytes;
    return bytes.left(starts[qsizetype(count)]);
}

QByteArray RightChars(const QByteArray& bytes, int64_t count) {
    if (count <= 0) return QByteArray();
    const QList<int> starts = ShiftJisCharStarts(bytes);
    if (count >= starts.size()) return bytes;
    return bytes.mid(starts[starts.size() - qsizetype(count)]);
}

QByteArray FromUnicode(const QString& text) {
    return ShiftJisConvert(kShiftJisCodePage, "UTF-8", text.toUtf8(), ShiftJisUtf8Length);
}

QString ToUnicode(const QByteArray& bytes) {
    // A byte that starts no character is dropped alone; the one after it may
    // start the next.
    const QByteArray utf8 = ShiftJisConvert("UTF-8", kShiftJisCodePage, bytes, [](const char*, size_t) { return size_t(1); });
    return QString::fromUtf8(utf8);
}

} // namespace kavio::ShiftJis
