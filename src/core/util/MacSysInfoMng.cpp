#include "core/util/MacSysInfoMng.h"

#include "messages/MC.h"

#include <QtCore/QSysInfo>
#include <array>
#include <mutex>

namespace kavio::MacSysInfoMng {

namespace {

struct Label {
    Color color;
    const char* english;
    const char* japanese;
};

// The program's own label table, by label number.
const std::array<Label, 8> kLabels{{
    {Color{0, 0, 0, 0}, "None", "なし"},
    {Color{168, 168, 168, 255}, "Gray", "グレイ"},
    {Color{132, 204, 76, 255}, "Green", "グリーン"},
    {Color{186, 126, 218, 255}, "Purple", "パープル"},
    {Color{82, 156, 244, 255}, "Blue", "ブルー"},
    {Color{244, 212, 66, 255}, "Yellow", "イエロー"},
    {Color{242, 92, 86, 255}, "Red", "レッド"},
    {Color{248, 162, 56, 255}, "Orange", "オレンジ"},
}};

bool InTable(int64_t index) { return index >= 0 && index < int64_t(kLabels.size()); }

std::mutex g_mutex;
QString g_osVersion;

} // namespace

Color MacSys_GetLabelColorAtIndex(int64_t index) {
    if (!InTable(index)) return Color{0, 0, 0, 255};
    return kLabels[size_t(index)].color;
}

QString MacSys_GetLabelStrAtIndex(int64_t index) {
    if (!InTable(index)) return QString();
    const Label& label = kLabels[size_t(index)];
    return QString::fromUtf8(MC::ActiveLanguage() == QLatin1String("ja") ? label.japanese : label.english);
}

QString MacSys_GetSysVersion() {
    std::lock_guard lock(g_mutex);
    if (g_osVersion.isEmpty()) {
        const QString product = QSysInfo::prettyProductName();
        const QString kernel = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
        if (!product.isEmpty() && !QSysInfo::kernelVersion().isEmpty()) {
            g_osVersion = product + QStringLiteral(" (") + kernel + QLatin1Char(')');
        } else if (!product.isEmpty()) {
            g_osVersion = product;
        } else if (!QSysInfo::kernelVersion().isEmpty()) {
            g_osVersion = kernel;
        }
    }
    return g_osVersion;
}

bool MacSys_IsRunningOnMacOSX() { return true; }

bool MacSys_IsOS10_6After() { return true; }

} // namespace kavio::MacSysInfoMng
