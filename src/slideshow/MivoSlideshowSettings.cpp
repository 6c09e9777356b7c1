/*
 * Holds what one slideshow needs besides its windows, turns the lasting part into an archive and
 * back, and keeps the marks. Archive and InitWithArchive mirror each other through the same keys,
 * and Clone is one followed by the other. ItemStatus hands out marks as shared objects that the
 * caller changes in place, and FilesHasMark later collects the files from them. The play list and
 * the transition are made on first read if none was set.
 */
#include "slideshow/MivoSlideshowSettings.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "slideshow/MivoSlideshowMng.h"
#include "slideshow/SlideTransitions.h"

#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

const QString kEffectLength = QStringLiteral("EffectLength");
const QString kInterval = QStringLiteral("Interval");
const QString kIsAutoPlay = QStringLiteral("IsAutoPlay");
const QString kIsRepeat = QStringLiteral("IsRepeat");
const QString kIsFullScreen = QStringLiteral("IsFullScreen");
const QString kTransition = QStringLiteral("Transition");
const QString kBackgroundColor = QStringLiteral("BackgroundColor");

// A stored length of time held to the dialog's range; NaN gives the default.
double Held(double seconds, double low, double high, double fallback) {
    // NaN is tested first because its comparisons are false and clamp would let it through. With
    // the Interval range of 0.1 to 13 and default 4, 60 gives 13, 0.02 gives 0.1 and NaN gives 4.
    return std::isnan(seconds) ? fallback : std::clamp(seconds, low, high);
}

} // namespace

QByteArray MivoSlideshowSettings::Archive() const {
    const DictionaryRef d = DictionaryServices::CreateSignedDict(*this);
    d->SetValue(kEffectLength, EffectLength);
    d->SetValue(kInterval, Interval);
    d->SetValue(kIsAutoPlay, IsAutoPlay);
    d->SetValue(kIsRepeat, IsRepeat);
    d->SetValue(kIsFullScreen, IsFullScreen);
    d->SetValue(kTransition, MivoSlideshowMng::NameForTransition(Transition()));
    d->SetValue(kBackgroundColor, BackgroundColor);
    return DictionaryServices::Description(d);
}

void MivoSlideshowSettings::InitWithArchive(const QByteArray& archive) {
    using DictionaryServices::GetValue;
    const DictionaryRef d = DictionaryServices::CreateWithDescription(archive);
    if (!DictionaryServices::CheckSignedDict(d, *this)) return;
    // The present value is passed as the fallback, which is how a missing entry leaves a setting
    // alone.
    EffectLength = Held(GetValue(d, kEffectLength, EffectLength).DoubleValue(), kMinEffectLength, kMaxEffectLength,
                        kDefaultEffectLength);
    Interval = Held(GetValue(d, kInterval, Interval).DoubleValue(), kMinInterval, kMaxInterval, kDefaultInterval);
    IsAutoPlay = GetValue(d, kIsAutoPlay, IsAutoPlay).BooleanValue();
    IsRepeat = GetValue(d, kIsRepeat, IsRepeat).BooleanValue();
    IsFullScreen = GetValue(d, kIsFullScreen, IsFullScreen).BooleanValue();
    BackgroundColor = GetValue(d, kBackgroundColor, BackgroundColor).ColorValue();
    const QString name = GetValue(d, kTransition, QString()).StringValue();
    if (!name.isEmpty()) SetTransition(MivoSlideshowMng::TransitionForName(name));
}

MivoSlideshowSettingsRef MivoSlideshowSettings::Clone() const {
    auto clone = std::make_shared<MivoSlideshowSettings>();
    // Only what Archive writes and InitWithArchive reads gets across, so a new setting missing
    // from either would not reach a running show. The transition is rebuilt from its name alone.
    clone->InitWithArchive(Archive());
    return clone;
}

MivoSlideshowItemStatusRef MivoSlideshowSettings::ItemStatus(const KavioFileRef& file) {
    hasStatusTable_ = true;
    KavioFileRef target = file;
    // An index below 0 or above the int range becomes -1 instead of being narrowed, since
    // narrowing could hit a real picture: 4294967296 would turn into 0.
    if (!target) target = Files()->GetFileAtIndex(ImageIndex < 0 || ImageIndex > INT32_MAX ? -1 : int(ImageIndex));
    if (!target) {
        ErrMng::LogError(QStringLiteral("MivoSlideshowSettings.ItemStatus"),
                         QStringLiteral("Cant return ItemStatus. current target file is unspecified."));
        return nullptr;
    }
    const auto it = statusTable_.find(target.get());
    if (it != statusTable_.end()) return it->second;
    auto status = std::make_shared<MivoSlideshowItemStatus>();
    statusTable_.emplace(target.get(), status);
    // The vector keeps the file alive, so the address used as key in statusTable_ cannot pass to
    // another file. Both containers hold the same status object.
    statusOrder_.emplace_back(target, status);
    return status;
}

KFListRef MivoSlideshowSettings::FilesHasMark(const QString& markName) const {
    auto list = std::make_shared<KFList>();
    if (markName.isEmpty() || !hasStatusTable_) return list;
    try {
        const bool pickup = markName.compare(QLatin1String("MarkPickup"), Qt::CaseInsensitive) == 0;
        const bool trash = markName.compare(QLatin1String("MarkDelete"), Qt::CaseInsensitive) == 0;
        // Walks the vector rather than the map, whose order is unspecified, so the result follows
        // the order of first request. A file with both marks turns up under either name.
        for (const auto& [file, status] : statusOrder_) {
            if (!file || !status) continue;
            if ((pickup && status->IsPickedup) || (trash && status->IsDeleted)) list->AddFile(file);
        }
        return list;
    } catch (const std::exception& e) {
        // The marks decide what is listed and what is trashed: a failure must
        // leave a trace before the empty answer.
        ErrMng::LogError(QStringLiteral("MivoSlideshowSettings.FilesHasMark"), e);
        return std::make_shared<KFList>();
    }
}

KFListRef MivoSlideshowSettings::Files() const {
    if (!_Files) _Files = std::make_shared<KFList>();
    return _Files;
}

void MivoSlideshowSettings::SetFiles(KFListRef list) {
    // Compared by identity, not contents. A nullptr is accepted, as Files() then makes an empty
    // list; ImageIndex stays as it is.
    if (list == _Files) return;
    _Files = std::move(list);
    statusTable_.clear();
    statusOrder_.clear();
}

ZbCoreImage::ZbCITransitionRef MivoSlideshowSettings::Transition() const {
    if (!_Transition) {
        auto flash = std::make_shared<ZbCIFlashTransition>();
        flash->SetDefaults();
        _Transition = std::move(flash);
    }
    return _Transition;
}

} // namespace kavio
