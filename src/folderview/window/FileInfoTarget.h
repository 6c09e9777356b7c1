// FileInfoTarget: the file the floating file-information window is to show.
// The folder windows set it on every status they apply (the current file,
// else the current folder), whether that window is open or not; the
// file-information module registers a hook at start-up that retargets its
// window. The target is kept here, so a module registered later starts from
// the last target set (Get).
//
// Main thread only. Set passes on what the hook raises (the target is kept
// before the hook runs).
#pragma once

#include "model/KavioFile.h"

#include <functional>

namespace kavio::FileInfoTarget {

using RetargetHook = std::function<void(const KavioFileRef& file)>;

// The file last set; nullptr when none.
KavioFileRef Get();
// Keeps the file and hands it to the registered hook, if any.
void Set(const KavioFileRef& file);
// An empty hook removes the registered one.
void SetRetargetHook(RetargetHook hook);
// Forgets the target and the hook (tests).
void Clear();

} // namespace kavio::FileInfoTarget
