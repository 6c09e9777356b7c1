#include "export/print/kavioPrintingMng.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/threads/WaitForWorker.h"
#include "export/print/WinKavioPrinting.h"
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"

#include <QtPrintSupport/QPageSetupDialog>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

constexpr int64_t kMinThumbSize = 24;
constexpr int64_t kFolderPrintResolution = 288; // four times 72: thumbnails at four times the cell's size

class QtPrintDialogs : public PrintDialogs {
public:
    bool PageSetup(QPrinter& printer) override {
        QPageSetupDialog dialog(&printer);
        return dialog.exec() == QDialog::Accepted;
    }
    bool Print(QPrinter& printer) override {
        QPrintDialog dialog(&printer);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        return dialog.exec() == QDialog::Accepted;
    }
};

std::shared_ptr<PrintDialogs>& Dialogs() {
    static std::shared_ptr<PrintDialogs> dialogs = std::make_shared<QtPrintDialogs>();
    return dialogs;
}

std::shared_ptr<QPrinter>& PS() {
    static std::shared_ptr<QPrinter> ps;
    return ps;
}

// A printer for the print system's default one. Making it reads the print
// system's settings, the user's own among them (in the home folder, which
// may be on a disk that does not answer): on a worker, while the windows
// keep painting. Null when the program began to quit first.
std::shared_ptr<QPrinter> NewPrinter() {
    return WaitForWorker<std::shared_ptr<QPrinter>>("kavio-printer", [] {
               return std::make_shared<QPrinter>(QPrinter::HighResolution);
           }).value_or(nullptr);
}

// The job on the printer once the print dialog was confirmed; null for
// Cancel or a printer that cannot be painted on.
PageGraphicsRef JobAfterDialog(const std::shared_ptr<QPrinter>& printer) {
    if (!printer || !Dialogs()->Print(*printer)) return nullptr;
    // The print dialog may have set another paper or orientation.
    if (printer == PS()) Q_EMIT kavioPrintingMng::Notifier().SetupChanged();
    auto job = std::make_shared<PrinterGraphics>(printer);
    if (!job->IsActive()) {
        ErrMng::LogError(QStringLiteral("kavioPrintingMng"), QStringLiteral("the printer cannot be painted on"));
        return nullptr;
    }
    return job;
}

} // namespace

namespace kavioPrintingMng {

SetupNotifier& Notifier() {
    static SetupNotifier notifier;
    return notifier;
}

std::shared_ptr<PrintDialogs> SetDialogs(std::shared_ptr<PrintDialogs> dialogs) {
    std::shared_ptr<PrintDialogs> old = Dialogs();
    Dialogs() = dialogs ? std::move(dialogs) : std::make_shared<QtPrintDialogs>();
    return old;
}

bool OpenPrinterSetup() {
    if (!PS()) PS() = NewPrinter();
    if (!PS()) return false;
    if (Dialogs()->PageSetup(*PS())) {
        Q_EMIT Notifier().SetupChanged();
        return true;
    }
    PS().reset();
    return false;
}

std::shared_ptr<QPrinter> GetPrinterSetup() {
    if (!PS()) OpenPrinterSetup();
    return PS();
}

std::shared_ptr<QPrinter> CurrentSetup() { return PS(); }

PageGraphicsRef GetPrinter() { return JobAfterDialog(PS() ? PS() : NewPrinter()); }

void PrintImgFiles(const FListRef& list) {
    if (!list || list->Count() == 0) return;
    if (!PS() && !OpenPrinterSetup()) return;
    auto* window = new WinKavioPrinting();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->SetImgFileList(list);
    window->UpdatePreview();
}

FolderGrid FolderGridFor(double pageWidth, double pageHeight, int64_t minWidth, int64_t minHeight) {
    FolderGrid grid;
    // A page smaller than one cell still takes one, shrunk to the page.
    grid.columns = std::max<int64_t>(1, minWidth > 0 ? int64_t(std::trunc(pageWidth / double(minWidth))) : 1);
    grid.rows = std::max<int64_t>(1, minHeight > 0 ? int64_t(std::trunc(pageHeight / double(minHeight))) : 1);
    grid.cellWidth = int64_t(std::trunc(pageWidth / double(grid.columns)));
    grid.cellHeight = int64_t(std::trunc(pageHeight / double(grid.rows)));
    grid.perPage = grid.columns * grid.rows;
    return grid;
}

void PrintKavioFolder(const KavioFolderRef& folder) {
    KavioFileView cell; // the measuring and drawing tool of this print
    if (!PS()) PS() = NewPrinter();
    if (!folder || folder->Count() == 0) return;
    PageGraphicsRef job = JobAfterDialog(PS());
    if (!job) return;

    const KavioFileRef first = folder->GetContentsAtNum(1);
    const KavioFileViewRef firstView = first ? first->FileView() : nullptr;
    cell.SetImgSize(int(std::max<int64_t>(kMinThumbSize, firstView ? firstView->ImgSize() : 0)));
    const FolderGrid grid = FolderGridFor(job->Width(), job->Height(), cell.MinWidth(), cell.MinHeight());
    const int64_t count = folder->Count();
    // All pages: every page an item is left for, the last one partly filled.
    const int64_t pages = (count + grid.perPage - 1) / grid.perPage;
    const int64_t firstPage = std::max<int64_t>(1, job->FirstPage);
    const int64_t lastPage = job->LastPage <= 0 ? pages : job->LastPage;

    int64_t j = (firstPage - 1) * grid.perPage;
    try {
        bool begun = false;
        for (int64_t page = firstPage; page <= lastPage && j < folder->Count(); ++page) {
            // A page is begun only when an item is left for it.
            if (begun) job->NextPage();
            begun = true;
            for (int64_t row = 1; row <= grid.rows; ++row) {
                for (int64_t column = 1; column <= grid.columns; ++column) {
                    ++j;
                    if (j > folder->Count()) break;
                    const KavioFileRef item = folder->GetContentsAtNum(int(j));
                    if (!item) continue;
                    cell.PlotImgView(job->Painter(), *item, grid.cellWidth * (column - 1), grid.cellHeight * (row - 1),
                                     grid.cellWidth, grid.cellHeight, true, kFolderPrintResolution);
                    job->MarkDrawn();
                }
            }
        }
    } catch (const std::exception& e) {
        // The pages drawn so far still go to the printer.
        ErrMng::LogError(QStringLiteral("kavioPrintingMng.PrintKavioFolder"),
                         QStringLiteral("failed at item ") + QString::number(j) + QStringLiteral(" : ") +
                             QString::fromUtf8(e.what()));
        ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), {MC::Act_PrintImg()}),
                                    MC::ErrDetail_c() + QString::fromUtf8(e.what()), MC::OK(), QString(), 3);
    }
}

void ResetForTesting() {
    PS().reset();
    Dialogs() = std::make_shared<QtPrintDialogs>();
}

} // namespace kavioPrintingMng
} // namespace kavio
