// The print-setting window: its layouts and options, the page preview, and
// printing a list into a PDF with the reports of files that did not open.
#include "PrintFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/SpFolders.h"
#include "export/print/WinKavioPrinting.h"
#include "messages/MC.h"
#include "support/FileTreeSupport.h"
#include "support/MainThreadFsCalls.h"
#include "support/Pixels.h"
#include "support/SmallDisk.h"
#include "support/QtPrinters.h"
#include "support/ScopedLanguage.h"
#include "viewers/KavioViewersHooks.h"

#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace kavio::print_test {
namespace {

class WinKavioPrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        KavioViewersHooks::SetOpenDocumentHook([this](const FolderItem& item) {
            opened << item.NativePath();
            openedBytes << test::ReadAll(item.NativePath());
        });
    }
    void TearDown() override { KavioViewersHooks::SetOpenDocumentHook(nullptr); }

    QString Picture(const QString& name, QColor colour = Qt::red, int w = 60, int h = 80) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = files_.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    QString Broken(const QString& name) {
        const QString path = files_.filePath(name);
        test::WriteAll(path, "not a picture");
        return path;
    }
    static FListRef List(const QStringList& paths) {
        auto list = std::make_shared<FList>();
        for (const QString& p : paths) list->AddFile(FolderItem(p));
        return list;
    }
    // A window on the list, shown, with its first preview (once its
    // thumbnails have come from their worker).
    std::unique_ptr<WinKavioPrinting> Window(const FListRef& list) {
        auto w = std::make_unique<WinKavioPrinting>();
        w->show();
        w->SetImgFileList(list);
        w->UpdatePreview();
        EXPECT_TRUE(test::WaitUntil([&] { return !w->IsPreviewLoading(); }));
        return w;
    }
    // The preview's cell (column, row) of a grid, at its centre.
    static QColor CellCentre(const QImage& page, int columns, int rows, int column, int row) {
        const double cw = std::ceil(double(page.width()) / columns), ch = std::ceil(double(page.height()) / rows);
        return page.pixelColor(int(cw * column + cw / 2), int(ch * row + ch / 2));
    }

    test::ScopedXdgHome xdg;
    test::ScopedLanguage japanese{QStringLiteral("ja")};
    ScopedPdfPrinting printing;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope{prompter};
    QStringList opened;
    // The bytes of each opened file, as it was opened.
    QList<QByteArray> openedBytes;

    QTemporaryDir files_;
};

TEST_F(WinKavioPrintingTest, SixLayoutsAndTheirLabels) {
    struct Language {
        const char* code;
        QStringList labels;
    };
    const Language languages[] = {
        {"ja",
         {QStringLiteral("1画像/ページ"), QStringLiteral("4画像/ページ(2*2)"), QStringLiteral("6画像/ページ(2*3)"),
          QStringLiteral("9画像/ページ(3*3)"), QStringLiteral("12画像/ページ(3*4)"), QStringLiteral("16画像/ページ(4*4)")}},
        {"en",
         {QStringLiteral("1 image/page"), QStringLiteral("4 images/page(2*2)"), QStringLiteral("6 images/page(2*3)"),
          QStringLiteral("9 images/page(3*3)"), QStringLiteral("12 images/page(3*4)"),
          QStringLiteral("16 images/page(4*4)")}},
    };
    for (const Language& language : languages) {
        const test::ScopedLanguage texts{QString::fromLatin1(language.code)};
        WinKavioPrinting labelled;
        ASSERT_EQ(labelled.PopupMenu1()->count(), 6);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(labelled.PopupMenu1()->itemText(i), language.labels[i]) << language.code;
    }
    WinKavioPrinting w;
    EXPECT_EQ(w.PopupMenu1()->currentIndex(), 0);
    w.PopupMenu1()->setCurrentIndex(2);
    EXPECT_EQ(w.XCount, 2);
    EXPECT_EQ(w.YCount, 3);
    EXPECT_EQ(w.MinResolution, 72);
    EXPECT_TRUE(w.CheckBox3()->isChecked());
    EXPECT_EQ(w.EFMinRes()->text(), QStringLiteral("72dpi"));
    EXPECT_EQ(w.windowTitle(), MC::PrintSetting());
    // The layout's size, wider where the font's captions need more room.
    EXPECT_GE(w.minimumSize().width(), 457);
    EXPECT_EQ(w.minimumSize().height(), 362);
}

