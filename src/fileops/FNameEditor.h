// FNameEditor: renaming one file or folder from a folder window. OpenEditor
// decides whether the item may be renamed here and opens the rename sheet
// (WinFileNameEdit) over the window; the rename happens later, in the sheet.
//
// Refused, with nothing shown: no window or file, a file that is gone, an
// invisible item (a name starting with "."), a locked item (it or its folder
// not writable), or an item whose display name is neither its name nor the
// beginning of it. Links are renamed as themselves. Main thread only.
#pragma once

#include "model/KavioFile.h"

#include <QtCore/QString>

class QWidget;

namespace kavio {

class WinFileNameEdit;

namespace FNameEditor {

// Opens the sheet; `text` replaces the default heading when not empty.
// Answers the sheet shown (it deletes itself when it closes), or nullptr when
// the item may not be renamed here.
WinFileNameEdit* OpenEditor(QWidget* window, const KavioFileRef& file, const QString& text);

} // namespace FNameEditor
} // namespace kavio
