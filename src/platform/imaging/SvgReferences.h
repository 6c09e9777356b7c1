// SvgReferences: SVG documents made fit for Qt's SVG reader, which follows
// references to other files: an <image> loads the picture its href names (a
// path, a name beside the document, even "#name", taken for a file name),
// and an xml-stylesheet instruction reads the style sheet it names. A picture
// file must never make the program read another one (another user's picture,
// or any the author guessed the path of, which thumbnails, previews, the
// viewer and every writer would then carry on), so an SVG reaches Qt only as
// its cleaned bytes, from memory: every reference that is not "data:" or
// "#…" is taken out first.
//
// Cleaning rewrites the document through Qt's XML stream reader and writer:
// - processing instructions (xml-stylesheet), the document type (its
//   entities and default attributes are written out where they apply, and
//   cleaned as the rest) and comments are left out;
// - an attribute named href, in any namespace (xlink:href, href), stays only
//   when it names a part of this document ("#id"; not on <image>, where Qt
//   takes it for a file name) or holds its data ("data:…"). Data that could
//   be read as SVG is cleaned in turn (four levels deep at most); every data
//   reference kept is written anew as base64 of what was checked, so that
//   Qt decodes exactly that;
// - url(…) in attributes and style sheets stays only for "#…" and "data:…"
//   (else it becomes none), and @import rules are left out.
// A document that is not well-formed XML is refused: Qt's reader would have
// acted on the elements before the fault.
//
// No state; any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace kavio::imaging {

// Whether Qt's readers could take content starting with these bytes for
// SVG: what the SVG reader looks for ("<?xml", "<svg", "<!--", "<!DOCTYPE
// svg") in the first KiB, plain or gzip-compressed (an .svgz).
bool LooksLikeSvg(const QByteArray& head);

// Whether the name's extension is that of SVG (".svg", ".svgz", any case).
bool NamedSvg(const QByteArray& name);

struct CleanedSvg {
    QByteArray bytes;  // the cleaned document (UTF-8 XML); empty when refused
    QString fault;     // why it was refused
    int removed = 0;   // references taken out
};

// The largest document (also once decompressed) that is cleaned and read.
inline constexpr qsizetype kMaxSvgBytes = 64 * 1024 * 1024;

// The document (plain or gzip-compressed) without outside references.
CleanedSvg WithoutOutsideReferences(const QByteArray& document);

} // namespace kavio::imaging
