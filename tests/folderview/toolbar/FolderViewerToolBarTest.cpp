// The folder window's toolbar: opening (margins from the window, the labels
// styled, the shared store attached), where a chosen item goes, and files
// dropped on one of two windows' bars.
#include "ToolBarFixture.h"

#include "folderview/toolbar/FolderViewerToolBar.h"
#include "folderview/toolbar/ToolBarSetup.h"
#include "viewers/KavioViewersHooks.h"
#include "viewers/ViewerFakes.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace kavio;
using namespace kavio::test;

namespace {

// A folder window as far as its toolbar sees it: the bar across its top with
// a label and a button on it, the margins set in the bar's Open handler.
struct TestWindow {
    TestWindow() {
        window.setGeometry(50, 50, 700, 120);
        bar = new FolderViewerToolBar(&window);
        bar->setGeometry(0, 0, 700, 58);
        label = new QLabel(QStringLiteral("Size"), bar);
        label->setGeometry(18, 34, 66, 23); // as wide as the window's labels
        button = new QPushButton(QStringLiteral("Back"), bar);
        nested = new QLabel(QStringLiteral("inner"), button);
        // Connected before the window is shown, since the bar emits Open as it opens.
        QObject::connect(bar, &FolderViewerToolBar::Open, bar, [this] {
            ++opens;
            // Read before the handler overwrites it, so the test can tell whether the bar took its
            // margins before or after Open.
            marginsAtOpen = bar->MarginLeftPx;
            bar->MarginLeftPx = 257;
            bar->MarginRightPx = 165;
        });
    }
    // Owns the bar and, through it, the other widgets; the pointers below are only borrowed.
    QWidget window;
    FolderViewerToolBar* bar = nullptr;
    QLabel* label = nullptr;
    QPushButton* button = nullptr;
    QLabel* nested = nullptr;
    int opens = 0;
    // Stays -1 if Open never fires, which keeps that case apart from a margin of 0.
    int64_t marginsAtOpen = -1;
};

class FolderViewerToolBarTest : public ToolBarFixture {
protected:
    void SetUp() override {
        ToolBarFixture::SetUp();
        ResetViewerState();
        ToolBarSetup::RegisterToolBarDBMaker();
        // Records the path of each item handed to the application instead of opening it. The
        // lambda captures the fixture, so TearDown removes the hook first.
        KavioViewersHooks::SetOpenDocumentHook([this](const FolderItem& item) { documents << item.NativePath(); });
    }
    void TearDown() override {
        KavioViewersHooks::SetOpenDocumentHook(nullptr);
        ToolBarStoreMaker::SetMaker(nullptr);
        ClearViewerState();
        ToolBarFixture::TearDown();
    }
    // Null when the manager's store is missing or is not a ToolBarDB, so callers check it before
    // they dereference it.
    static ToolBarDBRef Shared() { return std::dynamic_pointer_cast<ToolBarDB>(FolderViewerMng::ToolBarDB()); }
    static ToolBarItemRef ItemOn(const FolderItem& target) {
        return std::make_shared<ToolBarItemView>(KavioFile::New(target), FolderItem());
    }
    QStringList documents;
};

} // namespace

