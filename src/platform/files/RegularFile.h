// RegularFile: the contents of a file are read only when it is a regular
// file. A named pipe, a device or a socket named like a picture would keep a
// reader waiting in open() or read() for data that may never come (a FIFO
// with no writer blocks open() for good), so such an item is never opened
// for its contents: its kind is told from stat() alone, and the opening
// itself is made non-blocking and checked again on the descriptor, so that an
// item swapped for a pipe in between is refused too.
//
// Any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <cstdio>

namespace kavio {

// What a path leads to, symbolic links followed.
enum class PathKind { Missing, Regular, Folder, Fifo, Device, Socket, Other };

// The kind by stat() alone: nothing is opened.
PathKind KindOfPath(const QByteArray& pathBytes);
// The kind of a stat's mode (S_IFMT bits); a link's own mode is Other.
PathKind KindOfMode(uint32_t mode);

// Whether a file of that kind may be opened for its contents: only a
// regular file (folders aside, which are listed, not read).
inline bool IsSpecialKind(PathKind kind) {
    return kind == PathKind::Fifo || kind == PathKind::Device || kind == PathKind::Socket || kind == PathKind::Other;
}

// Why an item of a special kind is not read, for logs and error strings:
// "not a regular file (a named pipe)". Empty for the other kinds.
QString SpecialKindReason(PathKind kind);

// A descriptor open for reading (close-on-exec, blocking reads) on a regular
// file; -1 for anything else, with errno set (EINVAL for a special file,
// EISDIR for a folder, or open()'s own) and the kind found in `kind` when
// given.
int OpenRegularForReading(const QByteArray& pathBytes, PathKind* kind = nullptr);

// The same as a stdio stream ("rb"); nullptr for anything else.
std::FILE* OpenRegularStream(const QByteArray& pathBytes);

// A regular file held open for a library that opens files by their path
// itself: Path() names the very file that was checked (the descriptor's
// /proc/self/fd link while /proc is there), so a library opening it cannot
// land on a pipe put in its place. IsOpen() is false for anything but a
// regular file; the descriptor is closed with the object.
class RegularFileForLibrary {
public:
    explicit RegularFileForLibrary(const QByteArray& pathBytes);
    ~RegularFileForLibrary();
    RegularFileForLibrary(const RegularFileForLibrary&) = delete;
    RegularFileForLibrary& operator=(const RegularFileForLibrary&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    PathKind Kind() const { return kind_; }
    const QByteArray& Path() const { return path_; }

private:
    int fd_ = -1;
    PathKind kind_ = PathKind::Missing;
    QByteArray path_;
};

} // namespace kavio
