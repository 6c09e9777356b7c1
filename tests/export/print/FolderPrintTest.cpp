// Printing a folder as thumbnail cells into a PDF: the grid, the items each
// page holds for a range, the thumbnail size it prints at, a failure midway,
// and the shared page setup.
#include "PrintFixture.h"

#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "style/StyleSnapshot.h"
#include "runtime/RuntimeException.h"
#include "support/QtPrinters.h"

#include <vector>

namespace kavio::print_test {
namespace {

// The cells of a page of columns x rows (72 dpi) whose thumbnail frame (a
// grey line, where names are black) is drawn at their top left corner: the
// items a page printed.
int CellsDrawn(const QImage& page, int columns, int rows) {
    const int w = page.width() / columns, h = page.height() / rows;
    const auto framed = [&](int x0, int y0) {
        for (int y = y0; y < y0 + 10; ++y)
            for (int x = x0; x < x0 + 10; ++x)
                if (const int g = qGray(page.pixel(x, y)); g >= 90 && g <= 200) return true;
        return false;
    };
    int drawn = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) drawn += framed(column * w, row * h);
    return drawn;
}

// A folder whose item of one number cannot be handed out, as a folder kind
// that fails to prepare an item would.
class FailingFolder : public KavioFolder {
public:
    FailingFolder(const FolderItem& item, int failAt) : KavioFolder(item), failAt_(failAt) {}
    KavioFileRef GetContentsAtNum(int num) override {
        if (num == failAt_) throw RuntimeException(QStringLiteral("item %1 cannot be drawn").arg(num));
        return KavioFolder::GetContentsAtNum(num);
    }

private:
    int failAt_;
};

class FolderPrintTest : public ::testing::Test {
protected:
    void SetUp() override { KavioFileView::RegisterFactory(); }

    // A folder of n text files "f01.txt" ..., its first cell's thumbnail size set.
    KavioFolderRef Folder(int n, int thumbSize = 40) {
        QStringList names;
        for (int i = 1; i <= n; ++i) names << QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        return Folder(names, thumbSize);
    }
    // A folder of text files of these names.
    KavioFolderRef Folder(const QStringList& names, int thumbSize) {
        const QString path = dir_.filePath(QStringLiteral("folder%1").arg(++made_));
        QDir().mkpath(path);
        for (const QString& name : names) test::WriteAll(path + QLatin1Char('/') + name);
        KavioFolderRef folder = KavioFolderMng::NewKavioFolder(FolderItem(path));
        if (!names.isEmpty()) folder->GetContentsAtNum(1)->FileView()->SetImgSize(thumbSize);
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

// The pages printed, each checked by how many cells it holds: 4 x 5 cells
// a page.
void ExpectCells(const QString& pdf, const std::vector<int>& cells, int columns, int rows) {
    ASSERT_EQ(PdfPages(pdf), int(cells.size()));
    for (size_t page = 0; page < cells.size(); ++page) {
        const QImage image = PdfPageImage(pdf, int(page) + 1);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(CellsDrawn(image, columns, rows), cells[page]) << "page " << page + 1;
    }
}

TEST_F(FolderPrintTest, EachPageHoldsItsOwnItemsAndNoBlankPageFollows) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    struct Row {
        const char* label;
        int items, from, to;
        // The cells drawn on each page printed.
        std::vector<int> pages;
    };
    // 30 items fill page 1 and half of page 2: page 2 alone is told from
    // page 1 by the cells it holds.
    const Row rows[] = {
        {"45 items on 20 cells", 45, 0, 0, {20, 20, 5}},
        {"40 items: no blank third page", 40, 0, 0, {20, 20}},
        {"10 items: the partial page prints", 10, 0, 0, {10}},
        {"range 1 to 1 of 30", 30, 1, 1, {20}},
        {"range 2 to 2 of 30", 30, 2, 2, {10}},
        {"range 2 to 9 of 45", 45, 2, 9, {20, 5}},
        {"range 3 to 4 of 30: nothing", 30, 3, 4, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Print(Folder(r.items), r.from, r.to);
        ExpectCells(printing.Pdf(), r.pages, 4, 5);
    }
}

TEST_F(FolderPrintTest, AThumbnailSizeBelow24PrintsAsSize24) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    // Size 24 on 600 x 250: cells of 130 x 30 at the least, 4 x 8 a page.
    // Size 16 as it stands would give 4 x 11: the 40 items on one page.
    Print(Folder(40, 16));
    EXPECT_EQ(PdfPages(printing.Pdf()), 2);
}

TEST_F(FolderPrintTest, AFailureMidwayIsLoggedAndToldAndThePagesDrawnStillPrint) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    auto prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter told(prompter);
    prompter->AnswerMessage(MessageButton::Action);
    // Item 25 cannot be handed out: the print stops there, on page 2.
    const KavioFolderRef folder = Folder(45);
    const auto failing = KavioFile::Make<FailingFolder>(folder->GetFolderItem(), 25);
    failing->GetContentsAtNum(1)->FileView()->SetImgSize(40);
    Print(failing);

