/*
 * Starts slideshows, keeps the one default settings object and translates between transitions and
 * their stored names. A folder is turned into a play list of its image files; the list then goes
 * into a clone of the defaults, from which the show is created. Reading and writing settings
 * archives calls back into TransitionForName and NameForTransition, so the names in the table are
 * part of the stored format.
 */
#include "slideshow/MivoSlideshowMng.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "core/prefs/AppPref.h"
#include "slideshow/SlideTransitions.h"
#include "slideshow/WinMivoSlideSetting.h"

#include <functional>

namespace kavio::MivoSlideshowMng {

namespace {

using ZbCoreImage::ZbCITransitionRef;

const QString kDefaultSetting = QStringLiteral("DefaultSetting");

MivoSlideshowSettingsRef& Defaults() {
    static MivoSlideshowSettingsRef settings;
    return settings;
}

template <class Sub, class Peak>
ZbCITransitionRef Through(Peak peak) {
    // The effect sits inside a dissolve as its sub-filter; peak goes unchanged to the constructor
    // of Sub, for example 3.0 for the Gaussian blur.
    auto t = std::make_shared<ZbCIDissolveTransition>();
    t->SetSubFilter(std::make_shared<Sub>(peak));
    return t;
}

struct Row {
    const char* name;
    // Called at each lookup, so that settings built from the same name do not share a transition
    // object.
    std::function<ZbCITransitionRef()> make;
    bool listed;
};

// The table, in the order names are tested.
const std::vector<Row>& Table() {
    static const std::vector<Row> rows = {
        {"CIDissolveTransition", [] { return std::make_shared<ZbCIDissolveTransition>(); }, true},
        {"CIModTransition", [] { return std::make_shared<ZbCIModTransition>(); }, true},
        {"CIPageCurlTransition", [] { return std::make_shared<ZbCIPageCurlTransition>(); }, false},
        {"CIFlashTransition", [] { return std::make_shared<ZbCIFlashTransition>(); }, true},
        {"CICrystallize", [] { return Through<ZbCICrystallizeSubFilter>(25); }, true},
        {"CIExposureAdjust", [] { return Through<ZbCIExposureAdjustSubFilter>(5.0); }, true},
        {"CIGaussianBlur", [] { return Through<ZbCIGaussianBlurSubFilter>(3.0); }, true},
        {"CIBloom", [] { return Through<ZbCIBloomSubFilter>(20.0); }, true},
        {"CIPixellate", [] { return Through<ZbCIPixellateSubFilter>(30.0); }, true},
        {"CIZoomBlur", [] { return Through<ZbCIZoomBlurSubFilter>(25.0); }, true},
    };
    return rows;
}

} // namespace

QStringList TransitionNames() {
    // Each name here needs a row in Table(), or TransitionForName answers nullptr for it.
    // CIPageCurlTransition has a row but is left out: it is not offered, yet still loads from
    // stored settings.
    return {QStringLiteral("CIDissolveTransition"), QStringLiteral("CIModTransition"),
            QStringLiteral("CIFlashTransition"),    QStringLiteral("CIGaussianBlur"),
            QStringLiteral("CIZoomBlur"),           QStringLiteral("CIExposureAdjust"),
            QStringLiteral("CIBloom"),              QStringLiteral("CICrystallize"),
            QStringLiteral("CIPixellate")};
}

ZbCITransitionRef TransitionForName(const QString& name) {
    for (const Row& row : Table()) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) return row.make();
    }
    return nullptr;
}

QString NameForTransition(const ZbCITransitionRef& transition) {
    if (!transition) return {};
    // The sub-filter is asked first: a transition made by Through is a dissolve on the outside,
    // and its own name would lose the effect when stored.
    if (const auto& sub = transition->SubFilter()) {
        if (const ZbCoreImage::ZbCIFilterRef filter = sub->Filter()) return filter->GetFilterName();
    }
    return transition->GetFilterName();
}

MivoSlideshowSettingsRef DefaultSetting() {
    MivoSlideshowSettingsRef& settings = Defaults();
    if (settings) return settings;
    try {
        const DictionaryRef stored = AppPref::AppPref_GetDict(QString::fromLatin1(AppPref::Keys::SlideshowMng));
        if (stored && stored->HasKey(kDefaultSetting)) {
            // Read into a separate object and taken over only when complete, so an exception half
            // way leaves no partly loaded defaults.
            auto read = std::make_shared<MivoSlideshowSettings>();
            read->InitWithArchive(stored->Value(kDefaultSetting).ToBytes());
            settings = std::move(read);
        }
    } catch (...) {
        // Unreadable stored settings: the built-in defaults, without a word.
        settings.reset();
    }
    if (!settings) settings = std::make_shared<MivoSlideshowSettings>();
    return settings;
}

bool OpenSettingWindow() {
    try {
        bool ok = false;
        {
            WinMivoSlideSetting dialog;
            ok = dialog.ShowSettingModal(DefaultSetting());
        }
        if (!ok) return false;
        const QString key = QString::fromLatin1(AppPref::Keys::SlideshowMng);
        // An existing dictionary is extended rather than replaced, so other entries under this key
        // survive.
        DictionaryRef d = AppPref::AppPref_GetDict(key);
        if (!d) d = Dictionary::Create();
        d->SetValue(kDefaultSetting, Variant::FromBytes(DefaultSetting()->Archive()));
        AppPref::AppPref_SetDict(key, d);
    } catch (...) {
        ErrMng::LogError(QStringLiteral("MivoSlideshoeMng"), QStringLiteral("fail to show and save settings."));
    }
    return false;
}

MivoSlideshowRef OpenSlideshow(const KavioFolderRef& folder) {
    if (!folder) return nullptr;
    const int n = folder->Count();
    // Contents are numbered from 1. Without a selection the show starts at the first item; with
    // several, the first selected one counts.
    int start = 1;
    for (int i = 1; i <= n; ++i) {
        const KavioFileRef item = folder->GetContentsAtNum(i);
        if (item && item->IsSelected()) {
            start = i;
            break;
        }
    }
    auto list = std::make_shared<KFList>();
    for (int k = 0; k < n; ++k) {
        // Goes once round the folder from start: with n = 5 and start = 4, i runs 4, 5, 1, 2, 3. A
        // selected item that is no image is skipped, and the show begins with the next image.
        const int i = (start - 1 + k) % n + 1;
        const KavioFileRef item = folder->GetContentsAtNum(i);
        // By the name the folder listed it under: the disk is not asked here.
        if (item && BasicFileInfo::FInfo_IsImageFile(item->LastKnownTrueItem())) list->AddFile(item);
    }
    return OpenSlideshow(list);
}

MivoSlideshowRef OpenSlideshow(const KFListRef& list) {
    // A folder without images ends here too, as its play list arrives empty.
    if (!list || list->Count() == 0) {
        ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Cannot(), MC::SlideShow()), MC::FillMsg(MC::Msg_None(), MC::Img()),
                                    MC::OK(), QString(), 3);
        return nullptr;
    }
    // Cloned so that this show's position, marks and auto-play changes do not reach the defaults.
    // The list is set before Create opens the windows.
    const MivoSlideshowSettingsRef settings = DefaultSetting()->Clone();
    settings->SetFiles(list);
    const MivoSlideshowRef show = MivoSlideshow::Create(settings);
    show->Show();
    return show;
}

void ResetForTesting() { Defaults().reset(); }

} // namespace kavio::MivoSlideshowMng
