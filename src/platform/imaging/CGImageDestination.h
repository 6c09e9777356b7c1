// CGImageDestination: one picture written to a file URL in a format named by
// its uniform type identifier, through the program's one image writer
// (imaging/ImageEncoder.h): the file is replaced only once the whole picture
// was encoded, so a failed write leaves what was there.
//
// The writable types are those of the image-type table whose encoder is
// installed: "public.jpeg", "public.png", "public.tiff", "com.microsoft.bmp"
// and, with its plug-in, "public.jpeg-2000". A lossy type reads its quality
// from the property "kCGImageDestinationLossyCompressionQuality" (0 to 1).
//
// Threads: any thread; one destination is used by one thread at a time.
#pragma once

#include "platform/cocoa/Foundation.h"
#include "runtime/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <optional>

namespace kavio::OSLib {

// The property key of a lossy format's quality, a number from 0 to 1.
inline const QString kCGImageDestinationLossyCompressionQuality =
    QStringLiteral("kCGImageDestinationLossyCompressionQuality");

// The type identifiers that can be written, in the order offered to users.
QStringList CGImageDestinationCopyTypeIdentifiers();
// The short name users see for a writable type ("JPEG", "PNG"); empty for
// any other identifier.
QString CGImageDestinationTypeName(const QString& uti);
// Whether the type takes a quality (JPEG and JPEG 2000).
bool CGImageDestinationTypeIsLossy(const QString& uti);

class CGImageDestination {
public:
    // A destination for one picture of that type at a "file:" URL; nullopt
    // for another kind of URL or a type that cannot be written (an empty
    // identifier among them).
    static std::optional<CGImageDestination> CGImageDestinationCreateWithURL(const CocoaLibMod::NSURL& url,
                                                                             const QString& uti);

    // The picture to write with its properties (may be null). A second call
    // replaces the first: a destination holds one picture.
    void CGImageDestinationAddImage(const QImage& image, const DictionaryRef& properties);
    // Writes the file. False with `error` set when no picture was added, the
    // quality is not a number from 0 to 1, or the writer failed; the file at
    // the URL is then as it was.
    bool CGImageDestinationFinalize(QString* error = nullptr);

    const QString& TypeIdentifier() const { return uti_; }

private:
    CGImageDestination(QString path, QString uti) : path_(std::move(path)), uti_(std::move(uti)) {}

    QString path_;
    QString uti_;
    std::optional<QImage> image_;
    DictionaryRef properties_;
};

} // namespace kavio::OSLib
