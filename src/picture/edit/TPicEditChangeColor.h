// TPicEditChangeColor: the edit that changes the colours of a whole picture,
// by an HSV adjustment (ParamColorMode 0: hue + ParamH of the circle,
// saturation × ParamS, value × ParamV) or an RGB one (mode 1: ParamR,
// ParamG, ParamB added, truncated, limited to 0..255); any other mode
// changes nothing. Every pixel keeps its alpha. The parameterless edit is
// HSV with all three 0: black.
//
// Settings step (main thread): the colour dialog ("ChangeColorHSV" in
// PicEditDialogs) on a copy of the picture fitted into 200 × 190; OK with
// "AnsExchangeType" "HSV" takes "H", "S", "V" divided by 100, "RGB" takes
// "R", "G", "B" as they are, another type keeps the settings and still
// answers true. Cancel, a missing entry, no dialog registered or any error
// answers false (errors logged "ERROR@Setting" under
// "TPicEditChangeColorHSV").
//
// Run: the constructor's picture (ParamTargetImg), else the run's, which is
// then held until the run ends; neither gives nullptr. The new colours are
// worked out in a scratch image and put into the picture only when every row
// is done, so a cancelled run leaves it as it was: Progress after each row is
// trunc(rows done ÷ height × 100), a cancel request is seen after the row in
// work and answers nullptr with "中断されました". A finished run answers the
// same picture object, changed, and forgets it. A scratch image that cannot
// be had ends with error code 5.
//
// Archive: "Class:TPicEditChangeColor", "ParamR", "ParamG", "ParamB",
// "ParamH", "ParamS", "ParamV" (doubles), "ParamColorMode" (integer),
// "ArchiveInfoText" (a summary for people, never read); class number 2000.
// Reading raises KeyNotFoundException for a missing setting, those before it
// read.
//
// Threads: as PicEditTask; the settings are set before the task is queued.
#pragma once

#include "picture/edit/PicEditTask.h"

namespace kavio {

class TPicEditChangeColor : public PicEditTask {
public:
    static constexpr int ModeHSV = 0;
    static constexpr int ModeRGB = 1;

    struct Params {
        double r = 0, g = 0, b = 0;
        double h = 0, s = 0, v = 0;
        int64_t colorMode = ModeHSV;
    };

    TPicEditChangeColor() : TPicEditChangeColor(nullptr, ModeHSV, 0, 0, 0) {}
    // Mode 0 takes a, b, c as H, S, V; any other mode as R, G, B.
    TPicEditChangeColor(const Picture& target, int64_t colorMode, double a, double b, double c);

    QString FullTypeName() const override { return QStringLiteral("TPicEditChangeColor"); }

    Params Settings() const;
    Picture ParamTargetImg() const { return paramTargetImg_.Get(); }

protected:
    Picture RunPictureTask(const Picture& picture) override;
    bool SettingRequested(const Picture& picture) override;
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;
    void TaskCanceledEdit() override;

private:
    bool AskSettings(const Picture& picture);
    QString Summary(const Params& p) const;

    mutable std::mutex mutex_; // guards params_
    Params params_;
    HeldPicture paramTargetImg_;
};

} // namespace kavio
