// FileChooser: the program's own chooser of a file or a folder, shown by the
// runtime's SaveAsDialog, OpenDialog and SelectFolderDialog. A path field
// shows the folder it is in and a list its entries (folders first, hidden
// names left out, files by the selected name filter), with an Up button and
// the home, Desktop and Pictures folders to go to; below, the name field and
// the filter choice, then Save, Open or Choose, and Cancel.
//
// A disk never holds it: the folder is listed on a counted detached thread
// of its own, the list says "Loading..." until the entries come, and what the
// user accepts is looked at (is it a folder, is something there) on another
// such thread while the accepting button waits disabled; Cancel ends the
// chooser at once whatever the disk does, and a late answer is dropped. The
// main thread itself asks no disk anything: the places come from what the
// program knows of them (the environment's home, the user's folders' list),
// never looked at before they are chosen. A folder that is not there (a
// file's folder removed since) shows the nearest one above it that is.
//
// Names are kept by their bytes: the chooser goes through folders by their
// items, so a name that is not UTF-8 is listed, entered and answered as the
// file system holds it; a name the user types is UTF-8, and the suggested
// name accepted as shown comes back with its own bytes.
//
// What is accepted:
//   Save   a folder's name goes into it; a name where something other than a
//          folder stands asks first whether to replace it ("%1 already
//          exists.\nDo you want to replace it?", Qt's own words); any other
//          name is answered.
//   Open   a folder's name goes into it; an existing file is answered; a
//          name where nothing is says so (Qt's own words) and the chooser
//          stays.
//   Folder the name typed, or the folder shown when it is empty, when it is
//          a folder; else it says so and stays.
// In Save, choosing another name filter gives the name that filter's first
// extension, as Qt's dialog does.
//
// Threads: Run on the main thread only. SetLoadingText from any thread.
#pragma once

#include "runtime/ChooserStop.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QWidget;

namespace kavio {

struct FileChooser {
    enum class Mode { Save, Open, Folder };
    Mode mode = Mode::Open;
    QString title;         // empty: Qt's own for the mode ("Save As", "Open", "Find Directory")
    FolderItem folder;     // the folder shown first; nil: the home folder
    QString name;          // the name suggested, as shown (Save)
    QByteArray nameBytes;  // its bytes, answered when it is accepted as shown; empty: UTF-8
    QString nameLabel;     // the name field's label; empty: Qt's own
    QString lookInLabel;   // the path field's label; empty: Qt's own
    QStringList filters;   // Qt name filters ("TIFF (*.tif *.tiff)"); empty: every file
    ChooserStop stop;
    // The item for a whole path the user typed (absolute, as text); empty:
    // the path taken as UTF-8.
    std::function<FolderItem(const QString& path)> itemForPath;
    // Controls of the caller's shown above the buttons while the chooser
    // runs (a save's options), handed back to their parent, hidden, after.
    QWidget* accessory = nullptr;

    // Shows the chooser, modal, over the active window: the chosen item, or
    // nil for Cancel.
    FolderItem Run() const;

    // The text the list shows while a folder is listed (the program's own
    // words for "Loading...", in the user's language).
    static void SetLoadingText(std::function<QString()> text);
};

// The extension of a name ("tif" for "multi.tif"); empty for none.
QString NameExtension(const QString& name);

} // namespace kavio
