// KavioScriptMng: the process-wide state of scripts. A store of values by key
// that scripts fill and read through the global context (texts kept as the
// bytes the script gave, object references, or none), with two fixed system
// values that tell a script which host it runs in, and the target picture
// through which a caller hands the picture to draw on to the graphics context
// its next runner makes.
//
// The store lives in memory from its first use until the program quits; it
// is never written anywhere. Keys ignore letter case. The system values win:
// a script may store a value under a system key, but reading that key gives
// the system value.
//
// Threads: the store may be used from any thread (a mutex guards it); scripts
// run on the main thread and on the workers of plug-in tasks at once. The
// target picture is one slot per thread, so a plug-in task on a worker and
// the settings preview on the main thread never see each other's picture;
// callers set it through ScopedTargetPicture, which clears it again however
// the run ends. Nothing here raises.
#pragma once

#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtCore/QString>

namespace kavio::KavioScriptMng {

// The entry through which a graphics script hands its current picture to the
// script it starts. Unlike the other keys it is one slot per thread (as the
// target picture is), so a nested run on one thread never meets the picture
// of a run on another; nil until set.
inline constexpr const char* kGraphicsHandOverKey = "__Graphics_Param_TargetP";

// Makes the store anew: no script values, the two system values.
void Init();
// Stores the value (a String, an object, or nil) under the key, replacing an
// earlier one; a nil value keeps the key without a value. Never writes a
// system value.
void SetPref(const QString& key, const Variant& value);
// The system value of the key, else the script value, else nil.
Variant GetPref(const QString& key);
// Whether the store holds the key (system keys included), with or without a
// value.
bool HasKey(const QString& key);

// The picture the next graphics context made on this thread receives; nil
// when none is set.
Picture TargetPicture();
void SetTargetPicture(Picture picture);

// Sets this thread's target picture for the object's lifetime and clears it
// afterwards, also when the run fails.
class ScopedTargetPicture {
public:
    explicit ScopedTargetPicture(Picture picture) { SetTargetPicture(std::move(picture)); }
    ~ScopedTargetPicture() { SetTargetPicture(nullptr); }
    ScopedTargetPicture(const ScopedTargetPicture&) = delete;
    ScopedTargetPicture& operator=(const ScopedTargetPicture&) = delete;
};

} // namespace kavio::KavioScriptMng
