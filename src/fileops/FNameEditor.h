// FNameEditor: renaming one file or folder from a folder window. OpenEditor
// decides whether the item may be renamed here and opens the rename sheet
// (WinFileNameEdit) over the window; the rename happens later, in the sheet.
//
// Refused, with nothing shown: no window or file, a file that is gone, an
// invisible item (a name starting with "."), or an item whose display name is
// neither its name nor the beginning of it. Refused, with a stop message that
// says why: an item the system would not let the user rename (its folder
// locked or not writable for the user, another user's item in a sticky
// folder, an immutable item). Links are renamed as themselves. Main thread
// only: the item's facts are read on a worker while the window keeps
// answering (WaitForWorker).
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
