/*
 * Turns a name and extension into body and suffix, then joins them into one proposed name per
 * call, without looking at the disk. The caller tests each proposal and asks again while it is
 * taken; an empty answer ends the search.
 */
#include "platform/files/FreeName.h"

#include "platform/files/BasicFileInfo.h"

namespace kavio::FreeName {

namespace {

// The longest start of the bytes within the budget that ends on a whole UTF-8
// character.
QByteArray CutUtf8(const QByteArray& bytes, int budget) {
    if (budget <= 0) return {};
    if (bytes.size() <= budget) return bytes;
    // This indexes the first byte left out; a continuation byte there means the cut splits a
    // character. "aé" (61 C3 A9) with budget 2 steps back to 1.
    int cut = budget;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
    return bytes.left(cut);
}

} // namespace

NameCandidates::NameCandidates(QByteArray body, QByteArray suffix, int limit)
    : body_(std::move(body)), suffix_(std::move(suffix)), limit_(limit) {}

QByteArray NameCandidates::Next() {
    const int n = n_++;
    const QByteArray tail = n == 1 ? suffix_ : QByteArray('_' + QByteArray::number(n) + suffix_);
    // For ".txt" on the second call the tail "_2.txt" takes 6 bytes, leaving 249 of 255.
    const int budget = limit_ - int(tail.size());
    QByteArray body = CutUtf8(body_, budget);
    if (body.isEmpty() && !body_.isEmpty()) return {};
    QByteArray name = body + tail;
    if (name.isEmpty() || name.size() > limit_) return {};
    return name;
}

QByteArray SuffixFor(const QByteArray& extension) {
    if (extension.isEmpty() || extension == ".") return {};
    if (extension.startsWith('.')) return extension;
    return '.' + extension;
}

void SplitForFreeName(const QByteArray& name, const QByteArray& extension, QByteArray* body, QByteArray* suffix) {
    if (extension.isEmpty()) {
        *body = BasicFileInfo::FInfo_GetNameBody(name);
        *suffix = SuffixFor(BasicFileInfo::FInfo_GetNameExtension(name));
    } else {
        *body = name;
        *suffix = SuffixFor(extension);
    }
}

} // namespace kavio::FreeName
