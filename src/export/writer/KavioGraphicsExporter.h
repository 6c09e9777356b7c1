// KavioGraphicsExporter: the one picture writer. An instance stands for one
// output format (held as its uniform type identifier) with a compression
// quality and an optional maximum size, and travels as a settings string:
// "EXPORTER_SETTINGS" followed by an 81-byte record. The settings string is
// bytes, not text (it holds zero bytes and bytes above 127): keep it as a
// QByteArray, or as the Latin-1 QString of SettingsDescriptionText(), which
// converts back byte for byte.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Picture.h"
#include "runtime/PictureLater.h"
#include "runtime/PictureSource.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace kavio {

class KavioGraphicsExporter {
public:
    // The settings record, 81 bytes without padding: the format as ASCII in
    // 64 zero-padded bytes, Quality and MaxSizePx as signed 64-bit integers,
    // IsLimitMaxSizePx as one byte.
    struct ExporterSettings {
        static constexpr int kSize = 81;
        QByteArray Format; // at most 64 bytes
        int64_t Quality = 0;
        int64_t MaxSizePx = 0;
        bool IsLimitMaxSizePx = false;
        // The 81 bytes, the two integers little- or big-endian.
        QByteArray StringValue(bool littleEndian) const;
        // Fills the record from up to 81 bytes; missing bytes read as zero.
        void SetStringValue(const QByteArray& bytes, bool littleEndian);
        // Reverses the bytes of the two integers.
        void EndianSwap();
    };

    static constexpr const char* kSettingsPrefix = "EXPORTER_SETTINGS";

    // From the empty value (TIFF, quality -1), a format name ("png", "PNGf",
    // "public.png", "JFIF", ...) or a settings string. Raises
    // UnsupportedFormatException "Format=[<value>]" for anything else, GIF
    // names included.
    explicit KavioGraphicsExporter(const QByteArray& value = QByteArray());
    explicit KavioGraphicsExporter(const QString& value);
    explicit KavioGraphicsExporter(const char* value);
    static std::shared_ptr<KavioGraphicsExporter> GetKavioGraphicsExporter(const QByteArray& value);

    // The format's type identifier; setting stores NormalizeFormatName(value)
    // (empty for a name that is not recognised; GIF is taken).
    QString Format() const { return mFormat; }
    void SetFormat(const QString& value);
    // The short name ("PNG"); setting does what setting Format does.
    QString OutputFileType() const;
    void SetOutputFileType(const QString& value);
    // Kept for old callers; without effect, each use logged as "Dep Function".
    QString OutputFileCreator() const;
    void SetOutputFileCreator(const QString& value);

    int64_t Quality = -1;   // 0-100; -1 the encoder's default
    // The quality the JPEG encoder takes for -1.
    static constexpr int64_t kEncoderDefaultQuality = 75;
    // The quality a write uses: Quality, or the encoder's default for -1.
    int64_t QualityWritten() const { return Quality >= 0 ? Quality : kEncoderDefaultQuality; }
    int64_t MaxSizePx = 0;  // used while IsLimitMaxSizePx
    bool IsLimitMaxSizePx = false;
    bool IsFormatChangableInSettingsDialog = false;
    bool IsSizeChangableInSettingsDialog = false;
    // A line the settings dialog shows: what the command that asks will do
    // with the files. Not part of the settings string.
    QString SettingsNote;

    // The settings string of Format, Quality, MaxSizePx and IsLimitMaxSizePx.
    QByteArray SettingsDescription() const;
    QString SettingsDescriptionText() const { return QString::fromLatin1(SettingsDescription()); }
    bool HasSettingsDialog() const { return true; }
    // Shows the settings dialog for the picture, modally or within the window
    // (which may be null): true when the user accepted the settings, false
    // when cancelled. The dialog is the one the settings requester shows;
    // while none is installed the settings are accepted as they are. Main
    // thread.
    bool RequestSettings(const Picture& picture, QWidget* window);
    // The same for a sample still being read: the dialog shows at once and
    // its sample when it comes (nil: the dialog's own picture).
    bool RequestSettingsWhileReading(const PictureLaterRef& sample, QWidget* window);
    // What shows the dialog: it may change the writer's settings and answers
    // whether they were accepted. Returns the previous one; an empty function
    // restores accepting. Any thread.
    using SettingsRequester =
        std::function<bool(KavioGraphicsExporter& writer, const PictureLaterRef& sample, QWidget* window)>;
    static SettingsRequester SetSettingsRequester(SettingsRequester requester);

    // Writes the picture into the file in this writer's format and quality,
    // scaled down first when the limit is on. The file is written through a
    // temporary file renamed over the target, so a failure leaves an existing
    // file as it was. False for no picture and for a failed write (logged
    // "failed to save picture : " + why under
    // "KavioGraphicsExporter.SavePicture"). A picture read from a file is
    // given that file as its source: the file written keeps the source's
    // EXIF, XMP, IPTC and colour profile where the format holds them, mended
    // for the pixels written (see platform/imaging/ImageMetadata.h).
    bool SavePicture(const QString& target, const Picture& picture, const PictureSource& source = {}) const;
    // The same at the item's path, by its bytes. A failure's text goes to
    // `why`, and the errno value of a failed system call (a full disk: ENOSPC)
    // to `errnoValue` (0 for a failure of no system call). `stillTarget`,
    // when given, is asked just before the new file takes the target's
    // name; false leaves the target as it is and fails the write
    // (imaging::WriteImageFile).
    bool SavePicture(const FolderItem& target, const Picture& picture, const PictureSource& source = {},
                     QString* why = nullptr, int* errnoValue = nullptr,
                     const std::function<bool()>& stillTarget = {}) const;
    // The bytes SavePicture would write for the picture (no source's
    // metadata), made in memory: what the settings dialog's preview and
    // estimate show. Empty on failure (logged as above, why in `why`).
    QByteArray EncodedPicture(const Picture& picture, QString* why = nullptr) const;
    // Writes the picture as a new file in the folder, as SavePicture does,
    // under the name `freeName` proposes, never replacing anything: should
    // another program take that name before the file is in place, freeName
    // is asked for the next one. The new file, or nil (logged as above).
    FolderItem SaveNewPicture(const FolderItem& folder, const std::function<QString()>& freeName,
                              const Picture& picture, const PictureSource& source = {}) const;

    // The extension for Format, without a period ("jpg", "tif"); empty when none.
    QString DefaultExtension() const;

    // BMP, JPEG, PNG, TIFF: as short names or as type identifiers.
    static QStringList SupportedFormats(bool shortNames);
    static QString NormalizeFormatName(const QString& name);
    static QString NormalizeFormatName2Type(const QString& typeIdentifier);
    // The save-format code: 150 PNG, 151 JPEG, 350 BMP, 402 GIF, 403 TIFF, -1 otherwise.
    static int FormatName2Id(const QString& typeIdentifier);

    // The picture as it is to be written (scaled down to the limit when on).
    Picture Resize(const Picture& picture) const;

private:
    bool ApplySettings(const QByteArray& text);
    // The picture as it is to be written, its Qt format, and `write` to put
    // it into a file; a failure is logged.
    bool Write(const Picture& picture,
               const std::function<bool(const QImage& image, const QByteArray& qtFormat, QString* error)>& write,
               QString* why = nullptr) const;

    QString mFormat = QStringLiteral("TIFF");
};

} // namespace kavio
