// The free-name rule's candidates, shared by the file operations (copy, move,
// rename) and the trash: body+suffix, then body_2+suffix, body_3+suffix ...
// each within the byte limit of a Linux file name. Pure functions of their
// arguments: any thread, nothing thrown, nothing touched on disk.
#pragma once

#include <QtCore/QByteArray>

namespace kavio::FreeName {

// The longest name a Linux file system takes, in bytes.
constexpr int kNameLimit = 255;

// The candidates for one body and suffix. Each fits within `limit` bytes: the
// body is cut at the last whole UTF-8 character that leaves room for "_N" and
// the suffix. Next() gives an empty name when no candidate can fit (a suffix
// that alone fills the limit).
class NameCandidates {
public:
    NameCandidates(QByteArray body, QByteArray suffix, int limit = kNameLimit);
    QByteArray Next();

private:
    QByteArray body_, suffix_;
    int limit_;
    int n_ = 1;
};

// The suffix for an extension: empty for "" and ".", the extension itself
// when it starts with ".", else "." + extension.
QByteArray SuffixFor(const QByteArray& extension);

// Splits (name, extension) into body and suffix: an empty extension splits
// the name at its last dot.
void SplitForFreeName(const QByteArray& name, const QByteArray& extension, QByteArray* body, QByteArray* suffix);

} // namespace kavio::FreeName
