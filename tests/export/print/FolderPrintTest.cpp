// Printing a folder as thumbnail cells into a PDF: the grid, the pages a
// range gives, and the shared page setup.
#include "PrintFixture.h"

#include "folderview/panels/KavioFileView.h"
#include "model/KavioFolderMng.h"
#include "support/QtPrinters.h"

namespace kavio::print_test {
namespace {

// Whether anything but white lies in the area.
bool Inked(const QImage& page, const QRect& area) {
    for (int y = area.top(); y <= area.bottom() && y < page.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200) return true;
    return false;
}

class FolderPrintTest : public ::testing::Test {
protected:
    void SetUp() override { KavioFileView::RegisterFactory(); }

    // A folder of n text files "f01.txt" ..., its first cell's thumbnail size set.
    KavioFolderRef Folder(int n, int thumbSize = 40) {
        const QString path = dir_.filePath(QStringLiteral("folder%1").arg(++made_));
        QDir().mkpath(path);
        for (int i = 1; i <= n; ++i) test::WriteAll(path + QStringLiteral("/f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        KavioFolderRef folder = KavioFolderMng::NewKavioFolder(FolderItem(path));
        if (n > 0) folder->GetContentsAtNum(1)->FileView()->SetImgSize(thumbSize);
        return folder;
    }
    // Prints the folder on pages that hold 4 x 5 cells of size 40.
    void Print(const KavioFolderRef& folder, int from = 0, int to = 0) {
        printing.dialogs->page = QSizeF(600, 250);
        printing.dialogs->from = from;
        printing.dialogs->to = to;
        QFile::remove(printing.Pdf());
        kavioPrintingMng::PrintKavioFolder(folder);
    }

    ScopedPdfPrinting printing;

private:
    QTemporaryDir dir_;
    int made_ = 0;
};

TEST_F(FolderPrintTest, TheGridFillsThePageWithAtLeastOneCell) {
    struct Row {
        const char* label;
        double w, h;
        int64_t minW, minH;
        int64_t columns, rows, cellW, cellH;
    };
    const Row rows[] = {
        {"size 40 on 600 x 800", 600, 800, 146, 46, 4, 17, 150, 47},
        {"size 24 on 600 x 800", 600, 800, 130, 30, 4, 26, 150, 30},
        {"a page smaller than a cell", 100, 20, 146, 46, 1, 1, 100, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const auto grid = kavioPrintingMng::FolderGridFor(r.w, r.h, r.minW, r.minH);
        EXPECT_EQ(grid.columns, r.columns);
        EXPECT_EQ(grid.rows, r.rows);
        EXPECT_EQ(grid.cellWidth, r.cellW);
        EXPECT_EQ(grid.cellHeight, r.cellH);
        EXPECT_EQ(grid.perPage, r.columns * r.rows);
    }
    // The first item's size is raised to 24 at the least.
    KavioFileView cell;
    cell.SetImgSize(24);
    EXPECT_EQ(cell.MinWidth(), 130);
    EXPECT_EQ(cell.MinHeight(), 30);
}

TEST_F(FolderPrintTest, AllPagesPrintEveryItemAndNoBlankPage) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    struct Row {
        const char* label;
        int items, from, to;
        int pages;
        int firstItem, lastItem;
    };
    const Row rows[] = {
        {"45 items on 20 cells", 45, 0, 0, 3, 1, 45},
        {"40 items: no blank third page", 40, 0, 0, 2, 1, 40},
        {"10 items: the partial page prints", 10, 0, 0, 1, 1, 10},
        {"range 2 to 2", 45, 2, 2, 1, 21, 40},
        {"range 3 to 4 of 30: nothing", 30, 3, 4, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Print(Folder(r.items), r.from, r.to);
        EXPECT_EQ(PdfPages(printing.Pdf()), r.pages);
        if (r.pages == 0) continue;
        // The last page printed holds lastItem - firstItem + 1 - (pages - 1) x 20
        // cells, drawn from its top.
        const int onLast = r.lastItem - r.firstItem + 1 - (r.pages - 1) * 20;
        const QImage last = PdfPageImage(printing.Pdf(), r.pages);
        ASSERT_FALSE(last.isNull());
        const int rowsUsed = (onLast + 3) / 4;
        EXPECT_TRUE(Inked(last, QRect(0, 0, 600, rowsUsed * 50))) << "cells of the last page";
    }
}

TEST_F(FolderPrintTest, NothingForAnEmptyFolderOrACancelledDialog) {
    Print(Folder(0));
    EXPECT_EQ(printing.dialogs->prints, 0) << "no dialog for an empty folder";
    printing.dialogs->confirmPrint = false;
    Print(Folder(3));
    EXPECT_EQ(printing.dialogs->prints, 1);
    EXPECT_FALSE(QFileInfo::exists(printing.Pdf()));
    EXPECT_NE(kavioPrintingMng::CurrentSetup(), nullptr) << "made without asking";
}

TEST_F(FolderPrintTest, ACancelledPageSetupDropsTheEarlierOne) {
    EXPECT_TRUE(kavioPrintingMng::OpenPrinterSetup());
    const auto setup = kavioPrintingMng::CurrentSetup();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(kavioPrintingMng::GetPrinterSetup(), setup) << "kept: no second question";
    EXPECT_EQ(printing.dialogs->setups, 1);
    printing.dialogs->confirmSetup = false;
    EXPECT_FALSE(kavioPrintingMng::OpenPrinterSetup());
    EXPECT_EQ(kavioPrintingMng::CurrentSetup(), nullptr);
    EXPECT_EQ(kavioPrintingMng::GetPrinterSetup(), nullptr) << "asked again, cancelled again";
    EXPECT_EQ(printing.dialogs->setups, 3);
}

} // namespace
} // namespace kavio::print_test
