// The properties dictionary of an image file: the size and pixel layout from
// the image reader (read from the header, nothing decoded), the metadata from
// exiv2.
#include "platform/imaging/BytesFile.h"
#include "platform/imaging/ExifReader.h"
#include "platform/imaging/ImageFile.h"

#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <map>

namespace kavio::OSLib {

namespace {

// Builds a dictionary describing an image file from two independent sources, the image reader and
// the metadata snapshot. A path becomes a FolderItem, which must be a regular file that opens;
// PropertiesOf then merges what both sources report. Size, layout, orientation and resolution
// become top-level keys, and the metadata groups follow under names in braces. A value neither
// source can supply leaves its key out, so callers must test for presence.
struct PixelLayout {
    QString colorModel;
    int depth = 0;
    bool hasAlpha = false;
};

// An invalid format gives no layout, which leaves ColorModel, Depth and HasAlpha out together.
// Depth is bits per channel, not per pixel: Format_ARGB32 falls to the default case and gives RGB,
// 8, true.
std::optional<PixelLayout> LayoutOf(QImage::Format format) {
    switch (format) {
    case QImage::Format_Invalid: return std::nullopt;
    case QImage::Format_Mono: case QImage::Format_MonoLSB: return PixelLayout{QStringLiteral("Gray"), 1, false};
    case QImage::Format_Grayscale8: case QImage::Format_Alpha8: return PixelLayout{QStringLiteral("Gray"), 8, false};
    case QImage::Format_Grayscale16: return PixelLayout{QStringLiteral("Gray"), 16, false};
    case QImage::Format_RGBX64: return PixelLayout{QStringLiteral("RGB"), 16, false};
    case QImage::Format_RGBA64: case QImage::Format_RGBA64_Premultiplied:
        return PixelLayout{QStringLiteral("RGB"), 16, true};
    case QImage::Format_RGBX16FPx4: case QImage::Format_RGBX32FPx4: return PixelLayout{QStringLiteral("RGB"), 16, false};
    case QImage::Format_RGBA16FPx4: case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBA32FPx4: case QImage::Format_RGBA32FPx4_Premultiplied:
        return PixelLayout{QStringLiteral("RGB"), 16, true};
    default: {
        const bool alpha = QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
        return PixelLayout{QStringLiteral("RGB"), 8, alpha};
    }
    }
}

DictionaryRef GroupOf(const std::map<QString, Variant>& values) {
    DictionaryRef d = Dictionary::Create();
    for (const auto& [k, v] : values) d->SetValue(k, v);
    return d;
}

// The dictionary of the image the reader reads and of its metadata.
DictionaryRef PropertiesOf(QImageReader& reader, const imaging::ExifSnapshot& exif, bool nested) {
    // Must precede canRead(), which picks the format handler: the content decides, not a name or a
    // preset format.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const bool readable = reader.canRead();
    // Either source is enough. A file only the metadata reader can open still gets its size and
    // tags, but no layout keys.
    if (!readable && !exif.opened) return nullptr;

    QSize size = readable ? reader.size() : QSize();
    // Reached when the reader cannot read the file, and also when its handler reads the format but
    // reports no size.
    if (!size.isValid()) size = exif.pixelSize;

    std::map<QString, Variant> top;
    if (size.isValid()) {
        top[QStringLiteral("PixelWidth")] = int64_t(size.width());
        top[QStringLiteral("PixelHeight")] = int64_t(size.height());
    }
    if (readable) {
        if (const auto layout = LayoutOf(reader.imageFormat())) {
            top[QStringLiteral("ColorModel")] = layout->colorModel;
            top[QStringLiteral("Depth")] = int64_t(layout->depth);
            top[QStringLiteral("HasAlpha")] = layout->hasAlpha;
        }
    }
    if (exif.orientation) top[QStringLiteral("Orientation")] = *exif.orientation;

    // The resolution in dots per inch, from the resolution tags and their unit
    // (2 inches, the default; 3 centimetres).
    const auto xr = exif.tiff.find(QStringLiteral("XResolution"));
    const auto yr = exif.tiff.find(QStringLiteral("YResolution"));
    if (xr != exif.tiff.end() && yr != exif.tiff.end()) {
        const auto unitIt = exif.tiff.find(QStringLiteral("ResolutionUnit"));
        // Without a unit tag, inches are assumed. With any other unit, such as 1, the numbers are
        // no density and both DPI keys stay out.
        const int64_t unit = unitIt != exif.tiff.end() ? unitIt->second.IntegerValue() : 2;
        if (unit == 2 || unit == 3) {
            // Dots per centimetre times 2.54 gives dots per inch: 100 becomes 254.
            const double f = unit == 3 ? 2.54 : 1.0;
            top[QStringLiteral("DPIWidth")] = xr->second.DoubleValue() * f;
            top[QStringLiteral("DPIHeight")] = yr->second.DoubleValue() * f;
        }
    }

    DictionaryRef result = Dictionary::Create();
    for (const auto& [k, v] : top) result->SetValue(k, v);
    // An empty group gets no key. Without nesting, a fixed text stands in for the group, so its
    // presence still shows but the value is a string, not a dictionary.
    const auto addGroup = [&](const QString& name, const std::map<QString, Variant>& values) {
        if (values.empty()) return;
        if (nested) {
            result->SetValue(name, Variant(GroupOf(values)));
        } else {
            result->SetValue(name, QStringLiteral("(Dictionary)"));
        }
    };
    addGroup(QStringLiteral("{Exif}"), exif.exif);
    addGroup(QStringLiteral("{GPS}"), exif.gps);
    addGroup(QStringLiteral("{TIFF}"), exif.tiff);
    return result;
}

} // namespace

DictionaryRef GetImageSourceCopyProperties(const QString& path, bool nested) {
    if (path.isEmpty()) return nullptr;
    return GetImageSourceCopyProperties(FolderItem::FromNativeBytes(QFile::encodeName(path)), nested);
}

DictionaryRef GetImageSourceCopyProperties(const FolderItem& file, bool nested) {
    // Links are followed before the test, so a link to a regular file passes while a folder or
    // pipe gives null.
    if (file.IsNull() || !file.Stat(StatLinks::Follow).isRegular) return nullptr;
    imaging::BytesFile opened(file.PathBytes());
    if (!opened.Device()) return nullptr;
    // The reader does not own the device, so `opened` must be declared first in order to outlive
    // it.
    QImageReader reader(opened.Device());
    return PropertiesOf(reader, imaging::ReadExifAt(file.PathBytes()), nested);
}

} // namespace kavio::OSLib
