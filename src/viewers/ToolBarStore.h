// ToolBarStore: the one store of toolbar items that every folder window shows,
// kept as item files in a folder, as the viewer registry sees it. The
// folder-window toolbar implements it (ToolBarDB) and registers a maker at
// start-up; FolderViewerMng::ToolBarDB makes the store once and has it load
// its items and seeds. Tests register fakes. Main thread only; errors pass to
// the caller.
#pragma once

#include "model/KavioFolder.h"
#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace kavio {

class ToolBarStore {
public:
    virtual ~ToolBarStore() = default;
    // The number of items in the store.
    virtual int64_t Count() = 0;
    // Adds an item for the file or folder and writes its item file into the
    // store's folder.
    virtual void CreateItem(const FolderItem& item) = 0;
    // Loads the items from the item files and, when there are none, adds an
    // item for each of the seeds. The items' targets and the seeds lie on
    // users' disks: a store may look at them on a worker and show its items
    // when they are found, so `seeds` may be called on any thread.
    virtual void Load(std::function<QList<FolderItem>()> seeds) = 0;
    // Gives the item files the numbers of the items' places, so the next
    // start shows the order the user left. The registry calls it when it
    // lets go of the store at quit, while windows may still hold the store.
    virtual void Renumber() = 0;
};
using ToolBarStoreRef = std::shared_ptr<ToolBarStore>;

namespace ToolBarStoreMaker {
// A store on the folder (its items loaded from the item files in name
// order) whose bars draw with the style package ("app.folderView.tool").
using Maker = std::function<ToolBarStoreRef(const KavioFolderRef& folder, const QString& stylePackage)>;
// An empty function removes the maker.
void SetMaker(Maker maker);
// A new store; nullptr, with an error log line, when no maker is registered.
ToolBarStoreRef Make(const KavioFolderRef& folder, const QString& stylePackage);
} // namespace ToolBarStoreMaker

} // namespace kavio
