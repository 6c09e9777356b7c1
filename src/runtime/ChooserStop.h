// ChooserStop: a button of a chooser (SelectFolderDialog, OpenDialog) beside
// its own OK and Cancel, for the one who opened it to end what it was doing:
// a running script offers "Stop Script" in every chooser it opens. Pressing
// it runs `pressed` and closes the chooser as Cancel does (the nil item).
//
// Main thread only.
#pragma once

#include <QtCore/QString>
#include <functional>

class QDialog;
class QDialogButtonBox;

namespace kavio {

struct ChooserStop {
    QString caption;              // empty: no such button
    std::function<void()> pressed; // run when it is pressed

    // Adds the button to the dialog's buttons (before it is shown) when a
    // caption is set.
    void AddTo(QDialogButtonBox& buttons, QDialog& dialog) const;
};

} // namespace kavio
