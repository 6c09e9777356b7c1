/*
 * Rewrites an SVG document so that what it refers to through href or style text is inside it or
 * gone. Clean reads the XML token by token and writes back what may stay, passing href values
 * through KeptReference and other attributes and style sheets through CleanStyle. An href holding
 * data goes on to CleanData, which calls Clean again when the bytes look like SVG, so depth
 * travels along the chain to end the recursion. A refused document comes back with empty bytes and
 * a fault.
 */
#include "platform/imaging/SvgReferences.h"

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <zlib.h>

namespace kavio::imaging {

namespace {

// How much of the start is looked at, and how deep data within data is
// cleaned.
constexpr qsizetype kHeadBytes = 1024;
// Depth 0 is the document itself, so SVG data is cleaned at depths 1, 2 and 3; SVG held by a
// document at depth 3 is dropped.
constexpr int kMaxDepth = 4;

bool Gzipped(const QByteArray& bytes) { return bytes.startsWith("\x1f\x8b"); }

// The content of gzip data, at most `limit` bytes. `whole`: false when the
// data is damaged, cut short or larger; else what the data gives up to the
// limit (for a look at the start).
bool Gunzip(const QByteArray& in, qsizetype limit, bool whole, QByteArray* out) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    char buffer[65536];
    bool ok = true;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        const int r = inflate(&z, Z_NO_FLUSH);
        out->append(buffer, qsizetype(sizeof buffer - z.avail_out));
        // The check follows the append, so out passes the limit by one buffer at most before it is
        // cut back; output of exactly limit bytes still counts as whole.
        if (out->size() > limit) {
            out->truncate(limit);
            ok = !whole;
            break;
        }
        if (r == Z_STREAM_END) break;
        // Input that runs out before the end of the stream gives Z_BUF_ERROR. The cut-off head of
        // an .svgz ends here, which is no failure when whole is false.
        if (r != Z_OK) {
            ok = !whole && r == Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&z);
    return ok;
}

bool StartsWithNoCase(const QString& text, const char* start) {
    return text.startsWith(QLatin1String(start), Qt::CaseInsensitive);
}

CleanedSvg Clean(const QByteArray& document, int depth);

// A data reference ("data:[type][;base64],data") written anew as base64 of
// its bytes, those that could be read as SVG cleaned first; empty when it
// cannot be read, or its SVG is refused.
QString CleanData(const QString& reference, int depth, int* removed) {
    const qsizetype comma = reference.indexOf(QLatin1Char(','));
    if (comma < 0) return {};
    QString header = reference.mid(5, comma - 5);
    const QString data = reference.mid(comma + 1);
    QByteArray bytes;
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
        header.chop(7);
        // One character outside the Base64 alphabet fails the whole reference rather than being
        // skipped.
        const auto decoded =
            QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return {};
        bytes = decoded.decoded;
    } else {
        bytes = QByteArray::fromPercentEncoding(data.toUtf8());
    }
    // The type is written only as a plain token: nothing in it reads as
    // more of the reference.
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9.+/-]*$"));
    QString type = header.section(QLatin1Char(';'), 0, 0);
    if (!token.match(type).hasMatch()) type.clear();
    // The bytes decide, not the stated type: SVG labelled image/png is still cleaned, then
    // relabelled.
    if (LooksLikeSvg(bytes.left(kHeadBytes))) {
        if (depth + 1 >= kMaxDepth) return {};
        const CleanedSvg inner = Clean(bytes, depth + 1);
        if (inner.bytes.isEmpty()) return {};
        *removed += inner.removed;
        bytes = inner.bytes;
        type = QStringLiteral("image/svg+xml");
    }
    return QStringLiteral("data:") + type + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

// The reference an href attribute of `element` holds, as it may stay; empty
// when it goes.
QString KeptReference(const QString& element, const QString& value, int depth, int* removed) {
    const QString reference = value.trimmed();
    // On an image even "#id" falls through; it is not data either, so the result is empty and the
    // caller drops the attribute.
    if (reference.startsWith(QLatin1Char('#')) && element.compare(QLatin1String("image"), Qt::CaseInsensitive) != 0)
        return reference;
    if (StartsWithNoCase(reference, "data:")) return CleanData(reference, depth, removed);
    return {};
}

