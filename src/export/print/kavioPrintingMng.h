// kavioPrintingMng: the module through which the program prints. It keeps
// the one printer setup shared by all printing (PS: made on first use,
// dropped when the user cancels a page setup, never saved), offers the page
// setup and the print dialog on it, opens the print-setting window for a
// list of pictures, and prints a folder as the thumbnail grid draws it, page
// after page.
//
// The two system dialogs sit behind PrintDialogs, which tests replace (a PDF
// printer with a page range). A job is a PrinterGraphics: it goes to the
// printer when its last holder lets go; a job on which nothing was drawn is
// aborted instead of sent blank.
//
// Main thread only.
#pragma once

#include "core/lists/FList.h"
#include "export/print/PageGraphics.h"
#include "model/KavioFolder.h"

#include <QtCore/QObject>
#include <memory>

class QPrinter;

namespace kavio {

// The page setup and the print dialog. Both answer whether the user
// confirmed; the print dialog leaves the chosen printer, output and page
// range (fromPage/toPage, 0 for all) in the printer.
class PrintDialogs {
public:
    virtual ~PrintDialogs() = default;
    virtual bool PageSetup(QPrinter& printer) = 0;
    virtual bool Print(QPrinter& printer) = 0;
};

namespace kavioPrintingMng {

// Says when the shared setup was changed by the user: a page setup or a
// print dialog confirmed (not when it is dropped). The print-setting windows
// show its page again.
class SetupNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void SetupChanged();
};
SetupNotifier& Notifier();

// Replaces the dialogs (tests); null restores Qt's. Returns the previous ones.
std::shared_ptr<PrintDialogs> SetDialogs(std::shared_ptr<PrintDialogs> dialogs);

// The page setup for the shared setup (made first when there is none): true
// for OK; Cancel drops the setup.
bool OpenPrinterSetup();
// The shared setup, asking for a page setup first when there is none; null
// when that was cancelled.
std::shared_ptr<QPrinter> GetPrinterSetup();
// The shared setup as it is (null when there is none); never asks.
std::shared_ptr<QPrinter> CurrentSetup();
// The print dialog for the shared setup (the default settings while there
// is none; no setup is made): the job, or null when cancelled.
PageGraphicsRef GetPrinter();

// Opens a print-setting window for the pictures of the list (nothing for an
// empty list, or when the first page setup is cancelled).
void PrintImgFiles(const FListRef& list);

// Prints the folder's items as thumbnail cells over the chosen pages (all:
// every page, the last one partly filled). Nothing for an empty folder or a
// cancelled dialog. A failure midway is logged and told; the pages drawn
// still go.
void PrintKavioFolder(const KavioFolderRef& folder);

// The grid of a folder print: the smallest cell for the thumbnail size, as
// many as fit (at least one column and one row, shrunk to the page when it
// is smaller), widened to fill the page.
struct FolderGrid {
    int64_t columns = 0, rows = 0;
    int64_t cellWidth = 0, cellHeight = 0;
    int64_t perPage = 0;
};
FolderGrid FolderGridFor(double pageWidth, double pageHeight, int64_t minWidth, int64_t minHeight);

// Drops the shared setup and restores the dialogs (tests).
void ResetForTesting();

} // namespace kavioPrintingMng
} // namespace kavio
