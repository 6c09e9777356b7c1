/*
 * Recolours a whole picture by HSV or RGB amounts. The settings reach params_ from the
 * constructor, the dialog or an archive, and a run takes one snapshot of them at its start. The
 * run computes rows into a scratch image, with a gate that reports progress and passes on a cancel
 * request, and swaps the scratch into the picture at the very end. Settings are exchanged under
 * the mutex as a whole struct, so a reader does not see half of a change.
 */
#include "picture/edit/TPicEditChangeColor.h"

#include "core/errors/ErrMng.h"
#include "core/util/NumberFormat.h"
#include "messages/MC.h"
#include "picture/edit/LineProgress.h"
#include "picture/edit/PicEditClasses.h"
#include "picture/edit/PicEditDialogs.h"
#include "picture/edit/PicEditServices.h"
#include "picture/edit/PictureResizer.h"

#include <QtCore/QScopeGuard>
#include <exception>

namespace kavio {

namespace {
const QString kSettingSender = QStringLiteral("TPicEditChangeColorHSV");
const QString kHSVPattern = QStringLiteral("###.#");
} // namespace

TPicEditChangeColor::TPicEditChangeColor(const Picture& target, int64_t colorMode, double a, double b, double c)
    : paramTargetImg_(target) {
    PicEditClasses::RegisterClasses();
    // The mode is stored unchecked: a value such as 5 fills r, g and b here, yet a run then skips
    // the colour work and finishes with the picture unchanged.
    if (colorMode != ModeHSV) {
        params_.r = a, params_.g = b, params_.b = c;
    } else {
        params_.h = a, params_.s = b, params_.v = c;
    }
    params_.colorMode = colorMode;
    SetTaskName(MC::Act_AdjustColor());
}

TPicEditChangeColor::Params TPicEditChangeColor::Settings() const {
    std::lock_guard lock(mutex_);
    return params_;
}

void TPicEditChangeColor::TaskCanceledEdit() { SetTaskInfo(MC::Msg_Task_WaitForStop_r()); }

// Keeps exceptions of the dialog step from reaching the caller: they are logged and give false,
// the same answer as a cancel.
bool TPicEditChangeColor::SettingRequested(const Picture& picture) {
    try {
        return AskSettings(picture);
    } catch (const std::exception& e) {
        ErrMng::LogError(kSettingSender, QStringLiteral("ERROR@Setting"));
        ErrMng::LogError(kSettingSender, e);
    }
    return false;
}

bool TPicEditChangeColor::AskSettings(const Picture& picture) {
    // Gives the dialog a small picture to recolour: a source of 800 × 400 is limited by its width
    // and becomes 200 × 100.
    const PictureResizer resizer = PictureResizer::CreateMaxPixelResizer(200, 190);
    if (!picture) return false;
    const Picture reduced = resizer.Resize(picture);
    if (!reduced) return false;
    auto dialog = PicEditDialogs::NewSettingDialog(PicEditDialogs::ChangeColorHSV(), kSettingSender);
    if (!dialog) return false;
    dialog->ShowWithPreviwPicture(reduced, nullptr);
    const DictionaryRef d = dialog->GetSettingDict();
    dialog->CloseSetting();
    // Tested after CloseSetting, so the exception does not leave the dialog open.
    if (!d) throw NilObjectException(QStringLiteral("no settings from the colour dialog"));
    if (!d->Value(QStringLiteral("UserSelectedOK")).BooleanValue()) return false;
    if (!d->HasKey(QStringLiteral("AnsExchangeType"))) return false;
    const QString type = d->Value(QStringLiteral("AnsExchangeType")).StringValue();
    const auto number = [&d](const char* key) { return d->Value(QString::fromLatin1(key)).DoubleValue(); };
    // Starts from the current settings, so the group the dialog did not answer keeps its values:
    // an HSV answer leaves r, g and b as they were.
    Params p = Settings();
    if (type.compare(QLatin1String("HSV"), Qt::CaseInsensitive) == 0) {
        // The dialog speaks in hundredths: H 50 becomes 0.5, half a turn of the hue circle, and S
        // 120 becomes a factor of 1.2.
        p.h = number("H") / 100.0;
        p.s = number("S") / 100.0;
        p.v = number("V") / 100.0;
        p.colorMode = ModeHSV;
    } else if (type.compare(QLatin1String("RGB"), Qt::CaseInsensitive) == 0) {
        p.r = number("R");
        p.g = number("G");
        p.b = number("B");
        p.colorMode = ModeRGB;
    }
    {
        // The block ends the lock before SetPreviewOfResult is called.
        std::lock_guard lock(mutex_);
        params_ = p;
    }
    SetPreviewOfResult(reduced);
    return true;
}

Picture TPicEditChangeColor::RunPictureTask(const Picture& picture) {
    // The run's own picture is not held: a later run of this object (the
    // repeated last edit) must not find the picture of an earlier one.
    const Picture held = paramTargetImg_.Get();
    const Picture target = held ? held : picture;
    if (!target) return nullptr;
    const Params p = Settings();
    if (p.colorMode == ModeHSV || p.colorMode == ModeRGB) {
        const bool hsv = p.colorMode == ModeHSV;
        SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), hsv ? MC::Act_AdjustColorHSV() : MC::Act_AdjustColorRGB()));
        // A reference, not a copy: assigning to it below changes the picture object that the
        // caller holds.
        QImage& image = target->Image();
        QImage scratch(image.size(), image.format());
        // Compares the two null states instead of testing the scratch alone: an empty source gives
        // an empty scratch, which is no failure, while a null scratch for a real image means the
        // allocation failed.
        if (scratch.isNull() != image.isNull()) {
            ErrMng::LogError(FullTypeName(), QStringLiteral("Cant create scratch image: Width=%1,Height=%2")
                                                 .arg(image.width())
                                                 .arg(image.height()));
            SetErrorCode(ErrorNoResult);
            return nullptr;
        }
        // Rows done so far, reported before each row and at the end; a cancel
        // request seen before the report stops the walk after it, so one
        // that comes while a row is worked on stops after that row.
        LineProgress rows([this](int percent) { ReportProgress(percent); }, CancelFlag(), 0, 1, image.height(),
                          false);
        const auto gate = [this, &rows] {
            const bool go = !CancelFlag().load(std::memory_order_acquire);
            rows.Next();
            return go;
        };
        const bool done = hsv ? PicEditServices::ChangeColorHSVRows(image, scratch, p.h, p.s, p.v, gate)
                              : PicEditServices::ChangeColorRGBRows(image, scratch, p.r, p.g, p.b, gate);
        // The second look at the flag catches a cancel that arrives after the last gate. All rows
        // are done by then, so progress goes to 100, but the picture is still untouched and the
        // run counts as aborted.
        if (!done || CancelFlag().load(std::memory_order_acquire)) {
            if (done) ReportProgress(100);
            SetTaskInfo(MC::Aborted());
            return nullptr;
        }
        if (!image.isNull()) {
            // A QImage made from size and format does not take over the source's resolution, so it
            // is copied before the swap; without this the picture would lose its print size.
            scratch.setDotsPerMeterX(image.dotsPerMeterX());
            scratch.setDotsPerMeterY(image.dotsPerMeterY());
            image = std::move(scratch);
        }
    }
    ReportFinished();
    // Reached by finished runs alone, so a cancelled one keeps the constructor's picture. Once it
    // is forgotten, a later run works on the picture passed to it.
    paramTargetImg_.Forget();
    return target;
}

