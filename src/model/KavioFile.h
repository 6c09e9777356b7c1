// KavioFile: the program's model of one file-system item as every view shows
// it: the item, a bookmark that finds it again after a rename, the file's
// identity as last seen (to tell whether it changed), cached icon, preview
// and full picture, a selected flag, a cell view made on first use and image
// metadata read on first use. It archives itself as the item's path (class
// number 1006).
//
// Objects are shared by reference (folders, selections, viewer states, tasks
// and toolbar items hold the same object), so a preview cached by a worker is
// seen by every view of the item. Workers (preview loading, folder reloads)
// and the main thread use one object at once: every cached field is guarded
// by the object's own lock, which is never held while a picture is made, a
// file is read or a subclass's event runs. A picture made from a file that
// changed meanwhile (Update, ReleaseImg, ReleasePreview in between) is handed
// to the caller but not cached.
//
// Make objects with KavioFile::New or KavioFile::Make<T>: they raise the Open
// event once the object is whole. A listing that has read a file's facts
// hands them to the object (New(item, facts), Update(facts)), so the file is
// not asked again. A subclass that overrides one overload of
// Preview, PreviewFolder, IsPreviewLoaded or Equals brings the others in with
// a using-declaration.
#pragma once

#include "model/KavioFileViewBase.h"
#include "platform/files/ItemPermissions.h"
#include "platform/files/NSWorkSpace.h"
#include "runtime/FolderItem.h"
#include "runtime/CountedObject.h"
#include "runtime/Object.h"
#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class QPainter;

namespace kavio {

class KavioFile;
using KavioFileRef = std::shared_ptr<KavioFile>;

class KavioFile : public Object, public Archivable, private CountedObject<KavioFile> {
public:
    // The nil item: nothing exists, the archive is empty.
    KavioFile();
    // Raises NilObjectException when the item does not exist.
    explicit KavioFile(const FolderItem& item);
    // On an item whose facts were just read (StatLinks::Follow, as a listing
    // reads them); the file is not asked again. Raises NilObjectException
    // when the facts say the item does not exist.
    KavioFile(const FolderItem& item, const FileStat& facts);
    ~KavioFile() override;
    KavioFile(const KavioFile&) = delete;
    KavioFile& operator=(const KavioFile&) = delete;

    // A new object on the item (nil allowed), its Open event raised. Raises
    // NilObjectException for an item that does not exist; Open is then not
    // raised.
    static KavioFileRef New(const FolderItem& item = FolderItem());
    static KavioFileRef New(const FolderItem& item, const FileStat& facts);
    template <class T, class... Args>
    static std::shared_ptr<T> Make(Args&&... args) {
        auto object = std::make_shared<T>(std::forward<Args>(args)...);
        static_cast<KavioFile*>(object.get())->Event_Open();
        return object;
    }

    QString FullTypeName() const override { return QStringLiteral("KavioFile"); }

    // Edge in pixels of the icon Icon and PlotIcon draw; the cell view sets it
    // before drawing. Icon rounds it down to a multiple of 8 (at least 12).
    std::atomic<int> IconSize{64};
    // GetFolderItem answers the target of an alias instead of the alias.
    std::atomic<bool> ShouldResolveAlias{false};

