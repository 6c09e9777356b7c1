/*
 * Encodes pictures to an existing target, a newly named file or memory, according to a format, a
 * quality and an optional size limit. The three ways out share Write, which resizes, chooses
 * format and pixels, checks the quality and then calls the output function it was given. The
 * format is held as an identifier from one table, through which names, extensions and codes are
 * mapped. Settings can be packed into a prefixed binary record and restored from it, and a
 * process-wide callback lets the user edit them.
 */
#include "export/writer/KavioGraphicsExporter.h"

#include "core/errors/ErrMng.h"
#include "platform/imaging/ImageEncoder.h"
#include "platform/imaging/PictureFactory.h"

#include <QtCore/QtEndian>
#include <QtGui/QPainter>
#include <cmath>
#include <mutex>

namespace kavio {

namespace {

// The uti is the key under which the other columns are found; qtFormat is the name handed to the
// image encoder.
struct FormatRow {
    const char* uti;
    const char* shortName;
    const char* macName; // the Mac type code accepted as a name
    const char* extension;
    int saveCode;
    const char* qtFormat;
};

// BMP, JPEG, PNG and TIFF are the supported formats, in this order; GIF is
// known to every mapping but is no supported format.
constexpr FormatRow kFormats[] = {
    {"com.microsoft.bmp", "BMP", "BMPf", "bmp", 350, "bmp"},
    {"public.jpeg", "JPEG", "JFIF", "jpg", 151, "jpeg"},
    {"public.png", "PNG", "PNGf", "png", 150, "png"},
    {"public.tiff", "TIFF", "TIFF", "tif", 403, "tiff"},
    {"com.compuserve.gif", "GIF", "GIFF", "gif", 402, "gif"},
};
// The supported formats are simply the first rows of kFormats, so a new one must be placed before
// GIF and this count raised with it.
constexpr int kSupportedCount = 4;

// The result points into the constant table and stays valid; an empty or unknown identifier gives
// nullptr, which each caller turns into its own fallback.
const FormatRow* RowForUti(const QString& uti) {
    for (const FormatRow& r : kFormats) {
        if (uti.compare(QLatin1String(r.uti), Qt::CaseInsensitive) == 0) return &r;
    }
    return nullptr;
}

std::mutex g_requesterMutex;
KavioGraphicsExporter::SettingsRequester g_requester;

bool Same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

} // namespace

// ---- the settings record ----

QByteArray KavioGraphicsExporter::ExporterSettings::StringValue(bool littleEndian) const {
    // The record has fixed offsets: format name from 0 to 63, Quality at 64, MaxSizePx at 72 and
    // the limit flag at 80. Starting from zeros ends a short name and leaves unused bytes defined.
    QByteArray out(kSize, '\0');
    // The cut at 64 bytes keeps a long name from running into the Quality field. A name of exactly
    // 64 bytes has no terminating zero, which SetStringValue allows for.
    const QByteArray f = Format.left(64);
    std::copy(f.begin(), f.end(), out.begin());
    char* p = out.data();
    if (littleEndian) {
        qToLittleEndian(Quality, p + 64);
        qToLittleEndian(MaxSizePx, p + 72);
    } else {
        qToBigEndian(Quality, p + 64);
        qToBigEndian(MaxSizePx, p + 72);
    }
    p[80] = IsLimitMaxSizePx ? 1 : 0;
    return out;
}

void KavioGraphicsExporter::ExporterSettings::SetStringValue(const QByteArray& bytes, bool littleEndian) {
    // Longer input is cut and shorter input is padded with zeros, so the fixed offsets below can
    // be read whatever the length. Ten bytes holding "public.png" give that format, quality 0,
    // maximum size 0 and no limit.
    QByteArray rec = bytes.left(kSize);
    rec.append(QByteArray(kSize - rec.size(), '\0'));
    const QByteArray formatField = rec.left(64);
    const int zero = int(formatField.indexOf('\0'));
    Format = zero < 0 ? formatField : formatField.left(zero);
    const char* p = rec.constData();
    Quality = littleEndian ? qFromLittleEndian<int64_t>(p + 64) : qFromBigEndian<int64_t>(p + 64);
    MaxSizePx = littleEndian ? qFromLittleEndian<int64_t>(p + 72) : qFromBigEndian<int64_t>(p + 72);
    IsLimitMaxSizePx = p[80] != 0;
}

// Only the two integers depend on byte order; the name and the flag are single bytes. A second
// call restores the original values.
void KavioGraphicsExporter::ExporterSettings::EndianSwap() {
    Quality = int64_t(qbswap(uint64_t(Quality)));
    MaxSizePx = int64_t(qbswap(uint64_t(MaxSizePx)));
}

// ---- construction ----

KavioGraphicsExporter::KavioGraphicsExporter(const QByteArray& value) {
    IsFormatChangableInSettingsDialog = false;
    IsSizeChangableInSettingsDialog = false;
    // An empty value is no error: it selects TIFF at the encoder's default quality.
    if (value.isEmpty()) {
        mFormat = QStringLiteral("public.tiff");
        Quality = -1;
        return;
    }
    bool accepted = false;
    // The value is tried as a format name first and as a settings string only if no name matches.
    // "jfif" becomes "public.jpeg" and is accepted, while "GIF" is recognized but not among the
    // supported formats, so it ends in the exception.
    const QString n = NormalizeFormatName(QString::fromLatin1(value));
    if (!n.isEmpty()) {
        accepted = SupportedFormats(false).contains(n);
        if (accepted) mFormat = n;
    } else {
        accepted = ApplySettings(value);
    }
    if (!accepted) {
        throw UnsupportedFormatException(QStringLiteral("Format=[") + QString::fromLatin1(value) + QStringLiteral("]"));
    }
}

KavioGraphicsExporter::KavioGraphicsExporter(const QString& value) : KavioGraphicsExporter(value.toLatin1()) {}
// A C string ends at its first zero byte, so this overload suits format names; a settings string
// contains zeros and must be passed as a QByteArray.
KavioGraphicsExporter::KavioGraphicsExporter(const char* value) : KavioGraphicsExporter(QByteArray(value)) {}

std::shared_ptr<KavioGraphicsExporter> KavioGraphicsExporter::GetKavioGraphicsExporter(const QByteArray& value) {
    return std::make_shared<KavioGraphicsExporter>(value);
}

// ---- properties ----

void KavioGraphicsExporter::SetFormat(const QString& value) { mFormat = NormalizeFormatName(value); }

// Gives the short name, such as "JPEG", and an empty string when the format is empty, as it is
// after an unknown name was set.
QString KavioGraphicsExporter::OutputFileType() const { return NormalizeFormatName2Type(mFormat); }
void KavioGraphicsExporter::SetOutputFileType(const QString& value) { SetFormat(value); }

// Access to the creator only leaves a log entry: reading gives an empty string, and setting
// discards the value.
QString KavioGraphicsExporter::OutputFileCreator() const {
    ErrMng::LogError(QStringLiteral("KavioGraphicsExporter.OutputFileCreator.Get"), QStringLiteral("Dep Function"));
    return {};
}

void KavioGraphicsExporter::SetOutputFileCreator(const QString&) {
    ErrMng::LogError(QStringLiteral("KavioGraphicsExporter.OutputFileCreator.Set"), QStringLiteral("Dep Function"));
}

// The extension comes without a period, "jpg" for JPEG, and is empty while no format is set.
QString KavioGraphicsExporter::DefaultExtension() const {
    const FormatRow* r = RowForUti(mFormat);
    return r ? QString::fromLatin1(r->extension) : QString();
}

QStringList KavioGraphicsExporter::SupportedFormats(bool shortNames) {
    QStringList out;
    for (int i = 0; i < kSupportedCount; ++i) {
        out << QString::fromLatin1(shortNames ? kFormats[i].shortName : kFormats[i].uti);
    }
    return out;
}

// Three full passes give identifiers precedence over short names, and short names over Mac codes,
// whatever the row order. Letter case is ignored; the result is the table's own spelling, or empty
// when nothing matches, so it can be compared directly with the entries of SupportedFormats.
QString KavioGraphicsExporter::NormalizeFormatName(const QString& name) {
    for (const FormatRow& r : kFormats) {
        if (Same(name, r.uti)) return QString::fromLatin1(r.uti);
    }
    for (const FormatRow& r : kFormats) {
        if (Same(name, r.shortName)) return QString::fromLatin1(r.uti);
    }
    for (const FormatRow& r : kFormats) {
        if (Same(name, r.macName)) return QString::fromLatin1(r.uti);
    }
    return {};
}

QString KavioGraphicsExporter::NormalizeFormatName2Type(const QString& typeIdentifier) {
    const FormatRow* r = RowForUti(typeIdentifier);
    return r ? QString::fromLatin1(r->shortName) : QString();
}

int KavioGraphicsExporter::FormatName2Id(const QString& typeIdentifier) {
    const FormatRow* r = RowForUti(typeIdentifier);
    return r ? r->saveCode : -1;
}

// ---- the settings dialog ----

KavioGraphicsExporter::SettingsRequester KavioGraphicsExporter::SetSettingsRequester(SettingsRequester requester) {
    // The previous requester is returned so that a caller can put it back afterwards.
    std::lock_guard lock(g_requesterMutex);
    SettingsRequester old = std::move(g_requester);
    g_requester = std::move(requester);
    return old;
}

bool KavioGraphicsExporter::RequestSettings(const Picture& picture, QWidget* window) {
    return RequestSettingsWhileReading(PictureLater::Now(picture), window);
}

bool KavioGraphicsExporter::RequestSettingsWhileReading(const PictureLaterRef& sample, QWidget* window) {
    // The callback is copied under the lock and run outside it. A dialog can stay open for long,
    // and holding the mutex meanwhile would block SetSettingsRequester, or deadlock if the
    // callback itself called it.
    SettingsRequester requester;
    {
        std::lock_guard lock(g_requesterMutex);
        requester = g_requester;
    }
    // With no requester installed the answer is true, as if the user had confirmed the settings
    // unchanged. A null sample is replaced by one that holds no picture, so the requester always
    // receives an object.
    return requester ? requester(*this, sample ? sample : PictureLater::Now(nullptr), window) : true;
}

// ---- the settings string ----

QByteArray KavioGraphicsExporter::SettingsDescription() const {
    ExporterSettings rec;
    rec.Format = mFormat.toLatin1();
    rec.Quality = Quality;
    rec.MaxSizePx = MaxSizePx;
    rec.IsLimitMaxSizePx = IsLimitMaxSizePx;
    // The numbers are written little-endian on every host, and ApplySettings reads them the same
    // way, so the string can move between machines.
    return QByteArray(kSettingsPrefix) + rec.StringValue(true);
}

bool KavioGraphicsExporter::ApplySettings(const QByteArray& text) {
    const int prefixLength = int(qstrlen(kSettingsPrefix));
    // Text without the prefix, compared without regard to case, is refused before any member
    // changes.
    if (text.size() < prefixLength || qstrnicmp(text.constData(), kSettingsPrefix, prefixLength) != 0) return false;
    ExporterSettings rec;
    rec.SetStringValue(text.mid(prefixLength), true);
    // The name in the record is normalized like any other. An unknown one leaves the format empty,
    // which Write encodes as PNG; the result true says only that the prefix matched.
    SetFormat(QString::fromLatin1(rec.Format));
    Quality = rec.Quality;
    MaxSizePx = rec.MaxSizePx;
    IsLimitMaxSizePx = rec.IsLimitMaxSizePx;
    return true;
}

// ---- writing ----

namespace {

// The pixels written in the Qt format: those of 16 bits a channel as they
// are where the format holds them (PNG, TIFF), grey ones still grey at 8
// bits in a JPEG; else the picture's own. A picture scaled down has none.
QImage PixelsFor(const PictureObject& picture, const QByteArray& qtFormat) {
    const QImage deep = picture.DeepImageWithResolution();
    if (!deep.isNull()) {
        // BMP, and colour pictures of 16 bits a channel going to JPEG, fall through to the
        // picture's ordinary image below.
        if (qtFormat == "png" || qtFormat == "tiff") return deep;
        if (qtFormat == "jpeg" && deep.format() == QImage::Format_Grayscale16)
            return deep.convertToFormat(QImage::Format_Grayscale8);
    }
    return picture.ImageWithResolution();
}

} // namespace

Picture KavioGraphicsExporter::Resize(const Picture& picture) const {
    if (!picture) return nullptr;
    // Without an active limit the caller's own picture is returned, not a copy, so the result must
    // be treated as read-only.
    if (!IsLimitMaxSizePx || MaxSizePx <= 0) return picture;
    const int64_t w = picture->Width(), h = picture->Height();
    if (w <= MaxSizePx && h < MaxSizePx) return picture;
    // The smaller ratio makes both sides fit. With a limit of 1000, 4000 x 3000 gives min(0.25,
    // 0.333) = 0.25 and so 1000 x 750; 4000 x 2 would give a height of 0.5, truncated to 0, and is
    // kept at 1.
    const double s = std::min(double(MaxSizePx) / double(w), double(MaxSizePx) / double(h));
    // A side that would shrink below one pixel keeps one.
    const int64_t nw = std::max<int64_t>(1, int64_t(std::trunc(double(w) * s)));
    const int64_t nh = std::max<int64_t>(1, int64_t(std::trunc(double(h) * s)));
    Picture out;
    // A picture that cannot be made becomes nullptr, on which Write stops before calling its
    // output function.
    try {
        out = imaging::NewPictureLike(picture, nw, nh);
    } catch (const ErrMng::KavioException&) {
        return nullptr;
    }
    // Both sides are already in proportion, so the aspect ratio is ignored here; the scaled image
    // then fills the new picture exactly.
    const QImage scaled = picture->Image().scaled(int(nw), int(nh), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&out->Image());
    painter.drawImage(0, 0, scaled);
    return out;
}

bool KavioGraphicsExporter::Write(const Picture& picture, const std::function<bool(const QImage& image,
                                                                                const QByteArray& qtFormat,
                                                                                QString* error)>& write,
                                  QString* why) const {
    if (!picture) return false;
    // Everything after this uses the resized picture; the caller's picture is not altered.
    const Picture p = Resize(picture);
    if (!p) return false;
    const FormatRow* row = RowForUti(mFormat);
    // The platform's default format (-1) is PNG.
    const QByteArray qtFormat = row ? QByteArray(row->qtFormat) : QByteArrayLiteral("png");
    QString error;
    bool ok = false;
    // The range is checked on the full value, before the output functions narrow it to int. A
    // quality of 101 is reported and nothing is encoded, while -1 passes through as the default.
    if (Quality != -1 && (Quality < 0 || Quality > 100)) {
        error = QStringLiteral("quality %1 is out of range (0 to 100, or -1 for the default)").arg(Quality);
    } else {
        ok = write(PixelsFor(*p, qtFormat), qtFormat, &error);
    }
    // Only a refused quality or a failed output function is logged and explained in why. A missing
    // picture, or one that could not be resized, has already returned false with why untouched.
    if (!ok) {
        ErrMng::LogError(QStringLiteral("KavioGraphicsExporter.SavePicture"),
                         QStringLiteral("failed to save picture : ") + error);
        if (why) *why = error;
    }
    return ok;
}

bool KavioGraphicsExporter::SavePicture(const QString& target, const Picture& picture,
                                        const PictureSource& source) const {
    // An empty path is passed on as a null FolderItem instead of being turned into an item.
    return SavePicture(target.isEmpty() ? FolderItem() : FolderItem(target), picture, source);
}

bool KavioGraphicsExporter::SavePicture(const FolderItem& target, const Picture& picture,
                                        const PictureSource& source, QString* why, int* errnoValue,
                                        const std::function<bool()>& stillTarget) const {
    // Cleared first, so that a failure before the file is touched, such as a bad quality, does not
    // leave an old error number behind.
    if (errnoValue) *errnoValue = 0;
    return Write(
        picture,
        [&](const QImage& image, const QByteArray& qtFormat, QString* error) {
            // The captures by reference are sound because Write calls the function before it
            // returns and does not keep it.
            return imaging::WriteImageFile(image, target, qtFormat, int(Quality), source, error, errnoValue,
                                           stillTarget);
        },
        why);
}

QByteArray KavioGraphicsExporter::EncodedPicture(const Picture& picture, QString* why) const {
    QByteArray bytes;
    const bool ok = Write(
        picture,
        [&](const QImage& image, const QByteArray& qtFormat, QString* error) {
            return imaging::EncodeImage(image, qtFormat, int(Quality), &bytes, error);
        },
        why);
    // Bytes are handed out only on success, so whatever a failed encode left in the buffer is
    // dropped and an empty result means failure.
    return ok ? bytes : QByteArray();
}

FolderItem KavioGraphicsExporter::SaveNewPicture(const FolderItem& folder, const std::function<QString()>& freeName,
                                                 const Picture& picture, const PictureSource& source) const {
    FolderItem made;
    // The result of Write is not needed: the item stays null unless a file was written, so it
    // carries the outcome itself. No why is passed, and the reason for a failed write goes only to
    // the log.
    Write(picture, [&](const QImage& image, const QByteArray& qtFormat, QString* error) {
        made = imaging::WriteNewImageFile(image, folder, freeName, qtFormat, int(Quality), source, error);
        return !made.IsNull();
    });
    return made;
}

} // namespace kavio
