// TPicEditResizer: the edit that resizes a picture with a PictureResizer
// (ParamResizer; by default 100 % × 100 %, stretched: a same-size copy). It
// answers a new picture and leaves the one it is given unchanged.
//
// Settings step (main thread): the resize dialog ("PictureResizer" in
// PicEditDialogs) on the picture; OK answers true and, when the settings
// hold "Resizer", takes that resizer archive; Cancel, or no dialog
// registered, answers false and keeps the settings.
//
// Run: the constructor's picture, else the run's; neither gives error code 4
// and nullptr. Sizes the resizer refuses (it logs why) or a canvas it cannot
// make end with error code 5 and nullptr. The run's own picture is never
// held, and the constructor's is forgotten after a successful run, so a
// later run of the same object resizes its own input. No progress steps: 100
// at the end; the drawing is not cancelled part-way.
//
// Archive: the tag "class:TPicEditResizer", "Resizer" (the resizer's archive
// bytes), "ArchiveInfoText" ("サイズの調整 "); class number 2008. Another
// tag logs "Invalid SignedDict", a "Resizer" that cannot be read logs "fail
// to Resizer.InitWithArchive"; neither raises, the settings stay.
//
// Threads: as PicEditTask; the settings are set before the task is queued.
#pragma once

#include "picture/edit/PicEditTask.h"
#include "picture/edit/PictureResizer.h"

#include <optional>

namespace kavio {

class TPicEditResizer : public PicEditTask, public NOTAttachParam {
public:
    TPicEditResizer() : TPicEditResizer(nullptr, std::nullopt) {}
    // Without a resizer: 100 × 100 percent, stretched, no clip.
    TPicEditResizer(const Picture& picture, std::optional<PictureResizer> resizer);

    QString FullTypeName() const override { return QStringLiteral("TPicEditResizer"); }

    // A copy of the resize setting.
    PictureResizer ParamResizer() const;
    Picture ParamImg() const { return paramImg_.Get(); }

protected:
    Picture RunPictureTask(const Picture& picture) override;
    bool SettingRequested(const Picture& picture) override;
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;

private:
    mutable std::mutex mutex_; // guards paramResizer_
    PictureResizer paramResizer_;
    HeldPicture paramImg_;
};

} // namespace kavio
