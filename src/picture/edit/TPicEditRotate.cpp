/*
 * Turns a picture row by row with one set of angle, canvas and background settings. The dialog and
 * archive steps replace that set under mutex_; the run and the archive each work from a single
 * copy of it. The run works out the geometry first, makes the canvas from it, then lets TurnRows
 * fill the rows while LineProgress reports and watches for a cancel request.
 */
#include "picture/edit/TPicEditRotate.h"

#include "messages/MC.h"
#include "picture/edit/LineProgress.h"
#include "picture/edit/MPicMng.h"
#include "picture/edit/PicEditClasses.h"
#include "picture/edit/PicEditDialogs.h"
#include "picture/edit/PicEditServices.h"
#include "platform/imaging/PictureFactory.h"

#include <QtCore/QScopeGuard>

namespace kavio {

TPicEditRotate::TPicEditRotate(const Picture& picture, double angle, bool resizeCanvas, Color background)
    : params_{angle, resizeCanvas, background}, paramImg_(picture) {
    PicEditClasses::RegisterClasses();
    SetTaskName(MC::Act_RotateImg());
}

// Copies all three settings under one lock, so they belong together. Code that needs more than one
// should call this once: the single getters lock anew each time and could straddle a change.
TPicEditRotate::Params TPicEditRotate::Settings() const {
    std::lock_guard lock(mutex_);
    return params_;
}

double TPicEditRotate::ParamAngle() const { return Settings().angle; }
bool TPicEditRotate::ParamShouldResizeCanvas() const { return Settings().resizeCanvas; }
Color TPicEditRotate::ParamBGColor() const { return Settings().background; }

bool TPicEditRotate::SettingRequested(const Picture& picture) {
    auto dialog = PicEditDialogs::NewTurnDialog(FullTypeName());
    if (!dialog) return false;
    dialog->SetParmPreviewPic(picture);
    dialog->ShowModal();
    const DictionaryRef settings = dialog->GetSettingDict();
    const Picture preview = dialog->GetPreviewOfResult();
    dialog->Close();
    if (!settings || !settings->Lookup(QStringLiteral("UserSelectedOK"), false).BooleanValue()) return false;
    SetPreviewOfResult(preview);
    // Filled as a local first: if a value raises, params_ has not been touched.
    Params p;
    p.angle = settings->Value(QStringLiteral("R")).DoubleValue();
    p.resizeCanvas = settings->Value(QStringLiteral("Resize")).BooleanValue();
    p.background = settings->Value(QStringLiteral("BackC")).ColorValue();
    std::lock_guard lock(mutex_);
    params_ = p;
    return true;
}

Picture TPicEditRotate::RunPictureTask(const Picture& picture) {
    const Picture held = paramImg_.Get();
    const Picture source = held ? held : picture;
    if (!source) {
        SetErrorCode(ErrorNoPicture);
        return nullptr;
    }
    SetTaskInfo(MC::Prepareing_r());
    // The local source still holds the picture for this run, so a cancelled or failed run leaves
    // nothing behind for the next.
    paramImg_.Forget();
    const Params p = Settings();
    const auto geometry = PicEditServices::TurnGeometryFor(
        source->Width(), source->Height(), PicEditServices::ChangeAngleToRadian(p.angle), p.resizeCanvas);
    Picture result = imaging::NewPictureLike(source, geometry.ResultWidth(), geometry.ResultHeight());
    if (!result) {
        SetErrorCode(ErrorNoResult);
        return nullptr;
    }
    // One step per result row, not source row: with a result 200 rows high, 25 percent is reported
    // before row 50.
    LineProgress rows([this](int percent) { ReportProgress(percent); }, CancelFlag(), 0, 1,
                      geometry.ResultHeight(), false);
    if (!PicEditServices::TurnRows(source->Image(), result->Image(), geometry, p.background,
                                   [&rows] { return rows.Next(); }))
        return nullptr;
    ReportFinished();
    paramImg_.Forget();
    return result;
}

DictionaryRef TPicEditRotate::ArchiveTask() const {
    const Params p = Settings();
    DictionaryRef d = Dictionary::Create();
    d->SetValue(QStringLiteral("Class:TPicEditRotate"), true);
    d->SetValue(QStringLiteral("ParamAngle"), p.angle);
    d->SetValue(QStringLiteral("ParamBGColor"), p.background);
    d->SetValue(QStringLiteral("ParamShouldResizeCanvas"), p.resizeCanvas);
    d->SetValue(QStringLiteral("ArchiveInfoText"), MC::Act_RotateImg());
    return d;
}

void TPicEditRotate::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!settings || !settings->HasKey(QStringLiteral("Class:TPicEditRotate"))) return;
    // Read in order: a missing setting raises, those before it are kept.
    Params p = Settings();
    // Runs on the normal way out and also when a Value call raises: with "ParamAngle" present but
    // "ParamBGColor" missing, the new angle is stored beside the old background and canvas choice.
    // mutex_ is not held while the values are read.
    const auto keep = qScopeGuard([&] {
        std::lock_guard lock(mutex_);
        params_ = p;
    });
    p.angle = settings->Value(QStringLiteral("ParamAngle")).DoubleValue();
    p.background = settings->Value(QStringLiteral("ParamBGColor")).ColorValue();
    p.resizeCanvas = settings->Value(QStringLiteral("ParamShouldResizeCanvas")).BooleanValue();
}

} // namespace kavio
