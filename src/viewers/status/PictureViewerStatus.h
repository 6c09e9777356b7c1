// PictureViewerStatus: the status of a picture-window tab at one step of its
// history: the picture file it shows and how (zoom, picture size, scroll
// position, selection), its icon, the picture that stands for the tab, and,
// made on first use, the tab's editable picture with its undo steps.
// PictureViewerStatusProvider makes new ones for the tab tables of picture
// windows. Picture tabs have no shared defaults: InitAppearance and ToDefault
// do nothing.
//
// Stored form (Archive): a dictionary tagged "class:PictureViewerStatus" with
// "File" (the file object, stored by its class as its path), "ImgSize"
// (Double), "InfoText" (String), "ScrollPosition" (16 bytes: x, y) and
// "Selection" (32 bytes: x, y, w, h), each a signed 64-bit little-endian
// integer. Zoom, icon, thumbnail, the picture and its undo steps are not
// stored: a restored tab reads its picture again on first use.
//
// InitWithArchive never raises: every key is required, and the first one
// missing or of the wrong kind ends the restore there (what was read before
// stays), logged under "PictureViewerStatus" ("アーカイブの展開に失敗しました").
//
// Threads: the main thread owns the fields. GetImg is also called by the
// tab's edits on the picture viewers' worker once the picture exists, and
// the loading worker reads the picture (StartReading); the read is guarded,
// a first call made on two threads reads the file once, and Img never waits
// for a read. GetEditor is guarded too.
#pragma once

#include "core/errors/LeftOutFiles.h"
#include "core/geometry/Coordinates.h"
#include "model/KavioFile.h"
#include "picture/viewer/document/EditablePicture.h"
#include "runtime/PictureCopyRequest.h"
#include "viewers/PictureViewerEditorIF.h"
#include "viewers/status/ItemStatus.h"
#include "viewers/status/PictureReadPlan.h"

#include <QtCore/QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kavio {

class PictureViewerStatus;
using PictureViewerStatusRef = std::shared_ptr<PictureViewerStatus>;
using EditablePictureRef = std::shared_ptr<EditablePicture>;

class PictureViewerStatus : public ItemStatus {
public:
    PictureViewerStatus() = default;
    // Writes "Closed" to the developer log.
    ~PictureViewerStatus() override;

    QString FullTypeName() const override { return QStringLiteral("PictureViewerStatus"); }

    KavioFileRef File;
    QString InfoText;
    Picture Icon;
    double ImgSize = 1.0;
    Coordinates::sRect Selection;
    Coordinates::sPoint ScrollPosition;
    double Scale = 0.0; // 1.0 is 100 %; 0 or less: not set yet

    // The tab's editable picture, made on the first call with the undo depth
    // of the picture-viewer settings and the picture read from the file
    // (none when the file no longer exists, cannot be read, or holds a
    // picture larger than a picture may be: ReadFaultText tells which),
    // then kept. Raises NilObjectException without a file, and what else
    // reading the file raises (the next call tries again).
    EditablePictureRef GetImg();
    // The editable picture when it was made; nullptr otherwise. Never waits
    // for a read under way.
    EditablePictureRef Img() const;
    // Why the tab shows no picture, or only part of one, in the user's
    // words: "“big.jpg” cannot be shown: too large to be shown (30000 ×
    // 30000).", "... damaged or cut short.", the reason a file cannot be
    // read at all (no permission, gone, empty), or that only the part of a
    // damaged file that could be read is shown. Empty while the picture is
    // not read, and when it was read whole. Main thread.
    QString ReadFaultText() const;
    // Whether the read gave no picture at all (too large, or the file could
    // not be read; ReadFaultText says which). Any thread.
    bool ReadGaveNoPicture() const;

