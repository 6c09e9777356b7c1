// ChooserStop: a button of a chooser (SelectFolderDialog, OpenDialog) beside
// its own OK and Cancel, for the one who opened it to end what it was doing:
// a running script offers "Stop Script" in every chooser it opens. Pressing
// it runs `pressed` and closes the chooser as Cancel does (the nil item).
//
// The button goes into Qt's own file dialog: a chooser that offers it is
// never the desktop's native one, which takes no button of ours.
//
// Main thread only.
#pragma once

#include <QtCore/QString>
#include <functional>

class QFileDialog;

namespace kavio {

struct ChooserStop {
    QString caption;              // empty: no such button
    std::function<void()> pressed; // run when it is pressed

    // Adds the button to the dialog (before it is shown) when a caption is set.
    void AddTo(QFileDialog& dialog) const;
};

} // namespace kavio
