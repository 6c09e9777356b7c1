// KavioSpotlightFolderMng: the saved-search folder. Its contents are the
// results of a KavioSpotlightQuery for a keyword (pictures and folders whose
// name holds it), merged batch by batch as the query reports them, at most
// MaxResultCount items, in the order found (not sorted). Its name tells the
// keyword, the number of items and whether the search is still running:
// "cat(12項目...)" while searching, "cat(12項目)" once complete.
//
// It stands on no folder: the folder factory never makes it, and dropping
// items on it moves nothing. Main thread only.
#pragma once

#include "model/KavioFolder.h"
#include "model/KavioSpotlightQuery.h"

#include <QtCore/QHash>

namespace kavio::KavioSpotlightFolderMng {

class KavioSpotlightFolder;
using KavioSpotlightFolderRef = std::shared_ptr<KavioSpotlightFolder>;

class KavioSpotlightFolder : public KavioFolder {
public:
    static constexpr int kMaxResultCount = KavioSpotlightQuery::kMaxResults;

    KavioSpotlightFolder();
    ~KavioSpotlightFolder() override;
    // A folder searching for the keyword (none for an empty one).
    static KavioSpotlightFolderRef New(const QString& keyword = QString());

    QString FullTypeName() const override { return QStringLiteral("KavioSpotlightFolder"); }

    QString Keyword() const { return keyword_; }
    // An empty keyword is ignored; any other, the same one included, restarts
    // the search from nothing.
    void SetKeyword(const QString& keyword);
    // Drops the current query and its results and starts a new one.
    void UpdateQuery();
    // Merges the query's last change into the contents: removed results go,
    // added ones not yet taken in are appended while there is room (the
    // query is stopped once the bound is reached). True when the contents
    // changed.
    bool Update() override;
    void OnComplete();
    bool IsSearchComplete() const { return isSearchComplete_; }
    // The query in use (null before the first keyword).
    KavioSpotlightQueryRef Query() const { return query_; }

    QString DisplayName() const override;
    double GetLastUpdateTime() const override { return lastUpdate_; }
    bool Exists() const override { return true; }
    // Moves nothing: 6, the code of a write-protected destination.
    int MoveFInto(const QList<FolderItem>& items) override;

protected:
    // The contents are the results only: there is nothing to list.
    void LoadContents() override;

private:
    QString keyword_;
    KavioSpotlightQueryRef query_;
    bool isSearchComplete_ = true;
    QHash<QByteArray, KavioFileRef> byPath_;
    double lastUpdate_ = 0;
};

} // namespace kavio::KavioSpotlightFolderMng
