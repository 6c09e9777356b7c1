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
// by the loading worker (LoadImgInBackground); it is guarded, a first call
// made on two threads reads the file once, and Img never waits for a read.
// GetEditor is guarded too.
#pragma once

#include "core/geometry/Coordinates.h"
#include "model/KavioFile.h"
#include "picture/viewer/document/EditablePicture.h"
#include "viewers/PictureViewerEditorIF.h"
#include "viewers/status/ItemStatus.h"

#include <QtCore/QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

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
    // (none when the file no longer exists), then kept. Raises
    // NilObjectException without a file, and what reading the file raises
    // (the next call tries again).
    EditablePictureRef GetImg();
    // The editable picture when it was made; nullptr otherwise. Never waits
    // for a read under way.
    EditablePictureRef Img() const;

    // A picture not read yet, first shown reduced (main thread). Reads the
    // stand-in for a view of `view` pixels (ReadPictureStandIn) and starts
    // GetImg on the loading worker; `loaded` runs on the main thread once
    // that read ended, well or not (unless the status is gone by then). True
    // while the stand-in is to be shown: from the call that made it until
    // the read ended. The read starts as soon as the file's header tells
    // that a stand-in is wanted (PlanPictureStandIn), before the stand-in
    // is decoded. False when the picture was read or tried already, when no
    // stand-in is wanted (nothing started: the caller reads the picture
    // itself), and when the stand-in could not be decoded (the caller's
    // GetImg then waits for the read under way).
    bool ShowStandIn(QSize view, std::function<void()> loaded);
    // The stand-in of ShowStandIn (main thread): its picture and the full
    // picture's size; null once the picture was read.
    Picture StandIn() const { return standIn_; }
    QSize StandInFullSize() const { return standInFullSize_; }
    // Drops the current picture of the editable picture from memory; it is
    // read again when wanted.
    void ReleaseImg();
    // The tab's picture editor, made on the first call by the maker the
    // picture viewer registers (PictureViewerMng::SetEditorMaker), then
    // kept; nullptr while no maker is registered. The editor refers to the
    // status weakly.
    PictureViewerEditorRef GetEditor();

    // --- ItemStatus
    QString GetDebugString() const override { return QString(); }
    // Made on the first call and kept: a copy of the file's preview, else of
    // its icon when one is at hand, else a blank 250 x 250 picture. The copy
    // is the tab's own: the window draws the view into it.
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
    mutable std::mutex imgMutex_; // guards img_
    EditablePictureRef img_;
    std::mutex readMutex_; // held while the file is read: one read at a time
    enum class Read { kNotStarted, kRunning, kEnded };
    std::atomic<Read> read_{Read::kNotStarted}; // the background read
    Picture standIn_; // main thread
    QSize standInFullSize_;
    std::mutex editorMutex_; // guards editor_
    PictureViewerEditorRef editor_;
};

class PictureViewerStatusProvider : public ItemStatusProvider {
public:
    ItemStatusRef NewStatus() const override { return std::make_shared<PictureViewerStatus>(); }
};

} // namespace kavio
