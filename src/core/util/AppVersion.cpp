/*
 * Puts the version texts together from the header's numbers; ShortVersion feeds both longer ones.
 */
#include "core/util/AppVersion.h"

#include <QtCore/QSysInfo>

namespace kavio::AppVersion {

QString ShortVersion() {
    return QStringLiteral("%1.%2.%3").arg(kMajor).arg(kMinor).arg(kBug);
}

QString LongVersion() {
    return QStringLiteral("Kavio %1, 2020, the Kavio developers").arg(ShortVersion());
}

QString PackageInfo() {
    const QString arch = QSysInfo::buildCpuArchitecture();
    // Only x86_64 is renamed; arm64, say, stays as it is.
    const QString cpu = arch == QLatin1String("x86_64") ? QStringLiteral("x64") : arch;
    return ShortVersion() + QStringLiteral(" linux_") + cpu + QStringLiteral(",build:f232,date:20.09.26");
}

QString MakerServer() {
    // A macro holding only spaces gives an empty text.
    return QStringLiteral(KAVIO_MAKER_SERVER).trimmed();
}

} // namespace kavio::AppVersion
