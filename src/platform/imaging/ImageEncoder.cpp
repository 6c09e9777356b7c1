#include "platform/imaging/ImageEncoder.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/SafeSave.h"
#include "platform/imaging/ColorProfiles.h"
#include "platform/imaging/ImageMetadata.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/imaging/PngEncoder.h"
#include "runtime/files/FileFacts.h"
#include "runtime/files/NewFileBeside.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QColorSpace>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kavio::imaging {

namespace {

const QString kImageEncoderSender = QStringLiteral("imaging.WriteImageFile");

bool Fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

QString ErrnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

bool IsOpaque32(const QImage& image) {
    const QImage::Format f = image.format();
    if (f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_ARGB32) return false;
    // The width read once: the loop then is a plain AND over each row, which
    // the compiler vectorises (a call per pixel took a fifth of a save).
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb all = 0xff000000u;
        for (int x = 0; x < width; ++x) all &= line[x];
        if ((all & 0xff000000u) != 0xff000000u) return false;
    }
    return true;
}

// Whether the Qt format stores an alpha channel.
bool HoldsAlpha(const QByteArray& qtFormat) {
    const QByteArray f = qtFormat.toLower();
    return f == "png" || f == "tiff" || f == "tif" || f == "webp";
}

// The picture drawn over white, for a format that has no alpha channel (an
// encoder would otherwise drop the alpha of premultiplied pixels and leave
// the transparent parts black).
QImage OverWhite(const QImage& image) {
    QImage out(image.size(), QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.fill(Qt::white);
    {
        QPainter painter(&out);
        painter.drawImage(0, 0, image);
    }
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.setColorSpace(image.colorSpace());
    for (const QString& key : image.textKeys()) out.setText(key, image.text(key));
    return out;
}

// The picture as the encoder gets it, over the same bytes. An opaque picture
// goes as RGB32: no alpha channel is written and no pass takes the
// premultiplication off (a PNG of a photo is a quarter smaller and written
// in half the time). A picture without a colour space of its own takes
// `space` (its source's), which the encoders embed.
QImage EncoderView(const QImage& image, const QColorSpace& space, bool opaque) {
    // Qt's colour spaces are RGB ones: none goes with grey pixels.
    const bool grey = SpaceOfPixels(image) == ProfileSpace::Grey;
    const bool unspace = grey && image.colorSpace().isValid();
    const bool respace = !grey && space.isValid() && !image.colorSpace().isValid() && image.colorCount() == 0;
    if (!opaque && !respace && !unspace) return image;
    QImage view(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                opaque ? QImage::Format_RGB32 : image.format());
    view.setDotsPerMeterX(image.dotsPerMeterX());
    view.setDotsPerMeterY(image.dotsPerMeterY());
    view.setColorSpace(unspace ? QColorSpace() : respace ? space : image.colorSpace());
    return view;
}

// PNG of our own 32-bit pictures and JPEG of the opaque ones go through our
// writers, the rest through Qt's encoders.
bool Encode(const QImage& image, QIODevice* device, const QByteArray& qtFormat, int quality, QString* error,
            const QColorSpace& space = QColorSpace()) {
    const bool opaque = IsOpaque32(image);
    // Transparency is written where the format holds it, and drawn over
    // white where it does not.
    QImage flat;
    if (!opaque && image.hasAlphaChannel() && !HoldsAlpha(qtFormat)) {
        flat = OverWhite(image);
        if (flat.isNull()) return Fail(error, QStringLiteral("not enough memory to write the picture"));
    }
    const QImage& from = flat.isNull() ? image : flat;
    // `from` outlives the view, which reads its bytes.
    const QImage view = EncoderView(from, space, opaque || !flat.isNull());
    if (qtFormat.compare("png", Qt::CaseInsensitive) == 0 && PngEncoderTakes(view.format()))
        return EncodePng(view, device, quality, error);
    const bool jpeg = qtFormat.compare("jpeg", Qt::CaseInsensitive) == 0 || qtFormat.compare("jpg", Qt::CaseInsensitive) == 0;
    if (jpeg && JpegEncoderTakes(view.format())) return EncodeJpeg(view, device, quality, error);
    QImageWriter writer(device, qtFormat.toLower());
    writer.setQuality(quality);
    if (writer.write(view)) return true;
    return Fail(error, writer.errorString());
}

// The encoded file in memory. With a source, the bytes take on the source's
// metadata there; a failure to do that is logged and the picture written
// without it. A picture that lost its colour space (an edit made it anew) is
// encoded with its source's profile where that profile describes its pixels,
// and as sRGB (the values pictures hold) where the source's describes
// others (a CMYK file's, whose picture was converted into sRGB).
bool EncodeKeeping(const QImage& image, QByteArray* bytes, const QByteArray& qtFormat, int quality,
                   const PictureSource& source, QString* error) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (source.IsNull()) {
        if (!Encode(image, &buffer, qtFormat, quality, error)) return false;
        *bytes = std::move(buffer.buffer());
        return true;
    }
    // One read of the source serves the profile and the metadata.
    const SourceMetadata metadata(source);
    QColorSpace space;
    if (!image.colorSpace().isValid() && SpaceOfPixels(image) == ProfileSpace::Rgb) {
        if (const QByteArray profile = metadata.ProfileFor(image); !profile.isEmpty())
            space = QColorSpace::fromIccProfile(profile);
        else if (!metadata.Profile().isEmpty())
            space = QColorSpace::SRgb;
    }
    if (!Encode(image, &buffer, qtFormat, quality, error, space)) return false;
    buffer.close();
    *bytes = std::move(buffer.buffer());
    QString why;
    if (!metadata.CarryInto(image, bytes, &why)) {
        ErrMng::LogError(kImageEncoderSender, QStringLiteral("metadata not kept : ") + why);
    }
    return true;
}

