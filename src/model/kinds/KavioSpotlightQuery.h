// KavioSpotlightQuery: the saved-search folder's query. There is no system
// index here: the query walks folders (the home folder unless told
// otherwise) on a worker thread and reports the pictures and folders whose
// name contains the keyword, ignoring case. The keyword is plain text:
// quotes, backslashes and wildcard characters match themselves. Hidden items
// (names starting with ".") are passed over and links are never followed.
//
// Results come to the main thread in batches, as the Changed events of a
// live query (added, changed, removed), then Completed once the walk is
// done. At most kMaxResults items are reported. While a batch is handled the
// query is paused (the next batch waits); Stop ends the walk and nothing is
// reported after it.
//
// Made, run, stopped and destroyed on the main thread.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <memory>

namespace kavio::KavioSpotlightFolderMng {

class KavioSpotlightQuery;
using KavioSpotlightQueryRef = std::shared_ptr<KavioSpotlightQuery>;

class KavioSpotlightQuery : public std::enable_shared_from_this<KavioSpotlightQuery> {
public:
    static constexpr int kMaxResults = 1000;

    KavioSpotlightQuery();
    ~KavioSpotlightQuery(); // stops the walk

    // The keyword searched for, and the query text written to the log.
    void SetKeyword(const QString& keyword);
    QString Keyword() const { return keyword_; }
    QString Query() const;
    // The folders walked (the home folder when none are set).
    void SetRoots(const QList<FolderItem>& roots) { roots_ = roots; }

    void Run();
    void Stop();
    // While paused, batches wait; Resume delivers them later from the event
    // loop (never inside the call).
    void Pause() { paused_ = true; }
    void Resume();
    bool IsRunning() const;

    QList<FolderItem> ItemLastAdd() const { return lastAdd_; }
    QList<FolderItem> ItemLastChanged() const { return lastChange_; }
    QList<FolderItem> ItemLastRemove() const { return lastRemove_; }

    // Run after each change with added or removed items, and at completion.
    // Stop logs "Stop:" with the query text.
    std::function<void()> OnChange;
    std::function<void()> OnComplete;

    // The handlers of the query's events (called on the main thread).
    void Event_Changed(const QList<FolderItem>& added, const QList<FolderItem>& changed,
                       const QList<FolderItem>& removed);
    void Event_Completed();

    // Whether an item is a result for the keyword (a picture or a folder
    // whose name holds it).
    static bool Matches(const FolderItem& item, const QString& keyword);

private:
    struct Walk;
    void Drain();

    QString keyword_;
    QList<FolderItem> roots_;
    std::shared_ptr<Walk> walk_;
    void PostDrain();

    bool paused_ = false;
    bool missedWake_ = false; // a wake came while paused
    bool completedReported_ = false;
    QList<FolderItem> lastAdd_, lastChange_, lastRemove_;
};

} // namespace kavio::KavioSpotlightFolderMng
