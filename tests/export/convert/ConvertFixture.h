// A temporary folder of small picture files for the batch conversion tests,
// with helpers to read the results back.
#pragma once

#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <gtest/gtest.h>

namespace kavio::convert_test {

class ConvertFolder {
public:
    QString Path(const QString& rel) const { return dir_.filePath(rel); }
    // A picture of the size in the format its extension names (PNG for
    // names Qt does not know).
    QString Picture(const QString& rel, int w = 32, int h = 24) const {
        const QString path = Path(rel);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
        const QByteArray format = QImageReader::supportedImageFormats().contains(suffix) && suffix != "gif"
                                      ? suffix
                                      : QByteArray("png");
        EXPECT_TRUE(image.save(path, format.constData())) << rel.toStdString();
        return path;
    }
    QString Folder(const QString& rel) const {
        QDir().mkpath(Path(rel));
        return Path(rel);
    }
    // The files of the folder, invisible ones included, in name order.
    QStringList Names(const QString& rel = QString()) const {
        return QDir(rel.isEmpty() ? dir_.path() : Path(rel))
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    static QByteArray FormatOf(const QString& path) {
        QImageReader reader(path);
        return reader.canRead() ? reader.format() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

} // namespace kavio::convert_test