    ExpectCells(printing.Pdf(), {20, 4}, 4, 5);
    EXPECT_EQ(LogMng::LastErrLog(),
              QStringLiteral("kavioPrintingMng.PrintKavioFolder,failed at item 25 : item 25 cannot be drawn"));
    ASSERT_EQ(prompter->Messages().size(), 1u);
    const MessageRequest m = prompter->Messages()[0];
    EXPECT_EQ(m.message, MC::FillMsg(MC::Msg_Fail(), {MC::Act_PrintImg()}));
    EXPECT_EQ(m.explanation, MC::ErrDetail_c() + QStringLiteral("item 25 cannot be drawn"));
    EXPECT_EQ(m.action, MC::OK());
}

// Where each item of a folder print should show: the cells of the grid the
// print lays out, with each cell's picture frame and name area as the cell
// measures them for its name.
struct NameCell {
    QString name;
    QRect frame, text;
};
std::vector<NameCell> ExpectedNameCells(const KavioFolderRef& folder, double pageW, double pageH) {
    KavioFileView cell;
    cell.SetImgSize(int(folder->GetContentsAtNum(1)->FileView()->ImgSize()));
    const auto grid = kavioPrintingMng::FolderGridFor(pageW, pageH, cell.MinWidth(), cell.MinHeight());
    cell.Width = grid.cellWidth;
    cell.Height = grid.cellHeight;
    const QFont font = StyleSnapshot::Take(cell.StyleGraphics().Style()).textFont;
    // A name font sized in points (the application's, with no theme) is the
    // one a printer's resolution acts on; a theme's pixel size is not.
    EXPECT_GT(font.pointSizeF(), 0) << "the names are not in a point-sized font";
    std::vector<NameCell> cells;
    for (int i = 0; i < folder->Count() && i < grid.perPage; ++i) {
        const QString name = folder->GetContentsAtNum(i + 1)->DisplayName();
        const auto a = cell.GetAreas(font, name);
        const QPoint at(int((i % grid.columns) * grid.cellWidth), int((i / grid.columns) * grid.cellHeight));
        cells.push_back({name, QRect(int(a.ix), int(a.iy), int(a.iw) + 2, int(a.ih) + 2).translated(at),
                         QRect(int(a.tx), int(a.ty), int(a.tw), int(a.th)).translated(at)});
    }
    return cells;
}

TEST_F(FolderPrintTest, EachNameIsDrawnWholeInItsCellUnderItsThumbnail) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    // Size 64: the names stand under the thumbnails. Short names that fit
    // their cells, and one too long for its cell, shortened in the middle.
    const QStringList names = {QStringLiteral("ab.txt"), QStringLiteral("cat.txt"), QStringLiteral("Hug.txt"),
                               QStringLiteral("moon.txt"), QStringLiteral("zz.txt"),
                               QStringLiteral("the-longest-name-of-all-these-files.txt")};
    const KavioFolderRef folder = Folder(names, 64);
    ASSERT_EQ(folder->Count(), names.size());
    printing.dialogs->page = QSizeF(400, 250);
    kavioPrintingMng::PrintKavioFolder(folder);
    ASSERT_EQ(PdfPages(printing.Pdf()), 1);

    // The text of the page reads each short name whole.
    const QString text = PdfText(printing.Pdf()).value(0);
    for (const QString& name : names) {
        if (name.size() >= 10) continue;
        EXPECT_TRUE(text.contains(name)) << name.toStdString() << " in: " << text.toStdString();
    }

    // On the page (72 dpi: a pixel a point), every dark pixel lies in a
    // picture frame or in a name area (one pixel of anti-aliasing around
    // it), and every name area holds dark pixels.
    const QImage page = PdfPageImage(printing.Pdf(), 1);
    ASSERT_FALSE(page.isNull());
    const std::vector<NameCell> cells = ExpectedNameCells(folder, 400, 250);
    ASSERT_EQ(cells.size(), size_t(names.size()));
    std::vector<int> inName(cells.size(), 0);
    int stray = 0;
    QRect strayBox;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) >= 128) continue;
            bool placed = false;
            for (size_t i = 0; i < cells.size() && !placed; ++i) {
                if (cells[i].frame.contains(x, y)) placed = true;
                else if (cells[i].text.adjusted(-1, -1, 1, 1).contains(x, y)) placed = true, ++inName[i];
            }
            if (!placed) ++stray, strayBox |= QRect(x, y, 1, 1);
        }
    }
    EXPECT_EQ(stray, 0) << "dark pixels outside the frames and name areas, within " << strayBox.x() << ","
                        << strayBox.y() << " " << strayBox.width() << "x" << strayBox.height();
    for (size_t i = 0; i < cells.size(); ++i) {
        const QRect& t = cells[i].text;
        EXPECT_GE(inName[i], 3 * t.height()) << cells[i].name.toStdString() << " in its area " << t.x() << ","
                                             << t.y() << " " << t.width() << "x" << t.height();
        EXPECT_GE(t.top(), cells[i].frame.bottom()) << "the name under its thumbnail";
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