    // --- the item
    // The item, found again through the bookmark when it was renamed; the old
    // item when the bookmark leads nowhere (the bookmark is then dropped);
    // nil when there is neither.
    virtual FolderItem TrueFolderItem() const;
    // What the windows draw and name the item by, asking the file system
    // nothing (a disk that does not answer must not hold them): TrueFolderItem,
    // whether it exists and the display name as last seen (made, listed,
    // updated, or followed by a call of TrueFolderItem on any thread). The
    // looks (the folder's change watch, Update) see an item gone.
    FolderItem LastKnownTrueItem() const;
    virtual bool LastKnownExists() const;
    // The preview made last, if any, asking nothing (it may be of a file
    // changed since: the looks drop it).
    virtual Picture LastKnownPreview() const;
    virtual QString LastKnownDisplayName() const;
    // The item as last known, without asking the file system (it may be gone
    // or moved meanwhile). For walks over many files that query each item
    // once themselves.
    FolderItem LastKnownItem() const;
    // Whether the item was a symbolic link (an alias) when it was last seen
    // (made, listed or updated), without asking the file system.
    bool LastKnownIsAlias() const;
    // The length and the dates as last seen (made, listed or updated),
    // without asking the file system: what a sort by them weighs. A file
    // changed since is caught by its folder's change watch, whose reload
    // brings the new facts. `valid` is false for the nil item.
    struct LengthAndDates {
        bool valid = false;
        bool alias = false; // the item is a link: the facts are its target's
        int64_t length = 0;
        FileTime modified;
        FileTime created;
    };
    LengthAndDates LastKnownLengthAndDates() const;
    // The item's kind, mode, owner, group and immutable attribute as last
    // seen (a link's target's, the link's own owner), without asking the
    // file system: what the commands' enabling weighs (ItemPermissions).
    // Unknown for the nil item.
    ItemPermissions::Facts LastKnownPermissions() const;
    // TrueFolderItem, or an alias's target when ShouldResolveAlias is set.
    virtual FolderItem GetFolderItem() const;
    // GetFolderItem as the windows last saw it, for the main thread: the true
    // item as last seen, asking nothing (kinds that stand for another item
    // answer it as GetFolderItem does). A file that stands for its alias's
    // target answers the target a worker last found (Update, GetFolderItem);
    // until one has, a worker finds it through the alias, and the main
    // thread answers the item itself (nil for an alias file, whose target it
    // does not know).
    virtual FolderItem LastKnownFolderItem() const;
    virtual bool Exists() const;
    // Exists on a worker; on the main thread, LastKnownExists.
    bool ExistsAsSeenHere() const;
    // True when the item changed since it was last seen: it is missing, or
    // its modification time (to the nanosecond), length or file identity
    // differ. A change drops every cache and raises Changed.
    virtual bool Update();
    // The facts that tell one version of an item from the next: modification
    // time to the nanosecond, length, file identity and kind (a link's
    // target, or the link itself when it leads nowhere), and whether the item
    // is a link; invalid for nil or a missing item. Any thread.
    struct Signature {
        bool valid = false;
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        int64_t length = 0;
        uint64_t device = 0;
        uint64_t inode = 0;
        uint32_t mode = 0; // S_IFMT bits
        bool alias = false; // the item itself is a link
        bool operator==(const Signature&) const = default;
    };
    static Signature SignatureOf(const FolderItem& item);
    // The signature as last seen (made, listed, updated or looked at), asking
    // the file system nothing; a file found gone keeps the one it had.
    Signature LastKnownSignature() const;
    // Update with the facts a listing has just read of the item at its
    // current path (StatLinks::Follow): the same answer and the same effects
    // without asking the file system again. Kinds whose Update does more
    // (folders) run their Update instead.
    virtual bool UpdateFromListing(const FileStat& facts);
    // Update with the facts a look made elsewhere read (a thread that may
    // wait for the disk): `now` the item's true item then, `facts` its facts
    // (StatLinks::Follow; not there: gone). Asks the file system nothing.
    virtual bool UpdateFromLook(const FolderItem& now, const FileStat& facts);
    // The modification time seen last, in seconds since 1970 (fraction kept).
    virtual double GetLastUpdateTime() const;
    virtual QString DisplayName() const;
    // Makes the bookmark that finds the item after a rename.
    virtual void CreateAlias();
    // Whether the two name the same file: their paths are equal byte for
    // byte. A missing item compares by the path it was last seen at; nil
    // equals nothing.
    virtual bool Equals(const FolderItem& item) const;
    virtual bool Equals(const KavioFile& other) const;
    // One image property of the file ("PixelWidth", "{Exif}", ...); nil when
    // the file is missing, holds no readable image or lacks the key.
    virtual Variant MetaInfo(const QString& key);

