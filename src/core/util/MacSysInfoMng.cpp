/*
 * Answers label questions from a constant table indexed by label number, and builds the system
 * version text on demand. The table needs no lock as it never changes; the version text is shared
 * state, filled and read under a mutex and kept once it is not empty.
 */
#include "core/util/MacSysInfoMng.h"

#include "messages/MC.h"

#include <QtCore/QSysInfo>
#include <array>
#include <mutex>

namespace kavio::MacSysInfoMng {

namespace {

// The name is a function, not a text, so it is looked up in the catalogue at each call and not
// when the table is built.
struct Label {
    Color color;
    QString (*name)(const QString& language);
};

// The program's own label table, by label number. The colours are those the
// desktop bridge gives for the same labels.
const std::array<Label, 8> kLabels{{
    {Color{0, 0, 0, 0}, &MC::LabelName_None},
    {Color{0xA8, 0xA8, 0xA8, 255}, &MC::LabelName_Gray},
    {Color{0xA5, 0xD6, 0x5B, 255}, &MC::LabelName_Green},
    {Color{0xBE, 0x8F, 0xD9, 255}, &MC::LabelName_Purple},
    {Color{0x5E, 0xA7, 0xF7, 255}, &MC::LabelName_Blue},
    {Color{0xF2, 0xD9, 0x4B, 255}, &MC::LabelName_Yellow},
    {Color{0xF2, 0x64, 0x5A, 255}, &MC::LabelName_Red},
    {Color{0xF5, 0xA4, 0x4E, 255}, &MC::LabelName_Orange},
}};

// The signed test comes before callers cast to size_t, where a negative index would turn into a
// huge one.
bool InTable(int64_t index) { return index >= 0 && index < int64_t(kLabels.size()); }

std::mutex g_macSysInfoMngMutex;
QString g_osVersion;

} // namespace

Color MacSys_GetLabelColorAtIndex(int64_t index) {
    // Not the same as label 0, whose last component is 0 instead of 255.
    if (!InTable(index)) return Color{0, 0, 0, 255};
    return kLabels[size_t(index)].color;
}

QString MacSys_GetLabelStrAtIndex(int64_t index) {
    if (!InTable(index)) return QString();
    return kLabels[size_t(index)].name(QString());
}

QString MacSys_GetSysVersion() {
    std::lock_guard lock(g_macSysInfoMngMutex);
    // Empty doubles as "not known yet", so a failed attempt is repeated on the next call.
    if (g_osVersion.isEmpty()) {
        const QString product = QSysInfo::prettyProductName();
        const QString kernel = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
        // The tests look at the kernel version and not at `kernel`, which holds at least the
        // joining space and is therefore never empty.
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
