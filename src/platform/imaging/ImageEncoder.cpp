#include "platform/imaging/ImageEncoder.h"

#include <QtCore/QSaveFile>
#include <QtGui/QImageWriter>

namespace kavio::imaging {

namespace {
void SetError(QString* error, const QString& text) {
    if (error) *error = text;
}
} // namespace

bool CanEncode(const QByteArray& qtFormat) {
    return QImageWriter::supportedImageFormats().contains(qtFormat.toLower());
}

bool WriteImageFile(const QImage& image, const QString& path, const QByteArray& qtFormat, int quality,
                    QString* error) {
    if (quality != -1 && (quality < 0 || quality > 100)) {
        SetError(error, QStringLiteral("quality %1 is out of range (0 to 100, or -1 for the default)").arg(quality));
        return false;
    }
    if (image.isNull()) {
        SetError(error, QStringLiteral("there is no picture to write"));
        return false;
    }
    if (!CanEncode(qtFormat)) {
        SetError(error, QStringLiteral("no %1 encoder is installed").arg(QString::fromLatin1(qtFormat.toUpper())));
        return false;
    }
    if (path.isEmpty()) {
        SetError(error, QStringLiteral("no target file"));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(error, file.errorString());
        return false;
    }
    QImageWriter writer(&file, qtFormat.toLower());
    writer.setQuality(quality);
    if (!writer.write(image)) {
        SetError(error, writer.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        SetError(error, file.errorString());
        return false;
    }
    return true;
}

} // namespace kavio::imaging