// Style text (an attribute's value or a style sheet) with url(…) of anything
// but "#…" or "data:…" made none, and without @import rules.
QString CleanStyle(const QString& text, int* removed) {
    if (!text.contains(QLatin1String("url("), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("@import"), Qt::CaseInsensitive))
        return text;
    // Without a semicolon the match runs to the end of the text. Imports go before the url search,
    // so "@import url(a.css);" is counted once, not twice.
    static const QRegularExpression import(QStringLiteral("@import[^;]*;?"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression url(QString::fromLatin1(R"re(url\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*?))\s*\))re"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    *removed += int(out.count(import));
    out.remove(import);
    QString result;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& m : url.globalMatch(out)) {
        // Only one of the three alternatives (double-quoted, single-quoted, bare) takes part in a
        // match, so joining the captures yields the target. In "fill:url(#a);mask:url(b.svg#m)"
        // the first stays, the second becomes none and removed rises by one.
        const QString target = (m.captured(1) + m.captured(2) + m.captured(3)).trimmed();
        result += out.mid(at, m.capturedStart() - at);
        if (target.startsWith(QLatin1Char('#')) || StartsWithNoCase(target, "data:")) {
            result += m.captured();
        } else {
            result += QLatin1String("none");
            ++*removed;
        }
        at = m.capturedEnd();
    }
    return result + out.mid(at);
}

bool IsHref(const QString& qualifiedName) {
    const QString local = qualifiedName.section(QLatin1Char(':'), -1);
    return local.compare(QLatin1String("href"), Qt::CaseInsensitive) == 0;
}

CleanedSvg Clean(const QByteArray& document, int depth) {
    CleanedSvg out;
    QByteArray plain = document;
    if (Gzipped(document)) {
        plain.clear();
        if (!Gunzip(document, kMaxSvgBytes, true, &plain)) {
            out.fault = QStringLiteral("damaged compressed data, or more than %1 MiB").arg(kMaxSvgBytes >> 20);
            return out;
        }
    }
    if (plain.size() > kMaxSvgBytes) {
        out.fault = QStringLiteral("more than %1 MiB").arg(kMaxSvgBytes >> 20);
        return out;
    }
    QXmlStreamReader in(plain);
    QByteArray written;
    QXmlStreamWriter xml(&written);
    // The declaration is written here because the source's own StartDocument token reaches the
    // default case below and is not copied.
    xml.writeStartDocument();
    QList<QString> open; // the local names of the elements open, innermost last
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString element = in.name().toString();
            open.append(element);
            xml.writeStartElement(in.qualifiedName().toString());
            // The writer gets qualified names as plain text and knows nothing of their namespaces,
            // and the reader keeps declarations apart from the attributes. Without this loop a
            // prefix such as xlink would be undeclared in the output.
            for (const QXmlStreamNamespaceDeclaration& d : in.namespaceDeclarations()) {
                const QString prefix = d.prefix().toString();
                xml.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                                   d.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute& a : in.attributes()) {
                const QString name = a.qualifiedName().toString();
                QString value = a.value().toString();
                if (IsHref(name)) {
                    value = KeptReference(element, value, depth, &out.removed);
                    if (value.isEmpty()) {
                        ++out.removed;
                        continue;
                    }
                } else {
                    value = CleanStyle(value, &out.removed);
                }
                xml.writeAttribute(name, value);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty()) open.removeLast();
            xml.writeEndElement();
            break;
        case QXmlStreamReader::Characters: {
            // Characters tokens do not name their element, so the innermost open one tells whether
            // this is a style sheet.
            const bool style = !open.isEmpty() && open.last().compare(QLatin1String("style"), Qt::CaseInsensitive) == 0;
            const QString text = style ? CleanStyle(in.text().toString(), &out.removed) : in.text().toString();
            // Taking out an import can bring the end mark of a CDATA section together, as in
            // "]]@import x;>". Such text is written as escaped characters instead.
            if (in.isCDATA() && !text.contains(QLatin1String("]]>"))) {
                xml.writeCDATA(text);
            } else {
                xml.writeCharacters(text);
            }
            break;
        }
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            ++out.removed;
            break;
        default: break; // the document type, comments, the start and end of the document
        }
    }
    // An error also ends the loop, with the part before it already in written. That part is
    // discarded and the count reset, so the caller gets only the fault.
    if (in.hasError()) {
        out.fault = QStringLiteral("line %1: %2").arg(in.lineNumber()).arg(in.errorString());
        out.removed = 0;
        return out;
    }
    xml.writeEndDocument();
    out.bytes = written;
    return out;
}

} // namespace

// The marks are searched for in the whole head, so a byte order mark or blanks before the markup
// do not hide them. Gunzip's result is ignored: whatever a cut or damaged head yields is still
// looked at.
bool LooksLikeSvg(const QByteArray& head) {
    QByteArray start = head.left(kHeadBytes);
    if (Gzipped(start)) {
        QByteArray inflated;
        Gunzip(start, kHeadBytes, false, &inflated);
        start = inflated;
    }
    const QByteArray lower = start.toLower();
    for (const char* mark : {"<?xml", "<svg", "<!--", "<!doctype svg"})
        if (lower.contains(mark)) return true;
    return false;
}

bool NamedSvg(const QByteArray& name) {
    const QByteArray lower = name.toLower();
    return lower.endsWith(".svg") || lower.endsWith(".svgz");
}

CleanedSvg WithoutOutsideReferences(const QByteArray& document) { return Clean(document, 0); }

} // namespace kavio::imaging
