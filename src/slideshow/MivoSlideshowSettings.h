// MivoSlideshowSettings: everything about one slideshow except its windows:
// the user's settings (interval, transition and its length, auto-play,
// repeat, full screen, background colour), the play list, the position in it
// and the pick-up and delete marks set while watching. The default settings
// (MivoSlideshowMng::DefaultSetting) are one instance, stored in the
// application preferences through Archive; each running slideshow has a
// clone of them, which also carries the play list, position and marks.
//
// The archive: the binary archive text of a dictionary tagged
// "class:MivoSlideshowSettings" = True, then "EffectLength", "Interval"
// (Doubles), "IsAutoPlay", "IsRepeat", "IsFullScreen" (Booleans),
// "Transition" (the transition's name, MivoSlideshowMng::NameForTransition)
// and "BackgroundColor" (a Colour), in that order. The play list, the
// position and the marks are not archived.
//
// Marks are kept per file object (identity, not path), in the order the
// files were first asked for; giving Files another list drops them all.
//
// Threads: main thread only.
// Failures: Archive, InitWithArchive and Clone pass on what the archive code
// raises (a text that is no archive, a value that does not convert);
// InitWithArchive may then have taken some values already. ItemStatus
// without a current picture logs and answers nullptr. FilesHasMark never
// raises: a failure is logged and answered with an empty list.
// Ownership: owns its list, transition and marks; the transition is shared
// with the slide view while a show runs.
#pragma once

#include "coreimage/filters/ZbCITransition.h"
#include "model/KFList.h"
#include "runtime/Object.h"
#include "runtime/Variant.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace kavio {

// The marks of one picture.
struct MivoSlideshowItemStatus {
    bool IsPickedup = false; // "MarkPickup": listed in a new pick-up list at the end
    bool IsDeleted = false;  // "MarkDelete": moved to the trash at the end, after a question
};
using MivoSlideshowItemStatusRef = std::shared_ptr<MivoSlideshowItemStatus>;

class MivoSlideshowSettings;
using MivoSlideshowSettingsRef = std::shared_ptr<MivoSlideshowSettings>;

class MivoSlideshowSettings : public Object, public Archivable {
public:
    static constexpr const char* kFullTypeName = "MivoSlideshowSettings";

    QString FullTypeName() const override { return QString::fromLatin1(kFullTypeName); }

    QByteArray Archive() const override;
    // Takes over the settings of an archive. An archive of another class
    // changes nothing; a missing entry keeps its value; Interval and
    // EffectLength are held to their ranges (NaN: the default); an empty
    // "Transition" keeps the transition, an unknown one drops it (the next
    // read of Transition makes a flash).
    void InitWithArchive(const QByteArray& archive) override;
    // The same settings with a transition of their own, an empty play list,
    // position 0 and no marks.
    MivoSlideshowSettingsRef Clone() const;

    // The marks of the file, made on first request; for nullptr those of the
    // current picture (Files at ImageIndex), nullptr (logged) when there is
    // none.
    MivoSlideshowItemStatusRef ItemStatus(const KavioFileRef& file);
    // A new list of the pictures whose mark "MarkPickup" or "MarkDelete"
    // (letter case ignored) is set; empty for any other name.
    KFListRef FilesHasMark(const QString& markName) const;

    // Never nullptr: an empty list is made when there is none.
    KFListRef Files() const;
    // Another list drops every mark; the list already there changes nothing.
    void SetFiles(KFListRef list);
    // Never nullptr: a flash transition at its defaults is made when there is none.
    ZbCoreImage::ZbCITransitionRef Transition() const;
    void SetTransition(ZbCoreImage::ZbCITransitionRef transition) { _Transition = std::move(transition); }

    // The ranges of the settings dialog's sliders, in seconds. Stored values
    // are held to them as they are read (one that is no number gives the
    // default), so the timers never get a length out of range.
    static constexpr double kDefaultInterval = 4;
    static constexpr double kMinInterval = 0.1;
    static constexpr double kMaxInterval = 13;
    static constexpr double kDefaultEffectLength = 2;
    static constexpr double kMinEffectLength = 0.1;
    static constexpr double kMaxEffectLength = 10;

    double Interval = kDefaultInterval;         // seconds a picture stays before auto-play moves on
    double EffectLength = kDefaultEffectLength; // seconds of one transition
    bool IsRepeat = false;
    int64_t ImageIndex = 0;  // 0-based position in Files
    bool IsAutoPlay = true;
    bool IsFullScreen = true;
    Color BackgroundColor{0, 0, 0};

private:
    mutable KFListRef _Files;
    mutable ZbCoreImage::ZbCITransitionRef _Transition;
    // The marks, in the order the files were first asked for.
    std::vector<std::pair<KavioFileRef, MivoSlideshowItemStatusRef>> statusOrder_;
    std::unordered_map<const KavioFile*, MivoSlideshowItemStatusRef> statusTable_;
    bool hasStatusTable_ = false;
};

} // namespace kavio