TEST_F(WinKavioPrintingTest, LongerCaptionsWidenTheColumnNotCutIt) {
    // The English captions are longer than the layout's Japanese ones.
    test::ScopedLanguage english{QStringLiteral("en")};
    WinKavioPrinting w;
    w.show();
    int checked = 0;
    for (QCheckBox* box : w.findChildren<QCheckBox*>()) {
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
        ++checked;
    }
    for (QLabel* label : w.findChildren<QLabel*>()) {
        if (label->wordWrap()) continue;
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 7);
    // The column stays inside the window, right of the preview.
    for (QWidget* control : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisible()) continue;
        EXPECT_LE(control->geometry().right(), w.width()) << control->metaObject()->className();
    }
    EXPECT_GE(w.width(), 457);
}

TEST_F(WinKavioPrintingTest, ThePreviewShowsTheLayoutsCells) {
    const auto w = Window(List({Picture(QStringLiteral("one.png"))}));
    EXPECT_EQ(printing.dialogs->setups, 1) << "the preview needs a page setup first";
    w->CheckBox3()->setChecked(false); // the pictures enlarged to their cells
    w->PopupMenu1()->setCurrentIndex(5); // 4 x 4
    ASSERT_NE(w->PagePreviewImg(), nullptr);
    const QImage page = w->PagePreviewImg()->Image();
    // The page keeps the printer's proportions (600 x 800) inside the canvas.
    EXPECT_NEAR(double(page.width()) / page.height(), 0.75, 0.01);
    EXPECT_TRUE(test::Near(CellCentre(page, 4, 4, 0, 0), Qt::red, 40));
    EXPECT_FALSE(test::Near(CellCentre(page, 4, 4, 1, 1), Qt::red, 40)) << "fifteen empty cells";

    w->CheckBox4()->setChecked(true); // tiling
    const QImage tiled = w->PagePreviewImg()->Image();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_TRUE(test::Near(CellCentre(tiled, 4, 4, column, row), Qt::red, 40)) << column << "," << row;
    // What the canvas shows on screen: the page centred on grey.
    const QImage shown = w->Canvas1()->grab().toImage();
    EXPECT_TRUE(test::Near(shown.pixelColor(shown.width() / 2, shown.height() / 2), Qt::red, 40));
    EXPECT_TRUE(test::Near(shown.pixelColor(1, 1), QColor(200, 200, 200), 4));
}

// The window opens at once, its preview "Loading..." while a worker reads
// the thumbnails, and the print reads the pictures on a worker: the main
// thread asks the pictures' disk nothing. The window's first preview asks
// for the first page setup.
TEST_F(WinKavioPrintingTest, ThePreviewAndThePrintReadThePicturesOnWorkers) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const FListRef list = List({Picture(QStringLiteral("one.png")), Picture(QStringLiteral("two.png"), Qt::blue)});
    auto w = std::make_unique<WinKavioPrinting>();
    w->show();
    w->SetImgFileList(list);
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        w->UpdatePreview();
        ASSERT_TRUE(w->IsPreviewLoading());
        const QImage loading = w->PagePreviewImg()->Image();
        EXPECT_FALSE(test::Near(loading.pixelColor(loading.width() / 2, loading.height() / 2), Qt::red, 40));
        ASSERT_TRUE(test::WaitUntil([&] { return !w->IsPreviewLoading(); }));
        w->PopupMenu1()->setCurrentIndex(1); // 2 x 2: the second file, read now
        ASSERT_TRUE(test::WaitUntil([&] { return !w->IsPreviewLoading(); }));
        // The print opens the pictures on a worker too.
        ASSERT_EQ(w->Print(), 0);
    });
    EXPECT_EQ(PdfPages(printing.Pdf()), 1);
    // Nor the print system's settings, which the first page setup's printer
    // reads (the user's own in the home folder).
    for (const test::FsCall& call : calls) {
        EXPECT_NE(call.path.rfind(files_.path().toStdString(), 0), 0u) << test::Describe({call});
        EXPECT_EQ(call.path.find("cups"), std::string::npos) << test::Describe({call});
    }
    const QImage page = w->PagePreviewImg()->Image();
    EXPECT_TRUE(test::Near(CellCentre(page, 2, 2, 0, 0), Qt::red, 40));
    EXPECT_TRUE(test::Near(CellCentre(page, 2, 2, 1, 0), Qt::blue, 40));
}

