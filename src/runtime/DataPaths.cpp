/*
 * Finds the shipped data folder anew on each call, taking the first of three places that applies.
 */
#include "runtime/DataPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#ifndef KAVIO_DATA_SOURCE_DIR
#define KAVIO_DATA_SOURCE_DIR ""
#endif

namespace kavio::DataPaths {

QString SharedDataDir() {
    // A set variable wins without a test that the folder exists.
    const QByteArray env = qgetenv("KAVIO_DATA_DIR");
    if (!env.isEmpty()) return QFile::decodeName(env);
    // applicationDirPath needs the application object; before that exists, the installed folder is
    // skipped.
    if (QCoreApplication::instance()) {
        const QString installed =
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/kavio"));
        if (QFileInfo(installed).isDir()) return QDir::cleanPath(installed);
    }
    return QString::fromUtf8(KAVIO_DATA_SOURCE_DIR);
}

QString SharedDataPath(const QString& relative) { return QDir(SharedDataDir()).filePath(relative); }

} // namespace kavio::DataPaths
