#include "core/errors/LeftOutFiles.h"

#include "core/errors/ModMessage.h"
#include "messages/MC.h"
#include "runtime/PlainText.h"
#include "runtime/files/PermissionBits.h"

#include <QtCore/QStringList>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace kavio {

void LeftOutFiles::Add(const QString& displayName, Why why) { Add(displayName, why, QString()); }

void LeftOutFiles::Add(const QString& displayName, Why why, const QString& detail) {
    std::lock_guard lock(mutex_);
    files_.push_back({displayName, why, detail});
}

LeftOutFiles::Why LeftOutFiles::WhyUnopened(const FolderItem& file, bool tooLarge) {
    if (tooLarge) return Why::TooLarge;
    return WhyUnreadable(file).value_or(Why::NotAPicture);
}

std::optional<LeftOutFiles::Why> LeftOutFiles::WhyUnreadable(const FolderItem& file) {
    const FileStat facts = file.Stat(StatLinks::Follow);
    // A link whose target has gone is as good as gone.
    if (!facts.exists || (facts.isAlias && file.ResolveAlias().IsNull())) return Why::Vanished;
    if (facts.isFolder) return Why::Folder;
    if (!facts.isRegular) return Why::NotAPictureFile;
    if (!PermissionBits::MayRead(facts.mode, facts.uid, facts.gid)) return Why::NoPermission;
    // The bits may allow what the system refuses (access lists, security
    // modules): the system has the last word.
    if (::access(file.PathBytes().constData(), R_OK) != 0 && (errno == EACCES || errno == EPERM))
        return Why::NoPermission;
    if (facts.length == 0) return Why::Empty;
    return std::nullopt;
}

int LeftOutFiles::Count() const {
    std::lock_guard lock(mutex_);
    return int(files_.size());
}

int LeftOutFiles::Count(Why why) const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(files_.begin(), files_.end(), [why](const Entry& f) { return f.why == why; }));
}

QStringList LeftOutFiles::Names() const {
    std::lock_guard lock(mutex_);
    QStringList names;
    for (const Entry& f : files_) names << f.name;
    return names;
}

QString LeftOutFiles::Lines() const {
    std::lock_guard lock(mutex_);
    QStringList lines;
    const int shown = std::min<int>(kShownLines, int(files_.size()));
    for (int i = 0; i < shown; ++i) {
        const Entry& f = files_[size_t(i)];
        // One line a file: a break in its name shows as its mark.
        lines << MC::FillMsg(MC::Msg_LeftOutLine(),
                             {PlainText::OneLine(f.name), f.detail.isEmpty() ? Reason(f.why) : f.detail});
    }
    if (int(files_.size()) > shown)
        lines << MC::FillMsg(MC::Msg_LeftOutMore(), {QString::number(int(files_.size()) - shown)});
    return lines.join(QLatin1Char('\r'));
}

QString LeftOutFiles::Title(const QString& action) const {
    const int n = Count();
    return MC::FillMsg(n == 1 ? MC::Msg_LeftOut_One() : MC::Msg_LeftOut(), {action, QString::number(n)});
}

void LeftOutFiles::Tell(const QString& action, const QString& more) const {
    if (IsEmpty()) return;
    QString explanation = Lines();
    if (!more.isEmpty()) explanation += QStringLiteral("\r\r") + more;
    ModMessage::Msg_ShowMessage(Title(action), explanation, MC::OK(), QString(), 3);
}

QString LeftOutFiles::Reason(Why why) {
    switch (why) {
    case Why::Empty: return MC::LeftOut_Empty();
    case Why::NotAPicture: return MC::LeftOut_NotAPicture();
    case Why::TooLarge: return MC::LeftOut_TooLarge();
    case Why::NotAPictureFile: return MC::LeftOut_NotAPictureFile();
    case Why::Vanished: return MC::LeftOut_Vanished();
    case Why::NotWritten: return MC::LeftOut_NotWritten();
    case Why::NotReached: return MC::LeftOut_NotReached();
    case Why::Folder: return MC::LeftOut_Folder();
    case Why::NoPermission: return MC::LeftOut_NoPermission();
    case Why::NotWritable: return MC::LeftOut_NotWritable();
    case Why::Changed: return MC::LeftOut_Changed();
    case Why::NotWrittenOver: return MC::LeftOut_NotWrittenOver();
    case Why::NotTrashed: return MC::LeftOut_NotTrashed();
    case Why::EditFailed: return MC::LeftOut_EditFailed();
    case Why::NoBackup: return MC::LeftOut_NoBackup();
    }
    return QString();
}

} // namespace kavio
