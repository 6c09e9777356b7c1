// The sources of the search result list under a folder window's search
// field: each takes the typed text and answers the matching items.
//
// SearchProvider is the interface. HisSearchProvider finds visited folders
// (HistorySearch) whose name contains the query: new KavioFile objects on
// folders that exist, oldest history entry first. CrDirSearchProvider finds
// the items of one folder whose display name contains the query: the
// folder's own objects, files and folders alike, in the folder's order.
//
// A limit (SetMaxResult) of 1 or more stops the search at that many results;
// 0 or less means no limit. Letter case and the Unicode form of a name do not
// matter (the history's folded form: decomposed, then case-folded).
//
// A search asks the disk (does each item still exist, its name now), so it
// runs in two steps: PrepareSearch, on the main thread, takes from the model
// what the search needs and asks the disk nothing; the search it answers runs
// on a worker and keeps no reference to the provider, so a newer query may be
// prepared while an older search still waits for its disk. DoSearch runs both
// steps on the calling thread.
//
// Main thread only, but for the searches PrepareSearch answers (any thread);
// failures of the history or the folder reach the caller.
#pragma once

#include "model/KavioFile.h"
#include "model/KavioFolder.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kavio {

using KavioFileArray = std::vector<KavioFileRef>;

class SearchProvider {
public:
    virtual ~SearchProvider() = default;
    using Search = std::function<KavioFileArray()>;
    virtual void SetQuery(const QString& query) = 0;
    virtual Search PrepareSearch() = 0;
    KavioFileArray DoSearch() { return PrepareSearch()(); }
    virtual void SetMaxResult(int64_t count) = 0;
};
using SearchProviderRef = std::shared_ptr<SearchProvider>;

class HisSearchProvider : public SearchProvider {
public:
    // Stored as given; the history search folds it.
    void SetQuery(const QString& query) override;
    // The history's entries as they are now (HistorySearch::Shared).
    Search PrepareSearch() override;
    void SetMaxResult(int64_t count) override;

    QString Query;
    int64_t MaxResult = 0;
};

class CrDirSearchProvider : public SearchProvider {
public:
    // Bound to this folder (none allowed: it then finds nothing) for life.
    explicit CrDirSearchProvider(KavioFolderRef folder);

    // Kept decomposed (NFD); an empty query as it is.
    void SetQuery(const QString& query) override;
    // The folder's items whose listed names match, as the folder holds them
    // now. An empty query finds nothing.
    Search PrepareSearch() override;
    void SetMaxResult(int64_t count) override;

    QString Query;
    KavioFolderRef TargetDir;
    int64_t MaxResult = 0;

private:
    // Whether the name the item's listing saw holds the folded query. Plain
    // ASCII names (the common case) are compared byte by byte, letters
    // without case, and need nothing kept. Other names are folded once per
    // item and the fold reused on every keystroke while the same object stays
    // in its place (a re-listed folder hands out new objects for renamed
    // items). The name is tested before the item is asked whether it still
    // exists, and a match is checked again on the item's current name.
    bool ListedNameMatches(size_t index, const KavioFileRef& item);
    struct NameCache {
        std::weak_ptr<KavioFile> file;
        QString folded;
    };
    const QString& FoldedNameAt(size_t index, const KavioFileRef& item);

    QString foldedQuery_;
    QByteArray asciiQuery_; // the folded query when it is plain ASCII
    bool asciiOnly_ = false;
    std::vector<NameCache> names_;
};

} // namespace kavio