// The box of the red pixels, as parts of the page's width and height.
QRectF RedPart(const QImage& page) {
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (test::Near(page.pixelColor(x, y), Qt::red, 60)) box |= QRect(x, y, 1, 1);
    return QRectF(double(box.x()) / page.width(), double(box.y()) / page.height(), double(box.width()) / page.width(),
                  double(box.height()) / page.height());
}

// What the preview shows is what the PDF holds: the paper in its orientation,
// and each picture where, and as large as, the print puts it: the minimum
// resolution and the margins included.
TEST_F(WinKavioPrintingTest, ThePreviewShowsThePageThatIsPrinted) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    struct Case {
        const char* what;
        QPageLayout::Orientation orientation;
        QMarginsF margins;
        int w, h;     // the picture's pixels
        int layout;   // the layout menu's row
        bool minimum; // the minimum resolution on (72 dpi)
        bool fill, turn;
    };
    const QMarginsF none(0, 0, 0, 0), some(36, 20, 10, 60);
    const Case cases[] = {
        {"a small picture on landscape paper: printed at its size in the middle", QPageLayout::Landscape, some, 200,
         150, 0, true, false, false},
        {"the same without the minimum: enlarged to the printable area", QPageLayout::Landscape, some, 200, 150, 0,
         false, false, false},
        {"2 x 2 on portrait paper with margins", QPageLayout::Portrait, some, 120, 90, 1, true, false, false},
        {"filling its cell, limited by the minimum resolution", QPageLayout::Portrait, none, 640, 200, 0, true, true,
         false},
        {"turned to its cell", QPageLayout::Landscape, none, 300, 500, 1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printing.dialogs->orientation = c.orientation;
        printing.dialogs->margins = c.margins;
        kavioPrintingMng::ResetForTesting();
        kavioPrintingMng::SetDialogs(printing.dialogs);
        const auto w = Window(List({Picture(QStringLiteral("p.png"), Qt::red, c.w, c.h)}));
        w->PopupMenu1()->setCurrentIndex(c.layout);
        w->CheckBox3()->setChecked(c.minimum);
        w->CheckBox2()->setChecked(c.fill);
        w->CheckBox1()->setChecked(c.turn);
        ASSERT_NE(w->PagePreviewImg(), nullptr);
        const QImage preview = w->PagePreviewImg()->Image();

        QFile::remove(printing.Pdf());
        ASSERT_EQ(w->Print(), 0);
        const QImage printed = PdfPageImage(printing.Pdf(), 1);
        ASSERT_FALSE(printed.isNull());
        EXPECT_NEAR(double(preview.width()) / preview.height(), double(printed.width()) / printed.height(), 0.01)
            << "the paper's proportions and orientation";
        const QRectF shown = RedPart(preview), put = RedPart(printed);
        // Within a pixel or two of the preview.
        const double dx = 2.5 / preview.width(), dy = 2.5 / preview.height();
        EXPECT_NEAR(shown.x(), put.x(), dx);
        EXPECT_NEAR(shown.y(), put.y(), dy);
        EXPECT_NEAR(shown.width(), put.width(), dx);
        EXPECT_NEAR(shown.height(), put.height(), dy);
    }
}