    // --- selection and cell view
    virtual KavioFileViewRef FileView();
    virtual void SetSelect(bool selected);
    virtual bool IsSelected() const;
    virtual void ReleaseView();
    virtual void ReleasePreview();
    virtual void ReleaseImg();

    // --- pictures
    virtual Picture Icon(bool create);
    virtual Picture Preview(bool checkSize, bool allowIcon, double scale);
    virtual Picture Preview(int width, int height, bool fit);
    virtual bool IsPreviewLoaded() const;
    virtual bool IsPreviewLoaded(int width, int height, bool atLeast) const;
    virtual Picture Img(int size);
    virtual void PlotPreview(QPainter& g, int width, int height);
    virtual void PlotIcon(QPainter& g, int x, int y, int width, int height, int rotation);
    virtual Picture PreviewFolder(int width, int height);
    virtual Picture PreviewFolder(bool keep, double scale);

    // --- kept for their callers; they only log
    virtual void UpdatePICTResource(const Picture& picture);
    virtual bool HasPICTResources();

    // --- archive: the item's path bytes
    QByteArray Archive() const override;
    void InitWithArchive(const QByteArray& archive) override;

    // Whether Img found that the file could not be opened as a picture.
    bool IsNotOpenableAsPicture() const;

protected:
    // Raised by New/Make once the object is whole, and by Update on a change.
    virtual void Event_Open() {}
    virtual void Event_Changed() {}
    // InitWithArchive without a look at the item: it is taken as it was
    // stored (no facts, no bookmark), for readers that only want the item.
    void InitWithArchiveUnseen(const QByteArray& archive);

private:
    static Signature SignatureOf(const FileStat& facts);
    // Stores what was seen (`facts`: the permissions, kept apart: a change of
    // them is no change of the file); when the signature differs from what
    // was seen before (or `gone`), drops every cache and raises Changed.
    // Answers whether it did.
    bool Saw(const Signature& now, bool gone, const FileStat& facts);

    // The size of a preview for this object's cell and a scale.
    int PreviewEdge(double scale);
    QImage GetQLThumbRef(int width, int height);
    Picture GetQLThumbnail(int width, int height, bool fit);
    Picture IconByNSWorkspace(bool create);
    // What the item's icon is chosen by, for the main thread: the facts a
    // worker read, or, until they come, the ones known without asking (a
    // first call starts the worker).
    CocoaLibMod::NSWorkSpace::IconFacts KnownIconFacts();
    int RoundedIconSize();
    // Stores a made picture unless the caches were dropped since `generation`.
    void StoreIfCurrent(Picture KavioFile::*field, const Picture& picture, uint64_t generation);

    // The item, or its alias's target when ShouldResolveAlias is set.
    FolderItem Resolved(const FolderItem& item) const;
    // The alias's target when the item is an alias, else the item.
    static FolderItem TargetOf(const FolderItem& item);
    // Whether the name is an alias file's (".alias"), asking nothing.
    static bool IsAliasFileName(const FolderItem& item);
    void KeepResolved(const FolderItem& target) const;

    mutable std::mutex mutex_;
    mutable FolderItem target_;
    mutable QByteArray aliasRecord_;
    // The last look found the item missing (lastSeen_ keeps what it was).
    bool goneSeen_ = false;
    // The alias's target a worker last found, for a file that resolves them.
    mutable bool resolvedKnown_ = false;
    mutable FolderItem resolvedSeen_;
    Signature lastSeen_;
    FileTime createdSeen_; // the birth time seen with lastSeen_
    ItemPermissions::Facts permissions_;
    Picture picPreview_;
    Picture picIcon_;
    std::shared_ptr<const CocoaLibMod::NSWorkSpace::IconFacts> iconFacts_;
    bool iconLookPending_ = false;
    Picture picImg_;
    KavioFileViewRef view_;
    DictionaryRef metaInfo_;
    bool selected_ = false;
    bool notOpenableAsPicture_ = false;
    // Grows whenever the cached pictures are dropped.
    uint64_t generation_ = 0;
};

} // namespace kavio
