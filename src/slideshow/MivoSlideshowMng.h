// MivoSlideshowMng: how the rest of the program starts slideshows and edits
// the default slideshow settings, and the table of named transitions.
//
// The defaults are read from the application preferences on first use
// ("Class:MivoSlideshowMng", entry "DefaultSetting": the settings archive,
// MivoSlideshowSettings.h) and kept for the rest of the run; missing,
// foreign or unreadable stored settings give the built-in defaults without a
// word. They are written back at once when the settings dialog is confirmed,
// never at quit.
//
// Transitions are stored by name only: the Core Image name of the transition,
// or for a dissolve through an animated filter that filter's name.
//
// Threads: main thread only.
// Failures: see each function.
#pragma once

#include "coreimage/filters/ZbCITransition.h"
#include "slideshow/MivoSlideshowSettings.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kavio::MivoSlideshowMng {

// The nine transitions offered, in the order lists show them (a new list on
// every call): "CIDissolveTransition", "CIModTransition",
// "CIFlashTransition", "CIGaussianBlur", "CIZoomBlur", "CIExposureAdjust",
// "CIBloom", "CICrystallize", "CIPixellate".
QStringList TransitionNames();
// A new transition for a name of the list or "CIPageCurlTransition"
// (letter case ignored); nullptr for any other name. Raises what making the
// filters raises.
ZbCoreImage::ZbCITransitionRef TransitionForName(const QString& name);
// The name that builds a transition of the same kind: the sub-filter's
// filter's name when it has one, else its own; empty for nullptr.
QString NameForTransition(const ZbCoreImage::ZbCITransitionRef& transition);

// The default settings: the same object for the whole run.
MivoSlideshowSettingsRef DefaultSetting();
// Shows the settings dialog on the default settings and stores them when the
// user confirms. Any failure is logged ("fail to show and save settings.").
// Always false.
bool OpenSettingWindow();

// Forgets the default settings (tests).
void ResetForTesting();

} // namespace kavio::MivoSlideshowMng