// How often a new file's name may be found taken before the write gives up.
constexpr int kNameTries = 100;

// A failure of a system call: its text, and its errno value for the caller.
bool FailErrno(QString* error, int* errnoValue, int e) {
    if (errnoValue) *errnoValue = e;
    return Fail(error, ErrnoText(e));
}

// Encodes into the new file and puts it on disk. A failed system call
// leaves its errno value in `errnoValue`; a full disk may be simulated
// (SafeSave::ScopedWriteFault): the encoded bytes cut short, then ENOSPC.
bool FillNewFile(files::NewFile& file, const QImage& image, const QByteArray& qtFormat, int quality,
                 const PictureSource& source, QString* error, int* errnoValue) {
    QByteArray bytes;
    if (!EncodeKeeping(image, &bytes, qtFormat, quality, source, error)) return false;
    int e = SafeSave::WriteAll(file.Fd(), bytes);
    if (e == 0) e = file.Sync();
    if (e != 0) return FailErrno(error, errnoValue, e);
    return true;
}

} // namespace

FolderItem WriteNewImageFile(const QImage& image, const FolderItem& folder,
                             const std::function<QString()>& freeName, const QByteArray& qtFormat, int quality,
                             QString* error) {
    return WriteNewImageFile(image, folder, freeName, qtFormat, quality, PictureSource(), error);
}

