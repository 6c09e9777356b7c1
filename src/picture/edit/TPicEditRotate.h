// TPicEditRotate: the edit that turns a picture by any angle about its
// centre (ParamAngle in degrees; positive turns the content counter-clockwise
// on screen), on a canvas of the same size (the corners cut off) or of the
// turned picture's bounding box (ParamShouldResizeCanvas), filling what the
// picture does not cover with ParamBGColor. Nearest pixel, no interpolation:
// the mapping of PicEditServices::TurnPictureWithRadian. It answers a new
// picture and leaves the one it is given unchanged.
//
// Settings step (main thread): the rotation dialog from PicEditDialogs with
// the picture as its preview; OK takes "R", "Resize", "BackC" and the
// dialog's preview of the result; Cancel, or no dialog registered, answers
// false and changes nothing.
//
// Run: the constructor's picture, else the run's; neither gives error code 4
// and nullptr. The picture is let go as the run starts, so a later run of the
// same object takes its own input. Progress before result row y is
// trunc(y ÷ H × 100), then 100; a cancel request is seen before the next row
// and answers nullptr. A result that cannot be made ends with 10000
// (PicEditTask). Archive: "Class:TPicEditRotate", "ParamAngle",
// "ParamBGColor", "ParamShouldResizeCanvas", "ArchiveInfoText" (class 2005);
// reading an archive with the tag but without a setting raises
// KeyNotFoundException to the caller, the settings before it read.
//
// Threads: as PicEditTask; the settings are set before the task is queued.
#pragma once

#include "picture/edit/PicEditTask.h"

namespace kavio {

class TPicEditRotate : public PicEditTask, public NOTAttachParam {
public:
    // 30 degrees, same canvas, opaque black.
    TPicEditRotate() : TPicEditRotate(nullptr, 30.0, false, Color{}) {}
    TPicEditRotate(const Picture& picture, double angle, bool resizeCanvas, Color background);

    QString FullTypeName() const override { return QStringLiteral("TPicEditRotate"); }

    double ParamAngle() const;
    bool ParamShouldResizeCanvas() const;
    Color ParamBGColor() const;
    Picture ParamImg() const { return paramImg_.Get(); }

protected:
    Picture RunPictureTask(const Picture& picture) override;
    bool SettingRequested(const Picture& picture) override;
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;

private:
    struct Params {
        double angle = 30.0;
        bool resizeCanvas = false;
        Color background;
    };
    Params Settings() const;

    mutable std::mutex mutex_; // guards params_
    Params params_;
    HeldPicture paramImg_;
};

} // namespace kavio
