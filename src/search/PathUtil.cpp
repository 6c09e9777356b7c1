/*
 * Completes typed folder text against the disk: the text is made absolute, split at its last
 * slash, and the folder before the cut is listed for subfolders that begin with the rest.
 * SearchRelativePath is the same search with each item turned into its shell form. Normalize is
 * separate from both and looks at no disk.
 */
#include "search/PathUtil.h"

#include "core/util/Helpers.h"
#include "platform/files/BasicFileInfo.h"
#include "search/HistorySearch.h"

#include <QtCore/QFile>

namespace kavio::PathUtil {

QList<FolderItem> SearchRelativeItems(const FolderItem& base, const QString& text) {
    QList<FolderItem> result;
    QString full;
    if (!text.startsWith(QLatin1Char('/'))) {
        if (base.IsNull()) return result;
        const FolderItem folder = base.Stat(StatLinks::Follow).isFolder ? base : base.Parent();
        if (folder.IsNull()) return result;
        full = folder.ShellPath() + QLatin1Char('/');
    }
    full += text;

    // There is a slash by now, typed or added above, so cut is never negative. With /Users/a as
    // the base folder, "Doc/Re" becomes "/Users/a/Doc/Re": the folder is "/Users/a/Doc/" and the
    // partial name "Re".
    const qsizetype cut = full.lastIndexOf(QLatin1Char('/'));
    // A name typed in the shell form ("My\ Pho") is the name without its escapes.
    const QString partial = QString::fromUtf8(BasicFileInfo::UnescapeShellPath(full.mid(cut + 1).toUtf8()));
    const QByteArray folderPath = BasicFileInfo::UnescapeShellPath(QFile::encodeName(full.left(cut + 1)));
    const FolderItem folder = FolderItem::FromNativeBytes(folderPath);
    if (folder.IsNull() || !folder.Stat(StatLinks::Follow).isFolder) return result;

    // An empty partial name also skips the name test below, so all visible subfolders follow.
    if (partial.isEmpty()) result.append(folder);
    const QString foldedPartial = HistorySearch::Fold(partial);
    for (const ListedChild& child : BasicFileInfo::FInfo_GetChildrenWithFacts(folder, StatLinks::Follow)) {
        if (!child.facts.isFolder || !child.item.IsVisible()) continue;
        if (!partial.isEmpty() && !HistorySearch::Fold(child.item.Name()).startsWith(foldedPartial) &&
            !HistorySearch::Fold(child.item.DisplayName()).startsWith(foldedPartial))
            continue;
        result.append(child.item);
    }
    return result;
}

QStringList SearchRelativePath(const FolderItem& base, const QString& text) {
    QStringList result;
    for (const FolderItem& item : SearchRelativeItems(base, text)) result.append(item.ShellPath());
    return result;
}

QString Normalize(const QString& text) {
    const QString normalized = StringUtil::GetNormalizedString(text);
    return normalized.isEmpty() ? text : normalized;
}

} // namespace kavio::PathUtil