TEST_F(FolderViewerToolBarTest, OpeningTakesTheWindowsMarginsStylesItsLabelsAndAttachesTheSharedStore) {
    TestWindow w;
    // Kept from before the show, because opening the bar restyles the label in place.
    const QFont before = w.label->font();
    w.window.show();
    EXPECT_EQ(w.opens, 1);
    EXPECT_EQ(w.marginsAtOpen, 0) << "Open comes first";
    EXPECT_EQ(w.bar->MarginLeft(), 257);
    EXPECT_EQ(w.bar->MarginRight(), 165);
    EXPECT_TRUE(w.bar->PlotDirect());
    EXPECT_TRUE(w.bar->acceptDrops());

    // The label and the button. The inner label is a child of the button, so it is neither counted
    // nor styled.
    EXPECT_EQ(w.bar->ChildConts().size(), 2) << "the bar's own children only";
    EXPECT_EQ(w.label->palette().color(QPalette::WindowText), kText);
    EXPECT_EQ(w.label->font().pointSize(), 11);
    EXPECT_EQ(w.label->font().family(), before.family()) << "no textFont: the label's own";
    EXPECT_NE(w.nested->palette().color(QPalette::WindowText), kText) << "a label on a button is not the bar's";
    EXPECT_NE(w.button->palette().color(QPalette::ButtonText), kText);

    ASSERT_NE(Shared(), nullptr);
    EXPECT_EQ(w.bar->DB(), Shared());
    Settle(*Shared());
    EXPECT_GT(Shared()->Count(), 0) << "seeded with the home folder";
    const QImage shown = w.bar->grab().toImage();
    EXPECT_EQ(w.bar->LastPaintedWidth(), 700);
    // With KAVIO_SHOTS set to a folder, a picture of the window is left there for viewing by eye.
    // The result of the save is not checked, so a missing folder goes unnoticed.
    if (qEnvironmentVariableIsSet("KAVIO_SHOTS")) w.window.grab().save(qEnvironmentVariable("KAVIO_SHOTS") + "/folder-toolbar.png");
    // The row starts at 257: left of it the bar's fill, at it the first item.
    EXPECT_EQ(QColor(shown.pixel(100, 50)), kFill);
    // Counts pixels that differ from the fill in a 48 by 52 area, 2496 in all. Asking for more
    // than 50 shows that something is drawn there without tying the test to a particular icon.
    int other = 0;
    for (int x = 257; x < 257 + 48; ++x)
        for (int y = 0; y < 52; ++y)
            if (QColor(shown.pixel(x, y)) != kFill) ++other;
    EXPECT_GT(other, 50) << "an item is drawn at the left margin";
}

