// IncrementalFileSearch: the search field of a folder window's toolbar. For
// now a plain text field of the folder window's look (bordered, white, no
// spell checking, no length limit); the search itself, its result list and
// the kinds of its entries ("crdir": an item of TargetFolder, "history": a
// folder of the visited-folder history, "spotlight": a result found on the
// whole computer) come with the folder search.
//
// SearchFocused is raised when an entry of the result list becomes the
// highlighted one, SearchSelected when the user picks one; both carry the
// entry's file and its kind.
//
// Main thread only; nothing raises.
#pragma once

#include "model/KavioFolder.h"

#include <QtWidgets/QLineEdit>

namespace kavio {

class IncrementalFileSearch : public QLineEdit {
    Q_OBJECT
public:
    explicit IncrementalFileSearch(QWidget* parent = nullptr);

    // The folder whose items the search lists as "crdir" entries.
    KavioFolderRef TargetFolder;

Q_SIGNALS:
    void SearchFocused(const kavio::KavioFileRef& file, const QString& kind);
    void SearchSelected(const kavio::KavioFileRef& file, const QString& kind);
};

} // namespace kavio
