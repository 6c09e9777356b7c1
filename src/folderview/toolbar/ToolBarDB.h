// ToolBarDB: the one shared store of toolbar items. It loads the items from
// the toolbar folder, where every item is one entry file ("NNN" + the
// target's name + ".alias", holding the target's bookmark record, or a
// symbolic link), adds and removes entry files, keeps the order the user
// drags the items into, lays the items out in a row and draws that row into
// every bar registered with it. The entry files get the numbers of their
// places when the store is released at quit (Renumber) and when it is
// destroyed.
//
// Ownership: the store owns its items, its drawing object and its running
// animation; it refers to the bars (ToolBarViewIF) without owning them. The
// bars hold the store (shared) and release themselves when they close; the
// folder-viewer registry holds it until shut-down. A running animation does
// not keep the store alive.
//
// Targets: the items' targets lie on users' disks, which may not answer. The
// store the registry makes (Later, then Load) and the files dropped on a bar
// (CreateItemsLater) have their targets found on a worker; the bars show the
// items once found, in the order asked for. The entry files are the
// program's own and are read and written here.
//
// Files: nothing is ever replaced. A new entry takes the first free number
// from the folder's item count upward; the renumbering renames through
// temporary names, so two entries that swap names both survive. Failures are
// logged under "ToolBarDB" and leave the files as they were; an exception of
// the file model or the picture factory reaches the caller. Main thread only.
#pragma once

#include "folderview/toolbar/ToolBarItemView.h"
#include "folderview/toolbar/ToolBarViewIF.h"
#include "model/KavioFolder.h"
#include "runtime/Clock.h"
#include "runtime/Object.h"
#include "viewers/ToolBarStore.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPainter;

namespace kavio {

class KavioStyleGraphics;
class ToolBarAnimater;

class ToolBarDB : public ToolBarStore, public Archivable {
public:
    static constexpr int64_t kGap = 4;
    // Entry files longer than this are not read.
    static constexpr int64_t kMaxEntryBytes = 10000;
    // The longest name a Linux file system takes, in bytes.
    static constexpr int kMaxNameBytes = 255;

    // Loads the folder's entries in the folder's order. A null folder gives an
    // empty store that still draws an empty bar in the style's look.
    ToolBarDB(const KavioFolderRef& dataFolder, const QString& stylePackage);
    // A store on the folder whose items Load reads.
    struct Later {};
    ToolBarDB(const KavioFolderRef& dataFolder, const QString& stylePackage, Later);
    // Renumbers the entry files (errors logged, never thrown).
    ~ToolBarDB() override;
    ToolBarDB(const ToolBarDB&) = delete;
    ToolBarDB& operator=(const ToolBarDB&) = delete;

    // The items in bar order (index 0 leftmost).
    std::vector<ToolBarItemRef> Items;
    // True: every drawing lays the items out first. Off while an animation runs.
    bool ShouldOrderAuto = false;

    // --- bars
    // Registers the bar once (a second call changes nothing).
    void RegistView(ToolBarViewIF* bar);
    void ReleaseView(ToolBarViewIF* bar);
    // Draws the row into the bar: a picture handed to it with SetImg, or, in
    // direct mode, a repaint through UpdatePlot. Nothing while no bar is
    // registered (whatever bar is given).
    void Update(ToolBarViewIF* bar);
    // Update for every registered bar.
    void UpdateAll();
    // Paints the background and every item whose left edge lies left of the
    // right margin into the painter's device (a bar's paint event).
    void UpdatePlot(QPainter& g, int64_t marginLeft, int64_t marginRight);
    // Lays the items out anew and lets them glide there over 200 ms, redrawing
    // the bar on every step. A running animation is closed first: the items
    // glide on from where it left them.
    void UpdateWithAnimation(ToolBarViewIF* bar);
    // Packs the items from 0 with gaps of 4 px.
    void OrderItems();