FolderItem WriteNewImageFile(const QImage& image, const FolderItem& folder,
                             const std::function<QString()>& freeName, const QByteArray& qtFormat, int quality,
                             const PictureSource& source, QString* error) {
    if (quality != -1 && (quality < 0 || quality > 100)) {
        Fail(error, QStringLiteral("quality %1 is out of range (0 to 100, or -1 for the default)").arg(quality));
        return {};
    }
    if (image.isNull()) {
        Fail(error, QStringLiteral("there is no picture to write"));
        return {};
    }
    if (!CanEncode(qtFormat)) {
        Fail(error, QStringLiteral("no %1 encoder is installed").arg(QString::fromLatin1(qtFormat.toUpper())));
        return {};
    }
    if (folder.IsNull() || !freeName) {
        Fail(error, QStringLiteral("no target folder"));
        return {};
    }
    files::NewFile file;
    if (const int e = file.OpenIn(folder.PathBytes(), ".kavio-new-")) {
        Fail(error, ErrnoText(e));
        return {};
    }
    if (!FillNewFile(file, image, qtFormat, quality, source, error, nullptr)) return {};
    for (int tries = 0; tries < kNameTries; ++tries) {
        const QString name = freeName();
        if (name.isEmpty()) break;
        const FolderItem target = folder.Child(name);
        // A name that never replaces: one taken since it was proposed
        // (EEXIST) gets the next proposal.
        const int e = file.Place(target.NameBytes());
        if (e == 0) return target;
        if (e != EEXIST) {
            Fail(error, ErrnoText(e));
            return {};
        }
    }
    Fail(error, QStringLiteral("no free name for a new file in ") + folder.NativePath());
    return {};
}

bool CanEncode(const QByteArray& qtFormat) {
    return QImageWriter::supportedImageFormats().contains(qtFormat.toLower());
}

bool EncodeImage(const QImage& image, const QByteArray& qtFormat, int quality, QByteArray* bytes, QString* error) {
    if (quality != -1 && (quality < 0 || quality > 100)) {
        return Fail(error, QStringLiteral("quality %1 is out of range (0 to 100, or -1 for the default)").arg(quality));
    }
    if (image.isNull()) return Fail(error, QStringLiteral("there is no picture to write"));
    if (!CanEncode(qtFormat)) {
        return Fail(error, QStringLiteral("no %1 encoder is installed").arg(QString::fromLatin1(qtFormat.toUpper())));
    }
    return EncodeKeeping(image, bytes, qtFormat, quality, PictureSource(), error);
}

bool WriteImageFile(const QImage& image, const QString& path, const QByteArray& qtFormat, int quality,
                    QString* error) {
    return WriteImageFile(image, path, qtFormat, quality, PictureSource(), error);
}

bool WriteImageFile(const QImage& image, const QString& path, const QByteArray& qtFormat, int quality,
                    const PictureSource& source, QString* error) {
    return WriteImageFile(image, path.isEmpty() ? FolderItem() : FolderItem(path), qtFormat, quality, source, error);
}

bool WriteImageFile(const QImage& image, const FolderItem& target, const QByteArray& qtFormat, int quality,
                    const PictureSource& source, QString* error, int* errnoValue,
                    const std::function<bool()>& stillTarget) {
    if (errnoValue) *errnoValue = 0;
    if (quality != -1 && (quality < 0 || quality > 100)) {
        return Fail(error, QStringLiteral("quality %1 is out of range (0 to 100, or -1 for the default)").arg(quality));
    }
    if (image.isNull()) return Fail(error, QStringLiteral("there is no picture to write"));
    if (!CanEncode(qtFormat)) {
        return Fail(error, QStringLiteral("no %1 encoder is installed").arg(QString::fromLatin1(qtFormat.toUpper())));
    }
    if (target.IsNull()) return Fail(error, QStringLiteral("no target file"));
    // A link is written through: the file it leads to is replaced.
    QByteArray path = target.PathBytes();
    if (char* real = ::realpath(path.constData(), nullptr)) {
        path = real;
        std::free(real);
    }
    files::NewFile file;
    if (const int e = file.OpenBeside(path, ".kavio-new-")) return FailErrno(error, errnoValue, e);
    FileFacts::Keep(path, file.Fd(), FileFacts::What::ModeAndAttributes, kImageEncoderSender);
    if (!FillNewFile(file, image, qtFormat, quality, source, error, errnoValue)) return false;
    if (stillTarget && !stillTarget())
        return Fail(error, QStringLiteral("the file was changed by another program while it was written"));
    if (const int e = file.Replace()) return FailErrno(error, errnoValue, e);
    return true;
}

} // namespace kavio::imaging