// A page setup made while the window is open (from the menu, or another
// window's print) shows in its preview.
TEST_F(WinKavioPrintingTest, ThePreviewFollowsAPageSetupMadeMeanwhile) {
    const auto w = Window(List({Picture(QStringLiteral("p.png"))}));
    ASSERT_NE(w->PagePreviewImg(), nullptr);
    EXPECT_LT(w->PagePreviewImg()->Width(), w->PagePreviewImg()->Height()) << "portrait";
    printing.dialogs->orientation = QPageLayout::Landscape;
    ASSERT_TRUE(kavioPrintingMng::OpenPrinterSetup());
    QCoreApplication::processEvents();
    EXPECT_GT(w->PagePreviewImg()->Width(), w->PagePreviewImg()->Height()) << "landscape";

    // A setup dropped (the page setup cancelled) asks nothing more here.
    printing.dialogs->confirmSetup = false;
    EXPECT_FALSE(kavioPrintingMng::OpenPrinterSetup());
    QCoreApplication::processEvents();
    EXPECT_EQ(printing.dialogs->setups, 3);
}

TEST_F(WinKavioPrintingTest, MinimumResolutionField) {
    WinKavioPrinting w;
    w.show();
    struct Row {
        const char* text;
        int64_t value;
        bool red;
        const char* after;
    };
    for (const Row& r : {Row{"abc", 1, true, "1dpi"}, Row{"-5", 1, true, "1dpi"}, Row{"150dpi", 150, false, "150dpi"},
                         Row{"12.7dpi", 12, false, "12dpi"}}) {
        SCOPED_TRACE(r.text);
        w.EFMinRes()->setText(QString::fromLatin1(r.text));
        EXPECT_EQ(w.MinResolution, r.value);
        EXPECT_EQ(w.EFMinRes()->palette().color(QPalette::Text) == QColor(255, 48, 0), r.red);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(w.EFMinRes(), &out);
        EXPECT_EQ(w.EFMinRes()->text(), QString::fromLatin1(r.after));
    }
    w.CheckBox3()->setChecked(false);
    EXPECT_EQ(w.MinResolution, 1);
    w.EFMinRes()->setText(QStringLiteral("300"));
    EXPECT_EQ(w.MinResolution, 300) << "the field sets it with the box off too";
}

TEST_F(WinKavioPrintingTest, TheResolutionTypedWithTheBoxOffIsTheOnePrinted) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    // 60 x 80 pixels at 72 dpi, fitted to the 600 x 800 page: 7 dpi on paper.
    const auto w = Window(List({Picture(QStringLiteral("a.png"))}));
    // How high the picture prints: its rows down the middle of the page.
    const auto printedHeight = [&] {
        QFile::remove(printing.Pdf());
        EXPECT_EQ(w->Print(), 0);
        const QImage page = PdfPageImage(printing.Pdf(), 1);
        int rows = 0;
        for (int y = 0; y < page.height(); ++y) rows += test::Near(page.pixelColor(300, y), Qt::red, 60) ? 1 : 0;
        return rows;
    };
    EXPECT_NEAR(printedHeight(), 78, 2) << "at 72 dpi at the least";
    w->CheckBox3()->setChecked(false);
    EXPECT_NEAR(printedHeight(), 800, 2) << "the box off: enlarged to the page";
    w->EFMinRes()->setText(QStringLiteral("300"));
    EXPECT_NEAR(printedHeight(), 18, 2) << "300 typed with the box off: at 300 dpi at the least";
}