QString TPicEditChangeColor::Summary(const Params& p) const {
    const QString space = QStringLiteral(" ");
    if (p.colorMode != ModeHSV)
        return MC::R_c() + Variant(p.r).StringValue() + space + MC::G_c() + Variant(p.g).StringValue() + space +
               MC::B_c() + Variant(p.b).StringValue();
    return MC::Hue_c() + FormatNumber(p.h, kHSVPattern) + space + MC::Sat_c() + FormatNumber(p.s, kHSVPattern) +
           space + MC::Bright_c() + FormatNumber(p.v, kHSVPattern);
}

DictionaryRef TPicEditChangeColor::ArchiveTask() const {
    const Params p = Settings();
    DictionaryRef d = Dictionary::Create();
    d->SetValue(QStringLiteral("Class:TPicEditChangeColor"), true);
    d->SetValue(QStringLiteral("ParamR"), p.r);
    d->SetValue(QStringLiteral("ParamG"), p.g);
    d->SetValue(QStringLiteral("ParamB"), p.b);
    d->SetValue(QStringLiteral("ParamH"), p.h);
    d->SetValue(QStringLiteral("ParamS"), p.s);
    d->SetValue(QStringLiteral("ParamV"), p.v);
    d->SetValue(QStringLiteral("ParamColorMode"), p.colorMode);
    d->SetValue(QStringLiteral("ArchiveInfoText"), Summary(p));
    return d;
}

void TPicEditChangeColor::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!settings || !settings->HasKey(QStringLiteral("Class:TPicEditChangeColor"))) return;
    // Read in order: a missing setting raises, those before it are kept.
    Params p = Settings();
    // Runs on every way out, an exception included, and stores p as far as it was filled. If
    // ParamH is missing, r, g and b are new while h, s, v and the mode keep their old values. It
    // must be declared after p, since locals are destroyed in reverse order.
    const auto keep = qScopeGuard([&] {
        std::lock_guard lock(mutex_);
        params_ = p;
    });
    const auto value = [&settings](const char* key) { return settings->Value(QString::fromLatin1(key)); };
    p.r = value("ParamR").DoubleValue();
    p.g = value("ParamG").DoubleValue();
    p.b = value("ParamB").DoubleValue();
    p.h = value("ParamH").DoubleValue();
    p.s = value("ParamS").DoubleValue();
    p.v = value("ParamV").DoubleValue();
    p.colorMode = value("ParamColorMode").IntegerValue();
}

} // namespace kavio