    // --- items
    // The first item in list order with Left < x - marginLeft < Left + Width.
    ToolBarItemRef GetItemAtX(int64_t x, int64_t marginLeft) const;
    // Selects that item alone (by identity); nullptr or a foreign item
    // deselects all.
    void SelectItem(const ToolBarItemRef& item);
    // Writes an entry file for the existing item and appends it to the bar.
    void CreateItem(const FolderItem& target) override;
    // CreateItem for each file, the files looked at on a worker; every bar
    // is redrawn once they are added.
    void CreateItemsLater(const QList<FolderItem>& targets);
    // Reads the entry files of a store made Later (a store loaded already
    // reads none), finds their targets on a worker, and, when the folder
    // held no entry and the store has no item, adds the seeds (asked on the
    // worker) as CreateItem does.
    void Load(std::function<QList<FolderItem>()> seeds) override;
    // No target is being looked at for the store (tests).
    bool Settled() const { return applied_ == asked_; }
    // Items are taken by value: a caller may pass an element of Items itself.
    // Takes the item off the list and deletes its entry file, unless that is
    // no ".alias" file.
    void RemoveItem(ToolBarItemRef item);
    // Moves the item right before the reference; no reference (or one not in
    // the list) means last. The entry files are untouched.
    void MoveItemBefore(ToolBarItemRef item, ToolBarItemRef reference);
    // Right after the reference; no reference means first.
    void MoveItemAfter(ToolBarItemRef item, ToolBarItemRef reference);
    int64_t Count() override { return int64_t(Items.size()); }
    // Gives every entry of an existing target the name of its place:
    // "NNN" + target name + ".alias". Other entries keep their names.
    void Renumber() override;
    // The data folder; without one, a new folder object on no item.
    KavioFolderRef DataFolder() const;

    // The store keeps its state in its entry files only.
    QByteArray Archive() const override { return {}; }
    void InitWithArchive(const QByteArray&) override {}

    // The clock of the animations made from now on (tests).
    void SetClock(ClockFn clock) { clock_ = std::move(clock); }
    // The animation started last; nullptr before the first.
    ToolBarAnimater* Animater() const { return animater_.get(); }
    KavioStyleGraphics& StyleGraphics() const { return *styleGraphics_; }

    // "NNN" + name + ".alias", the name shortened at a character boundary so
    // that the whole stays within 255 bytes.
    static QByteArray EntryName(int64_t number, const QByteArray& targetName);

private:
    // An entry file as read here: a link, or the bookmark record it holds.
    struct EntryFile {
        FolderItem entry;
        bool link = false;
        QByteArray bookmark;
    };
    // A target to add, as a worker found it: nil object when it is missing.
    struct TargetLook {
        FolderItem target;
        KavioFileRef object;
        QByteArray bookmark;
    };
    // The work a worker did for the store, applied on the main thread.
    using Found = std::function<void(ToolBarDB&)>;
    std::vector<EntryFile> ReadEntryFiles() const;
    // Any thread: the entry's target object, or, when the target is not
    // found, an object on the entry that tries again when asked.
    static KavioFileRef FindTarget(const EntryFile& entry);
    // Any thread.
    static TargetLook LookAt(const FolderItem& target);
    // Writes the entry file of a found target and appends its item.
    void AddLooked(const TargetLook& look);
    // Runs `look` on a worker and applies what it returns here, in the order
    // of the calls (a late answer for a store gone is dropped).
    void LookLater(std::function<Found()> look);
    void Arrived(uint64_t ticket, Found found);
    // Takes the item out of the list; false when it is not there.
    bool TakeOut(const ToolBarItemRef& item);
    void DrawPicture(ToolBarViewIF* bar, QWidget* widget);
    bool HasBars();

    KavioFolderRef TBKF;
    std::vector<ToolBarBarRef> views_;
    std::shared_ptr<ToolBarAnimater> animater_;
    std::unique_ptr<KavioStyleGraphics> styleGraphics_;
    ClockFn clock_ = SystemClock();
    bool loaded_ = false;
    // The looks asked and applied, and the ones arrived out of turn.
    uint64_t asked_ = 0;
    uint64_t applied_ = 0;
    std::map<uint64_t, Found> arrived_;
    // Dropped with the store: a worker's answer finds it gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
using ToolBarDBRef = std::shared_ptr<ToolBarDB>;

} // namespace kavio