TEST_F(WinKavioPrintingTest, PrintingReportsAndPicksUpWhatDidNotOpen) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    const auto list = List({Picture(QStringLiteral("1.png")), Broken(QStringLiteral("2.png")),
                            Picture(QStringLiteral("3.png"), Qt::blue), Broken(QStringLiteral("4.png")),
                            Picture(QStringLiteral("5.png"), Qt::green)});
    const auto w = Window(list);

    printing.dialogs->confirmPrint = false;
    EXPECT_EQ(w->Print(), 1) << "print dialog cancelled";
    w->PushButton1()->click();
    EXPECT_TRUE(w->isVisible()) << "stays open";

    printing.dialogs->confirmPrint = true;
    prompter->AnswerMessage(MessageButton::Cancel); // the second button: Pick-up
    // The pictures left out are the user's: the list of them looks at them
    // on a worker, and its window opens once they are listed.
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { EXPECT_EQ(w->Print(), 0); });
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(files_.path().toStdString(), 0), 0u) << test::Describe({call});
    EXPECT_EQ(PdfPages(printing.Pdf()), 3);
    EXPECT_TRUE(test::Near(PdfPageImage(printing.Pdf(), 2).pixelColor(300, 400), Qt::blue, 40));
    ASSERT_EQ(prompter->Messages().size(), 1u);
    const MessageRequest m = prompter->Messages()[0];
    EXPECT_EQ(m.message, MC::Msg_KavioPrinting_FailPart());
    EXPECT_EQ(m.explanation,
              MC::FillMsg(MC::Msg_KavioPrinting_FailPartDet(), {QStringLiteral("2")}) + QStringLiteral("\r\r") +
                  MC::FillMsg(MC::Msg_LeftOutLine(), {QStringLiteral("2.png"), MC::LeftOut_NotAPicture()}) +
                  QLatin1Char('\r') +
                  MC::FillMsg(MC::Msg_LeftOutLine(), {QStringLiteral("4.png"), MC::LeftOut_NotAPicture()}));
    EXPECT_EQ(m.action, MC::Close());
    EXPECT_EQ(m.cancel, MC::Pickup());
    EXPECT_EQ(m.kind, 3);
    const QString pickups = SpFolders::Pickups();
    ASSERT_TRUE(test::WaitUntil([&] { return !opened.isEmpty(); }));
    ASSERT_EQ(opened, QStringList{pickups + QStringLiteral("/印刷に失敗した項目.pickup")});
    // Its entries were written before it opened (an entry keeps its path).
    for (const char* name : {"/2.png", "/4.png"}) EXPECT_TRUE(openedBytes[0].contains(name)) << name;
    EXPECT_FALSE(openedBytes[0].contains("/1.png"));

    prompter->AnswerMessage(MessageButton::Cancel);
    EXPECT_EQ(w->Print(), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened.last(), pickups + QStringLiteral("/印刷に失敗した項目_2.pickup"));
}

TEST_F(WinKavioPrintingTest, NothingToPrintOrNothingDrawn) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    const QString a = Picture(QStringLiteral("a.png"));
    const auto gone = Window(List({a}));
    QFile::remove(a);
    prompter->AnswerMessage(MessageButton::Action);
    gone->PushButton1()->click();
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message, MC::Msg_FileNotFound());
    EXPECT_EQ(prompter->Messages()[0].explanation, MC::Msg_KavioPrinting_FileNotFoundDet());
    EXPECT_FALSE(gone->isVisible()) << "closed";
    EXPECT_EQ(printing.dialogs->prints, 0);

    // Nothing opened: the job is dropped, and no file is left, not even
    // while the user reads why.
    const QString empty = files_.filePath(QStringLiteral("z.png"));
    ASSERT_TRUE(test::WriteAll(empty, QByteArray()));
    const auto broken = Window(List({Broken(QStringLiteral("x.png")), empty}));
    bool pdfWhileTold = true;
    prompter->AnswerMessage([&](const MessageRequest&) {
        pdfWhileTold = QFileInfo::exists(printing.Pdf());
        return MessageButton::Action;
    });
    EXPECT_EQ(broken->Print(), 0);
    EXPECT_EQ(prompter->Messages().back().message, MC::FillMsg(MC::Msg_Fail(), {MC::Act_PrintImg()}));
    EXPECT_EQ(prompter->Messages().back().explanation,
              MC::Msg_KavioPrinting_FailAllDet() + QStringLiteral("\r\r") +
                  MC::FillMsg(MC::Msg_LeftOutLine(), {QStringLiteral("x.png"), MC::LeftOut_NotAPicture()}) +
                  QLatin1Char('\r') + MC::FillMsg(MC::Msg_LeftOutLine(), {QStringLiteral("z.png"), MC::LeftOut_Empty()}));
    EXPECT_FALSE(pdfWhileTold) << "no empty PDF while the message is shown";
    EXPECT_FALSE(QFileInfo::exists(printing.Pdf())) << "no blank job sent, no empty file left";
}

