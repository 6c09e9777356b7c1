// Scripted answers to the save dialog as a user gives them by typing a
// path, which comes back as text.
#pragma once

#include "runtime/SaveAsDialog.h"

#include <QtCore/QString>

namespace kavio::test {

// A user who accepts the dialog as it is shown: the suggested name in the
// folder it opened in, or in `elsewhere` when it opens in its own default.
inline FolderItem AcceptAsShown(const SaveAsDialog& d, const QString& elsewhere) {
    const QString folder = d.InitialDirectory.IsNull() ? elsewhere : d.InitialDirectory.NativePath();
    return d.ItemForAnswer(folder + QLatin1Char('/') + d.SuggestedFileName);
}

} // namespace kavio::test
