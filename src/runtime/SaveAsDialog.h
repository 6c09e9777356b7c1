// SaveAsDialog: the runtime's save dialog. The caller sets the folder it
// opens in, the suggested name, a prompt, a title and a filter (a text of
// registered file-type names joined by ";", as FileType's concatenation
// makes it), then ShowModal asks the user for a file and answers it, or the
// nil item when the user cancelled.
//
// What asks the user is replaceable: the default shows the program's own
// chooser (FileChooser, which no disk holds) with one name filter per
// registered type of the filter text; SetRunner installs another one (tests
// answer with a script). The dialog never writes anything.
//
// A user who types a path gives text, and a name that is not UTF-8 does not
// survive that trip. The dialog therefore knows the bytes of what it shows:
// the folder it opens in and a suggested name given as bytes come back with
// those bytes when the user accepts them as shown (ItemForAnswer; the
// chooser goes through folders by their bytes). Before it accepts a name
// where a file stands (judged by the item the answer gives, by its bytes),
// the chooser asks whether to replace it, in Qt's own words: a name that is
// not UTF-8 asks as any other does.
//
// Threads: ShowModal on the main thread only (a worker hands it over with
// MainThreadCallbackExecutor). SetRunner from any thread.
#pragma once

#include "runtime/DialogRunner.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kavio {

class SaveAsDialog {
public:
    FolderItem InitialDirectory; // nil: the dialog's own default
    QString SuggestedFileName;   // as shown (see SuggestName for a file's name)
    QString PromptText;
    QString Title;
    QString Filter;

    // The chosen file, or the nil item for Cancel.
    FolderItem ShowModal() const;

    // Suggests a name as the file system holds it: SuggestedFileName shows
    // it decoded, and accepted unchanged it comes back with these bytes.
    void SuggestName(const QByteArray& nameBytes);
    // The bytes SuggestName was given while SuggestedFileName still shows
    // them; empty otherwise.
    QByteArray SuggestedNameBytes() const;
    // The item for a path the user accepted as text: the folder the dialog
    // opened in and the suggested name, where the path holds them as they
    // were shown, keep their own bytes; anything typed is taken as UTF-8.
    // Nil for an empty path.
    FolderItem ItemForAnswer(const QString& path) const;

    // The Qt name filters for the filter text (FileTypeRegistry::NameFilters),
    // the suggested name's extension first in each filter that holds it: the
    // chooser gives the name it shows the first extension of the filter the
    // user selects, and ShowModal selects the first filter that holds it, so
    // the suggested name is shown as it is.
    QStringList NameFilters() const;

    // Takes the dialog as set up and answers the chosen file or nil. An
    // empty runner restores the chooser; the previous one is returned.
    using Runner = DialogRunner<SaveAsDialog, FolderItem>::Runner;
    static Runner SetRunner(Runner runner);

    // Installs a runner for the lifetime of the object (tests).
    using ScopedRunner = DialogRunner<SaveAsDialog, FolderItem>::Scoped;

private:
    QByteArray suggestedBytes_; // the name SuggestName was given
};

} // namespace kavio