// A PDF chosen in the print dialog that exists already is replaced only by
// a whole new one: it stays as it was when nothing could be drawn, and when
// the new one cannot be written to its end (a full disk, told as such).
TEST_F(WinKavioPrintingTest, AnExistingPdfStaysUntilAWholeNewOneTakesItsPlace) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    const test::SmallDisk disk(256);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const QString picture = Picture(QStringLiteral("a.png"), Qt::blue);
    const QString ownFolderPdf = printing.Pdf();
    const QByteArray old = "%PDF-1.4 the user's own document\n%%EOF\n";
    const auto others = [](const QString& pdf) {
        QStringList names = QFileInfo(pdf).dir().entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    };
    struct Case {
        const char* what;
        bool onFullDisk, readable;
        bool replaced;
        QString told; // the message's explanation
    };
    const QString full = MC::FillMsg(MC::Msg_FileAction_VolumeFull(), QDir(disk.Path()).dirName());
    const Case cases[] = {
        {"nothing could be drawn", false, false, false,
         MC::Msg_KavioPrinting_FailAllDet() + QStringLiteral("\r\r") +
             MC::FillMsg(MC::Msg_LeftOutLine(), {QStringLiteral("x.png"), MC::LeftOut_NotAPicture()})},
        {"the disk is full", true, true, false, full},
        {"printed", false, true, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printing.dialogs->path = c.onFullDisk ? disk.FilePath(QStringLiteral("out.pdf"))
                                              : ownFolderPdf;
        ASSERT_TRUE(test::WriteAll(printing.Pdf(), old));
        if (c.onFullDisk) disk.FillUp();
        const auto w = Window(List({c.readable ? picture : Broken(QStringLiteral("x.png"))}));
        const size_t before = prompter->Messages().size();
        prompter->AnswerMessage(MessageButton::Action);
        EXPECT_EQ(w->Print(), 0);
        if (c.replaced) {
            EXPECT_EQ(PdfPages(printing.Pdf()), 1);
            EXPECT_TRUE(test::Near(PdfPageImage(printing.Pdf(), 1).pixelColor(300, 400), Qt::blue, 40));
            EXPECT_EQ(prompter->Messages().size(), before);
        } else {
            EXPECT_EQ(test::ReadAll(printing.Pdf()), old);
            ASSERT_EQ(prompter->Messages().size(), before + 1);
            EXPECT_EQ(prompter->Messages().back().message, MC::FillMsg(MC::Msg_Fail(), {MC::Act_PrintImg()}));
            EXPECT_EQ(prompter->Messages().back().explanation, c.told);
        }
        EXPECT_EQ(others(printing.Pdf()), QStringList{"out.pdf"}) << "no file of the job left behind";
        w->close();
    }
}

TEST_F(WinKavioPrintingTest, APictureWhoseNameIsNotUtf8Prints) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    const FolderItem plain(Picture(QStringLiteral("p.png"), Qt::blue));
    const FolderItem odd = plain.Parent().ChildBytes("p\xff.png");
    test::ScopedTreeRemoval removal(odd.PathBytes());
    ASSERT_EQ(plain.Rename(odd.NameBytes()), 0);
    auto list = std::make_shared<FList>();
    list->AddFile(odd);
    const auto w = Window(list);
    EXPECT_EQ(w->Print(), 0);
    EXPECT_TRUE(prompter->Messages().empty()) << "nothing left out";
    ASSERT_EQ(PdfPages(printing.Pdf()), 1);
    EXPECT_TRUE(test::Near(PdfPageImage(printing.Pdf(), 1).pixelColor(300, 400), Qt::blue, 40));
}

TEST_F(WinKavioPrintingTest, TilingPrintsOnePagePerPicture) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    const auto w = Window(List({Picture(QStringLiteral("a.png")), Picture(QStringLiteral("b.png"), Qt::blue),
                                Picture(QStringLiteral("c.png"), Qt::green)}));
    w->PopupMenu1()->setCurrentIndex(1); // 2 x 2
    w->CheckBox4()->setChecked(true);
    EXPECT_EQ(w->Print(), 0);
    EXPECT_EQ(PdfPages(printing.Pdf()), 3);
    const QImage second = PdfPageImage(printing.Pdf(), 2);
    for (const QPoint p : {QPoint(150, 200), QPoint(450, 200), QPoint(150, 600), QPoint(450, 600)})
        EXPECT_TRUE(test::Near(second.pixelColor(p), Qt::blue, 40)) << p.x() << "," << p.y();
}

} // namespace
} // namespace kavio::print_test
