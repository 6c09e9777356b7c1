// BytesFile: a file of the imaging code opened for reading by the bytes of
// its path (a name that is no UTF-8 included), as a QIODevice for Qt's image
// readers; closed with the object. Only a regular file is opened: a named
// pipe, a device or a socket is refused without waiting on it
// (RegularFile.h).
//
// A file that Qt's readers could take for SVG (by its content, or by its
// name when no other reader takes its content) is read whole and handed over
// cleaned, from memory (SvgReferences.h): the SVG reader then sees no
// reference to another file, nor the file's own place to find one beside
// it. An SVG that cannot be cleaned (not well-formed, too large) is refused
// like a file that cannot be opened, with its reason.
//
// Any thread; one object per thread.
#pragma once

#include "platform/files/FdFile.h"
#include "platform/files/RegularFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace kavio::imaging {

class BytesFile {
public:
    explicit BytesFile(const QByteArray& pathBytes);
    BytesFile(const BytesFile&) = delete;
    BytesFile& operator=(const BytesFile&) = delete;

    // The open file, or the cleaned SVG; nullptr when it could not be
    // opened or the SVG was refused (Error says why).
    QIODevice* Device();
    QString Error() const { return error_; }
    // What the path led to when it was opened.
    PathKind Kind() const { return kind_; }
    // Whether Device() holds a cleaned SVG (for Qt's "svg" reader).
    bool IsSvg() const { return svg_; }

private:
    void TakeSvg(const QByteArray& pathBytes);

    FdFile file_;
    QBuffer cleaned_;
    PathKind kind_ = PathKind::Missing;
    bool svg_ = false;
    QString error_;
};

} // namespace kavio::imaging
