// KavioSpotlightFolderMng: the saved-search folder. Its contents are the
// results of a KavioSpotlightQuery for a keyword (pictures and folders whose
// name holds it), merged batch by batch as the query reports them, at most
// MaxResultCount items, in the order found (not sorted), drawn in the pick-up
// look. Its name tells the keyword, the number of items and whether the
// search is still running: "cat(12項目...)" while searching, "cat(12項目)"
// once complete.
//
// It stands on the "Search" folder of the settings folder, which is listed
// once, at the first access; the results are appended to that listing (it is
// normally empty), and a new search empties the contents without listing it
// again. Its FolderItem is "Spotlight" inside the "/Volumes" anchor, which
// need not exist. The folder factory never makes it; dropping items on it
// moves nothing. It has no archive class of its own: archived, it is a plain
// folder on its "Search" folder, without the keyword. Main thread only.
#pragma once

#include "model/KavioFolder.h"
#include "model/kinds/KavioSpotlightQuery.h"
#include "tasks/TaskMng.h"

#include <QtCore/QHash>
#include <atomic>

namespace kavio::KavioSpotlightFolderMng {

class KavioSpotlightFolder;
using KavioSpotlightFolderRef = std::shared_ptr<KavioSpotlightFolder>;

// The saved-search icon: the shipped "PicSearch.png", read on the first call
// and kept (draw from it, never on it); a drawn one when the file cannot be
// read.
Picture KavioFilePicSearch();

class KavioSpotlightFolder : public KavioFolder {
public:
    static constexpr int kMaxResultCount = KavioSpotlightQuery::kMaxResults;

    // Use New: the search starts once the object is whole.
    KavioSpotlightFolder();
    ~KavioSpotlightFolder() override;
    // A folder searching for the keyword (none for an empty one).
    static KavioSpotlightFolderRef New(const QString& keyword = QString());

    QString FullTypeName() const override { return QStringLiteral("KavioSpotlightFolderMng.KavioSpotlightFolder"); }

    QString Keyword() const { return keyword_; }
    // An empty keyword is ignored; any other, the same one included, restarts
    // the search from nothing.
    void SetKeyword(const QString& keyword);
    // Drops the current query and its results, empties the contents (no
    // event, the loaded flag as it was) and starts a new query.
    void UpdateQuery();
    // Merges the query's last change into the contents: removed results go,
    // added ones not yet taken in are appended while there is room (the
    // query is stopped once the bound is reached). No event; the time of the
    // last update moves when anything changed. True when the contents
    // changed; any failure gives false.
    bool Update() override;
    // Marks the search complete.
    void OnComplete();
    bool IsSearchComplete() const { return isSearchComplete_; }
    int MaxResultCount() const { return maxResultCount_; }
    // The query in use (null before the first keyword).
    KavioSpotlightQueryRef Query() const { return query_; }
    // The folder's own task manager: one worker, priority 5. Nothing is
    // queued on it here.
    std::shared_ptr<TaskMng> Background() const { return background_; }

    // The keyword with the item count and the search state; MC::Search for
    // no keyword.
    QString DisplayName() const override;
    // Its name is not its path's: the same as DisplayName.
    QString LastKnownDisplayName() const override { return DisplayName(); }
    double GetLastUpdateTime() const override { return lastUpdate_; }
    // "Spotlight" in the "/Volumes" anchor.
    FolderItem GetFolderItem() const override;
    FolderItem LastKnownFolderItem() const override { return GetFolderItem(); }
    bool Exists() const override { return true; }
    bool LastKnownExists() const override { return true; }
    // The item as the folder hands it out, marked for the pick-up look.
    KavioFileRef GetContentsAtNum(int num) override;
    // Moves nothing: 6, the code of a write-protected destination.
    int MoveFInto(const QList<FolderItem>& items) override;

    // The saved-search icon, and drawing it: a size below 1 draws it at its
    // own size with its top-left corner at (x, y), any other size scaled into
    // a size × size square there. True.
    using KavioFile::Icon;
    using KavioFile::PlotIcon;
    Picture Icon();
    bool PlotIcon(QPainter& g, int x, int y, int size);

private:
    QString keyword_;
    KavioSpotlightQueryRef query_;
    std::atomic<bool> isSearchComplete_{true};
    // The native path of every result taken in, to its item.
    QHash<QByteArray, KavioFileRef> fullpathDic_;
    std::shared_ptr<TaskMng> background_;
    int maxResultCount_ = kMaxResultCount;
    std::atomic<double> lastUpdate_{0};
};

} // namespace kavio::KavioSpotlightFolderMng