TEST_F(FolderViewerToolBarTest, ALabelKeepsItsFontWhereTheThemeGivesNoneAndTurnsBlackWithoutAColour) {
    struct Case {
        const char* label;
        QByteArray props;
        QColor colour;
        QString family; // empty: the label's own
        int size;       // 0: the label's own
    };
    // The last two cases expect the same result: an empty font name and a size of 0 count as not
    // given, just like absent lines.
    const Case cases[] = {
        {"font and size", "app.folderView.tool.*textFont=[Serif]\napp.folderView.tool.*textSize=[15]\n"
                          "app.folderView.tool.*textColor=[&c00FF00]\n",
         QColor(0, 255, 0), QStringLiteral("Serif"), 15},
        {"nothing given", "", Qt::black, QString(), 0},
        {"empty font, size 0", "app.folderView.tool.*textFont=[]\napp.folderView.tool.*textSize=[0]\n", Qt::black,
         QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString style = xdg_.Root() + QStringLiteral("/style2/style.ppref");
        QDir().mkpath(xdg_.Root() + QStringLiteral("/style2"));
        ASSERT_TRUE(WriteAll(style, "!Format=[PlanePrefs]\n!DocumentName=[Class:KavioStyle]\n" + c.props));
        // Each case writes to the same path, so the style manager is reset before it loads the new
        // contents. The window is made afterwards because its labels take the style when it opens.
        KavioStyleMng::ResetForTesting();
        ASSERT_TRUE(KavioStyleMng::LoadStyle(FolderItem(style)));
        TestWindow w;
        const QFont before = w.label->font();
        w.window.show();
        EXPECT_EQ(w.label->palette().color(QPalette::WindowText), c.colour);
        EXPECT_EQ(w.label->font().family(), c.family.isEmpty() ? before.family() : c.family);
        EXPECT_EQ(w.label->font().pointSize(), c.size ? c.size : before.pointSize());
    }
}

TEST_F(FolderViewerToolBarTest, AChosenFolderOpensInTheBarsViewerEverythingElseGoesToTheApplication) {
    const FolderItem folder = Target(QStringLiteral("Photos"));
    const FolderItem picture(Home() + QStringLiteral("/shot.jpg"));
    ASSERT_TRUE(WriteAll(picture.NativePath(), "jpeg"));
    const FolderItem pickup(Home() + QStringLiteral("/list.pickup"));
    ASSERT_TRUE(WriteAll(pickup.NativePath(), ""));
    const FolderItem vanished = Target(QStringLiteral("Gone"));
    // The item is made while its folder still exists, and the folder is removed afterwards. This
    // is the case of a toolbar item whose target has vanished since: it must reach neither the
    // viewer nor the application.
    const ToolBarItemRef vanishedItem = ItemOn(vanished);
    ASSERT_TRUE(QDir(vanished.NativePath()).removeRecursively());

    struct Case {
        const char* label;
        ToolBarItemRef item;
        bool withViewer;
        QString viewerOpened; // path
        QString document;     // path
    };
    // The same folder appears twice, and only the presence of a viewer decides where it goes. The
    // pick-up file is empty and goes to the application like the picture.
    const Case cases[] = {
        {"a folder with the viewer", ItemOn(folder), true, folder.NativePath(), {}},
        {"a folder before the viewer", ItemOn(folder), false, {}, folder.NativePath()},
        {"a picture", ItemOn(picture), true, {}, picture.NativePath()},
        {"a pick-up file", ItemOn(pickup), true, {}, pickup.NativePath()},
        {"a vanished folder", vanishedItem, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The list belongs to the fixture, so paths from the previous case would otherwise count
        // for this one.
        documents.clear();
        TestWindow w;
        // Made even when the bar doesn't get it, so that the case without a viewer can check that
        // nothing was opened in it.
        const viewer_test::FakeViewerRef viewer = viewer_test::FakeViewer::New();
        if (c.withViewer) w.bar->SetInterface(viewer);
        w.bar->SelectItem(c.item);
        // The choice may still be under way when SelectItem returns, so nothing is checked until
        // Choosing turns false.
        EXPECT_TRUE(WaitUntil([&] { return !w.bar->Choosing(); }));
        if (c.viewerOpened.isEmpty()) {
            EXPECT_TRUE(viewer->opened.empty());
        } else {
            ASSERT_EQ(viewer->opened.size(), 1u);
            EXPECT_EQ(viewer->FolderPath(), c.viewerOpened);
        }
        EXPECT_EQ(documents, c.document.isEmpty() ? QStringList() : QStringList{c.document});
        // Done while the reference still holds the viewer, so the manager is handed a live object
        // and the next case starts without it.
        FolderViewerMng::ViewerMng_UnRegisterViewerSelf(viewer.get());
    }
}

TEST_F(FolderViewerToolBarTest, FilesDroppedOnOneOfTwoWindowsBarsShowAtTheEndOfBothInDragOrder) {
    TestWindow w1, w2;
    w1.window.show();
    w2.window.show();
    // The rest of the test depends on this: a drop on the first bar can show on the second only
    // through a common store.
    ASSERT_EQ(w1.bar->DB(), w2.bar->DB());
    const ToolBarDBRef db = Shared();
    Settle(*db);
    // Taken after Settle, so the items seeded at opening are in the list and later additions can
    // be compared against it.
    const QStringList seeded = Labels(*db);
    const QImage before = w2.bar->grab().toImage();

    // Sends the drop even when the drag was refused, so a refused kind of data is also shown to
    // add nothing if it is dropped all the same. The returned value tells only whether the enter
    // event was accepted.
    const auto drop = [&](QMimeData& data) {
        QDragEnterEvent enter(QPoint(400, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w1.bar, &enter);
        QDropEvent event(QPointF(400, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w1.bar, &event);
        return enter.isAccepted();
    };

    QMimeData text;
    text.setText(Home());
    EXPECT_FALSE(drop(text)) << "text is not taken";
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/a.jpg"))});
    EXPECT_FALSE(drop(remote)) << "nor files elsewhere";
    EXPECT_EQ(Labels(*db), seeded);

    QMimeData files;
    // One remote address among three local folders: the drag is accepted and only the remote one
    // is left out. Zed, Alpha, Mid is not alphabetical, so a sorted result would fail.
    files.setUrls({QUrl::fromLocalFile(Target(QStringLiteral("Zed")).NativePath()),
                   QUrl(QStringLiteral("https://example.org/b.jpg")),
                   QUrl::fromLocalFile(Target(QStringLiteral("Alpha")).NativePath()),
                   QUrl::fromLocalFile(Target(QStringLiteral("Mid")).NativePath())});
    EXPECT_TRUE(drop(files));
    Settle(*db);
    EXPECT_EQ(Labels(*db), (seeded + QStringList{"Zed", "Alpha", "Mid"}));
    EXPECT_NE(w2.bar->grab().toImage(), before) << "the other window's bar shows them";
}
