/*
 * Checks a destination and its options, then hands the picture to the shared image writer. One
 * static table ties each type identifier to its display name, Qt format and lossiness, and each
 * lookup also asks whether an encoder is present. Create, then add an image, then finalize:
 * nothing is written before the last step.
 */
#include "platform/imaging/CGImageDestination.h"

#include "platform/imaging/ImageEncoder.h"

#include <QtCore/QFile>
#include <cmath>

namespace kavio::OSLib {

namespace {

struct DestinationType {
    const char* uti;
    const char* name;
    const char* qtFormat;
    bool lossy;
};

// The order here is the order in which the identifiers are listed to callers.
constexpr DestinationType kDestinationTypes[] = {
    {"public.jpeg", "JPEG", "jpeg", true},
    {"public.png", "PNG", "png", false},
    {"public.tiff", "TIFF", "tiff", false},
    {"com.microsoft.bmp", "BMP", "bmp", false},
    {"public.jpeg-2000", "JPEG 2000", "jp2", true},
};

const DestinationType* WritableDestinationType(const QString& uti) {
    for (const DestinationType& t : kDestinationTypes) {
        // A listed type without an encoder gives null just as an unknown one does. The pointer
        // leads into the static table, so it stays valid.
        if (uti == QLatin1String(t.uti)) return imaging::CanEncode(t.qtFormat) ? &t : nullptr;
    }
    return nullptr;
}

} // namespace

QStringList CGImageDestinationCopyTypeIdentifiers() {
    QStringList out;
    for (const DestinationType& t : kDestinationTypes) {
        if (imaging::CanEncode(t.qtFormat)) out << QString::fromLatin1(t.uti);
    }
    return out;
}

QString CGImageDestinationTypeName(const QString& uti) {
    const DestinationType* t = WritableDestinationType(uti);
    return t ? QString::fromLatin1(t->name) : QString();
}

bool CGImageDestinationTypeIsLossy(const QString& uti) {
    const DestinationType* t = WritableDestinationType(uti);
    return t && t->lossy;
}

std::optional<CGImageDestination> CGImageDestination::CGImageDestinationCreateWithURL(
    const CocoaLibMod::NSURL& url, const QString& uti) {
    if (!url.isFileURL() || !WritableDestinationType(uti)) return std::nullopt;
    const QByteArray path = url.FileSystemPathBytes();
    // A path ending in a slash names a directory, not a file to write.
    if (path.isEmpty() || path.endsWith('/')) return std::nullopt;
    return CGImageDestination(QFile::decodeName(path), uti);
}

void CGImageDestination::CGImageDestinationAddImage(const QImage& image, const DictionaryRef& properties) {
    image_ = image;
    properties_ = properties;
}

bool CGImageDestination::CGImageDestinationFinalize(QString* error) {
    if (!image_ || image_->isNull()) {
        if (error) *error = QStringLiteral("no image was added");
        return false;
    }
    // Only the identifier is stored, so its table entry and encoder are looked up again here.
    const DestinationType* t = WritableDestinationType(uti_);
    if (!t) {
        if (error) *error = QStringLiteral("no writer for ") + uti_;
        return false;
    }
    // Stays -1, outside the 0 to 100 scale, for a lossless type or when no quality was given.
    int quality = -1;
    if (t->lossy && properties_ && properties_->HasKey(kCGImageDestinationLossyCompressionQuality)) {
        const Variant q = properties_->Value(kCGImageDestinationLossyCompressionQuality);
        const double value = q.DoubleValue();
        // The isfinite test is needed for NaN, which would pass both range comparisons.
        if (!q.IsNumeric() || !std::isfinite(value) || value < 0 || value > 1) {
            if (error) *error = QStringLiteral("quality out of range: ") + q.StringValue();
            return false;
        }
        // Rounds rather than truncates: 0.29 * 100 falls just below 29 in binary and would
        // otherwise become 28.
        quality = int(std::lround(value * 100));
    }
    return imaging::WriteImageFile(*image_, path_, t->qtFormat, quality, error);
}

} // namespace kavio::OSLib