    // --- reading in the background (main thread)
    // Starts reading a picture not read yet on the loading worker, with the
    // zoomed copy `copy` asks for (its size at the zoom that fits, the
    // colour of what is not decoded yet) made from the same decode. Nothing
    // is read on the calling thread, not even the file's header: the worker
    // learns the picture's size first (ReadingSize, HeaderSize), then reads
    // it, so that a disk that answers slowly holds no window. `changed` runs
    // on the main thread once the size is known, each time the copy has
    // grown (StandIn) and once the read ended, well or not (unless the
    // status is gone by then). True while the read runs (from the call that
    // started it until it ended); False when the picture was read or tried
    // already, and without a file.
    // A picture read already whose current step has left memory (released
    // at a tab switch, an undo step kept on disk) is brought back the same
    // way: on the loading worker, from its swap file or its file, `changed`
    // running once it is back, after each release; a step that could not be
    // had again is not tried again (it shows nothing rather than being read
    // on every refresh).
    bool StartReading(PictureCopyRequest copy, std::function<void()> changed);
    // True from StartReading's start of a read (or reload) until it ended.
    bool IsReading() const { return read_.load() == Read::kRunning; }
    // The picture's size (as shown) while it is read, once the worker has
    // learnt it; empty otherwise.
    QSize ReadingSize() const { return IsReading() ? readingSize_ : QSize(); }
    // While the read runs, the copy as far as it has come (at the copy's
    // size); null before and after.
    Picture StandIn() const { return standIn_; }
    // The zoomed copy made with the picture the read gave, handed over once
    // (null afterwards, or when none was made).
    Picture TakePictureCopy() { return std::exchange(pictureCopy_, nullptr); }
    // The picture's size as the tab shows it (turned by its orientation
    // unless pictures are read as stored), from the file's header, learnt
    // once per file and way of reading on a worker (main thread). Empty
    // without a readable file, and until the worker's answer has come: the
    // tab's window is redrawn then.
    QSize HeaderSize() const;
    // The editable picture when its picture is in memory; nullptr while a
    // read runs (a first read, or the picture brought back after a release),
    // before any read and when the picture could not be brought back. Asks
    // no disk and waits for no read (main thread).
    EditablePictureRef ImgWithoutWaiting();
    // Drops the current picture of the editable picture from memory; it is
    // read again when wanted. Nothing while a read runs.
    void ReleaseImg();
    // The tab's picture editor, made on the first call by the maker the
    // picture viewer registers (PictureViewerMng::SetEditorMaker), then
    // kept; nullptr while no maker is registered. The editor refers to the
    // status weakly.
    PictureViewerEditorRef GetEditor();

    // --- ItemStatus
    QString GetDebugString() const override { return QString(); }
    // Made on the first call and kept: a copy of the file's preview when the
    // thumbnail cache holds one, else of its icon when one is at hand, else
    // a blank 250 x 250 picture. The copy is the tab's own: the window draws
    // the view into it. Nothing is decoded here: without a cached preview,
    // one is asked for in the background for a tab whose picture is not
    // read, and takes the place of the first picture once it arrives, when
    // that tab is still not read (its window is then redrawn).
    Picture GetThumbnail() const override;
    void InitAppearance(const ItemStatusRef&) override {}
    // Keeps the picture itself, unscaled.
    void SetThumbnail(const Picture& picture) override { thumbnail_ = picture; }
    void ToDefault() override {}
    // The file's display name (the name it was last seen under when it is
    // gone); the "file not found" text without a file.
    QString GetDisplayName() const override;
    QString GetInfoText() const override { return InfoText; }

    // --- Archivable. Archive raises what the dictionary archive raises.
    QByteArray Archive() const override;
    void InitWithArchive(const QByteArray& archive) override;

private:
    mutable Picture thumbnail_;
    mutable std::mutex imgMutex_; // guards the four below
    EditablePictureRef img_;
    // What kept the read from giving the whole picture.
    enum class ReadFault { kNone, kTooLarge, kDamaged, kUnread };
    ReadFault fault_ = ReadFault::kNone;
    std::optional<LeftOutFiles::Why> unread_; // kUnread: why, when the file cannot be read at all
    QSize tooLarge_;                          // kTooLarge: the picture's size, from its header
    // The plan of the read of the tab's file as far as it is known (see
    // HeaderSize); `known` tells whether the worker's answer has come.
    // Nothing is read here.
    const PictureReadPlan& Plan(bool* known = nullptr) const;
    // Keeps the worker's plan when it is still for the tab's file read the
    // way it was asked for.
    bool KeepPlan(const KavioFileRef& file, bool asStored, const PictureReadPlan& plan) const;
    void AskForPlan() const;
    // The editable picture, read now (with the copy asked for, if any).
    EditablePictureRef ReadImg(const PictureCopyRequest& request, Picture* copy);
    void AskForPreview() const;
    bool StartReloading(const EditablePictureRef& img, std::function<void()> changed);

    std::mutex readMutex_; // held while the file is read: one read at a time
    enum class Read { kNotStarted, kRunning, kEnded };
    std::atomic<Read> read_{Read::kNotStarted}; // the background read
    // Main thread:
    QSize readingSize_;
    // The copy as it grows, from the reading thread to the main thread.
    std::mutex partialMutex_;
    Picture partial_;
    bool partialPosted_ = false;
    // HeaderSize's answer, for this file read this way; asked of a worker
    // once, known when its answer has come.
    mutable PictureReadPlan plan_;
    mutable KavioFileRef planFile_;
    mutable bool planAsStored_ = false;
    mutable bool planAsked_ = false;
    mutable bool planKnown_ = false;
    Picture standIn_;
    Picture pictureCopy_;
    int64_t lostStep_ = 0; // a step StartReloading could not bring back
    mutable bool previewAsked_ = false;
    std::mutex editorMutex_; // guards editor_
    PictureViewerEditorRef editor_;
};

class PictureViewerStatusProvider : public ItemStatusProvider {
public:
    ItemStatusRef NewStatus() const override { return std::make_shared<PictureViewerStatus>(); }
};

} // namespace kavio
