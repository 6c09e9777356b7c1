#include "core/errors/LeftOutFiles.h"

#include "messages/MC.h"

#include <QtCore/QStringList>
#include <algorithm>

namespace kavio {

void LeftOutFiles::Add(const QString& displayName, Why why) {
    std::lock_guard lock(mutex_);
    files_.emplace_back(displayName, why);
}

LeftOutFiles::Why LeftOutFiles::WhyUnopened(const FolderItem& file, bool tooLarge) {
    if (tooLarge) return Why::TooLarge;
    if (!file.Exists()) return Why::Vanished;
    if (file.Length() == 0) return Why::Empty;
    return Why::NotAPicture;
}

int LeftOutFiles::Count() const {
    std::lock_guard lock(mutex_);
    return int(files_.size());
}

int LeftOutFiles::Count(Why why) const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(files_.begin(), files_.end(), [why](const auto& f) { return f.second == why; }));
}

QStringList LeftOutFiles::Names() const {
    std::lock_guard lock(mutex_);
    QStringList names;
    for (const auto& f : files_) names << f.first;
    return names;
}

QString LeftOutFiles::Lines() const {
    std::lock_guard lock(mutex_);
    QStringList lines;
    const int shown = std::min<int>(kShownLines, int(files_.size()));
    for (int i = 0; i < shown; ++i)
        lines << MC::FillMsg(MC::Msg_LeftOutLine(), {files_[size_t(i)].first, Reason(files_[size_t(i)].second)});
    if (int(files_.size()) > shown)
        lines << MC::FillMsg(MC::Msg_LeftOutMore(), {QString::number(int(files_.size()) - shown)});
    return lines.join(QLatin1Char('\r'));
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
    }
    return QString();
}

} // namespace kavio
