// The settings dialogs of the picture edits, as the edits reach them. The
// dialogs belong to the picture-edit dialogs, a later part of the program,
// which registers a factory for each at start-up; tests register fakes.
//
//  - The colour-adjustment dialog ("ChangeColorHSV") and the resize dialog
//    ("PictureResizer"), keyed by the name under which each keeps its
//    settings: PicEditSettingExecutable (PicEditTask.h).
//  - The rotation dialog: PicEditTurnDialog below.
//  - The custom filter dialog ("FilterCustom"): PicEditFilterDialog below.
//
// A settings step that finds no factory logs "ERROR@Setting" with the
// dialog's name under its own sender and answers false: the edit is dropped,
// never run with settings nobody chose.
//
// Threads: the factories are registered and called on any thread (guarded),
// but the dialogs they make are shown on the main thread only. The factory
// is called on the caller's thread, once per settings step; the caller owns
// the dialog it answers.
#pragma once

#include "picture/edit/PicEditTask.h"
#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtCore/QString>
#include <functional>
#include <memory>

namespace kavio {

// The rotation dialog, as the rotate edit drives it (main thread): the
// preview picture is set, the dialog runs modally until OK or Cancel, then
// the settings are read and the dialog is closed.
class PicEditTurnDialog {
public:
    virtual ~PicEditTurnDialog() = default;
    // The picture to preview on (ParmPreviewPic).
    virtual void SetParmPreviewPic(const Picture& picture) = 0;
    // Returns when OK or Cancel hid the dialog.
    virtual void ShowModal() = 0;
    // A copy of the settings: "R" (Integer, whole degrees, -359 to 359),
    // "Resize" (Boolean, enlarge the canvas), "BackC" (Color),
    // "UserSelectedOK" (Boolean, true only after OK).
    virtual DictionaryRef GetSettingDict() = 0;
    // The last preview of the result it drew, or nullptr.
    virtual Picture GetPreviewOfResult() = 0;
    virtual void Close() = 0;
};

// The custom filter dialog, as the filter edit drives it (main thread): the
// picture to preview on is given, the dialog runs modally, then its settings
// and its preview of the result are read and it is closed.
class PicEditFilterDialog {
public:
    virtual ~PicEditFilterDialog() = default;
    virtual void SetPreviewSource(const Picture& picture) = 0;
    // Returns when the user left the dialog.
    virtual void ShowModal() = 0;
    // A copy of the settings: "UserSelectedOK" (Boolean, true only after
    // OK), "FilterString" (the chosen filter in PictureFilter's text form).
    virtual DictionaryRef GetSettingDict() = 0;
    // Its preview of the result, or nullptr.
    virtual Picture GetPreviewOfresult() = 0;
    virtual void Close() = 0;
};

namespace PicEditDialogs {

// The names under which the two dialogs keep their settings.
inline QString ChangeColorHSV() { return QStringLiteral("ChangeColorHSV"); }
inline QString PictureResizer() { return QStringLiteral("PictureResizer"); }
inline QString FilterCustom() { return QStringLiteral("FilterCustom"); }

using SettingFactory = std::function<std::unique_ptr<PicEditSettingExecutable>()>;
using TurnFactory = std::function<std::unique_ptr<PicEditTurnDialog>()>;
using FilterFactory = std::function<std::unique_ptr<PicEditFilterDialog>()>;

// Installs the factory of the named dialog (an empty function removes it);
// returns the one it replaces.
SettingFactory SetSettingDialogFactory(const QString& name, SettingFactory factory);
TurnFactory SetTurnDialogFactory(TurnFactory factory);
FilterFactory SetFilterDialogFactory(FilterFactory factory);

// A new dialog; nullptr (logged under `sender` as "ERROR@Setting: no
// dialog <name>") when no factory is registered or it made none.
std::unique_ptr<PicEditSettingExecutable> NewSettingDialog(const QString& name, const QString& sender);
std::unique_ptr<PicEditTurnDialog> NewTurnDialog(const QString& sender);
std::unique_ptr<PicEditFilterDialog> NewFilterDialog(const QString& sender);

} // namespace PicEditDialogs

} // namespace kavio
