// The preferences window over the real settings modules: what a first start
// shows, that opening writes nothing, each control's change reaching its
// module and surviving kavio5.pref, the typed numbers, the dependent
// states, the home-folder box, the page list and the one window.
#include "AppPrefFixture.h"

#include "core/threads/BackgroundThread.h"
#include "core/util/AppVersion.h"
#include "prefs/GradeList.h"
#include "prefs/PrefHomeBox.h"
#include "reports/ServerAddress.h"
#include "runtime/menus/MenuWindow.h"
#include "support/MainThreadFsCalls.h"
#include "support/QtPrinters.h"
#include "support/ScopedTimeZone.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <limits>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStackedWidget>
#include <functional>

namespace kavio::test {
namespace {

namespace F = FolderViewerMng;
namespace K = KavioFolderMng;
namespace P = PictureViewerSettings;
namespace U = KavioPickupMng;

// Types the text into the field as a user would, key by key, after
// emptying it.
void TypeInto(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

TEST_F(AppPrefTest, FirstStartShowsEachPagesStartValuesAndOpeningWritesNothing) {
    const QStringList before = Snapshot();
    WinAppPref* w = Open();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(prompter->Messages().size(), 0u);

    // Page 1.
    EXPECT_TRUE(w->PageFoldview_CanHome()->Backdrop() != nullptr);
    EXPECT_EQ(w->PopupMenu2()->currentIndex(), 0);
    EXPECT_EQ(w->PopupMenu3()->currentIndex(), 1);
    EXPECT_TRUE(w->CheckBox14()->isChecked());
    EXPECT_FALSE(w->CheckBox13()->isChecked());
    EXPECT_TRUE(w->CheckBox12()->isChecked());
    EXPECT_TRUE(w->CheckBox2()->isChecked());
    for (QWidget* c : {static_cast<QWidget*>(w->PopupMenu2()), static_cast<QWidget*>(w->PopupMenu3()),
                       static_cast<QWidget*>(w->CheckBox14()), static_cast<QWidget*>(w->CheckBox13()),
                       static_cast<QWidget*>(w->CheckBox12()), static_cast<QWidget*>(w->CheckBox2())})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    // Page 2.
    EXPECT_TRUE(w->CheckBox5()->isChecked());
    EXPECT_EQ(w->PagePict_Tab_EFMaxTabCount()->text(), "20");
    EXPECT_EQ(w->PagePict_Tab_PopSize()->currentIndex(), 0);
    EXPECT_FALSE(w->PagePict_Tab_Hide()->isChecked());
    EXPECT_EQ(w->PagePict_Edit_MaxUndo()->text(), "3");
    EXPECT_TRUE(w->PagePict_Tab_EFMaxTabCount()->isEnabled());
    EXPECT_TRUE(w->PagePict_Tab_PopSize()->isEnabled());
    EXPECT_TRUE(w->PagePict_Tab_Hide()->isEnabled());
    EXPECT_TRUE(w->PagePict_Edit_MaxUndo()->isEnabled());
    // Page 3.
    EXPECT_EQ(w->PagePickup_SaveTerms()->text(), "7");
    EXPECT_EQ(w->PagePickup_RemovingMthod()->currentIndex(), 0);
    EXPECT_FALSE(w->PagePickup_EnableDrag()->isChecked());
    // Page 4.
    EXPECT_FALSE(w->CBUseDefaultOpenAsPicture()->isChecked());
    EXPECT_TRUE(w->CBUseCGDForPreviewLoad()->isChecked());
    EXPECT_TRUE(w->CBUseCGDMinSize()->isChecked());
    EXPECT_EQ(w->EFUseGCDMinSize()->text(), "32");
    EXPECT_EQ(w->SlMaxThread()->value(), 8);
    EXPECT_EQ(w->STMaxThread()->text(), "8");
    EXPECT_TRUE(w->CBCheckUpdate()->isChecked());
    EXPECT_EQ(w->EFVerCheckInterval()->text(), "7");
    EXPECT_EQ(w->STLastVerCheck()->text(), MC::LastUpdate());
    // Below the visible area: built, opened, never on screen.
    EXPECT_TRUE(w->CheckBox1()->isChecked());
    EXPECT_EQ(w->PopupMenu1()->currentIndex(), 1);
    for (QWidget* c : {static_cast<QWidget*>(w->StaticText11()), static_cast<QWidget*>(w->CheckBox7()),
                       static_cast<QWidget*>(w->CheckBox11()), static_cast<QWidget*>(w->PushButton2())})
        EXPECT_GE(c->geometry().top(), WinAppPref::kHeight) << c->objectName().toStdString();
    EXPECT_FALSE(w->CheckBox8()->isVisible());
    EXPECT_EQ(w->size(), QSize(WinAppPref::kWidth, WinAppPref::kHeight));
}

TEST_F(AppPrefTest, OpeningWithUnusualStoredValuesWritesNothingAndShowsNoNotice) {
    K::SetLoaderType("recursive");
    P::SetShouldEnableEdit(false);
    P::SetShouldUseTab(false);
    P::SetTabSize(1);
    F::SetShouldCreatePreviewResource(true);
    F::SetShouldLoadPreviewFromDataFork(false);
    F::SetOpeningAnimationType(1);
    F::SetShouldUseSpringFolder(false);
    K::SetLoadPreviewWithGCDMinSize(0);
    K::SetPICTResourcePreviewSize(200);
    U::SetOldPickupRemovingMethod(3);
    ver.interval = 0;
    const QStringList before = Snapshot();
    WinAppPref* w = Open();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(prompter->Messages().size(), 0u);
    EXPECT_EQ(w->PopupMenu2()->currentIndex(), 4);
    EXPECT_EQ(w->PopupMenu1()->currentIndex(), 2);
    EXPECT_EQ(w->PagePickup_RemovingMthod()->currentIndex(), 3);
    EXPECT_FALSE(w->PagePict_Edit_MaxUndo()->isEnabled());
    EXPECT_FALSE(w->PagePict_Tab_EFMaxTabCount()->isEnabled());
    EXPECT_FALSE(w->EFUseGCDMinSize()->isEnabled());
    EXPECT_FALSE(w->CBUseCGDMinSize()->isChecked());
    EXPECT_FALSE(w->CBCheckUpdate()->isChecked());
    EXPECT_EQ(w->EFVerCheckInterval()->text(), "0");
    EXPECT_FALSE(w->EFVerCheckInterval()->isEnabled());
    EXPECT_EQ(w->PageHigh_STThumbSize()->text(), WinAppPref::ThumbSizeText(200));
}

TEST_F(AppPrefTest, OutOfRangeCountsAreClampedAndWrittenBackOnOpening) {
    P::SetMaxTabCountPerWindow(50);
    P::SetMaxUndoCount(40);
    P::SetTabSize(5);
    U::SetAutoSavingTerms(-3); // guarded: shown, not written back
    WinAppPref* w = Open();
    EXPECT_EQ(P::MaxTabCountPerWindow(), 30);
    EXPECT_EQ(P::MaxUndoCount(), 10);
    EXPECT_EQ(P::TabSize(), 1);
    EXPECT_EQ(U::AutoSavingTerms(), -3);
    // The fields show the counts in force, not the stored ones out of range.
    EXPECT_EQ(w->PagePict_Tab_EFMaxTabCount()->text(), "30");
    EXPECT_EQ(w->PagePict_Edit_MaxUndo()->text(), "10");
}

// A number out of its field's range is held to it as it is typed; once the
// editing ends (Return, or the focus leaving), the field shows the number in
// force, and the bound is written beside it.
TEST_F(AppPrefTest, AFieldShowsTheNumberInForceWhenItsEditingEnds) {
    WinAppPref* w = Open();
    const struct {
        QLineEdit* field;
        const char* typed;
        const char* shown;
    } cases[] = {
        {w->PagePict_Tab_EFMaxTabCount(), "40", "30"},
        {w->PagePict_Tab_EFMaxTabCount(), "0", "1"},
        {w->PagePict_Tab_EFMaxTabCount(), "12.9", "12"},
        {w->PagePict_Edit_MaxUndo(), "11", "10"},
        {w->PagePickup_SaveTerms(), "-4", "1"},
    };
    for (const auto& c : cases) {
        TypeInto(c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.field->text(), QString::fromUtf8(c.typed)) << "while typing";
        QTest::keyClick(c.field, Qt::Key_Return);
        EXPECT_EQ(c.field->text(), QString::fromUtf8(c.shown)) << c.field->objectName().toStdString() << " " << c.typed;
    }
    EXPECT_EQ(P::MaxTabCountPerWindow(), 12);
    EXPECT_EQ(w->StaticText25()->text(), MC::Max30Tabs());
    EXPECT_EQ(w->StaticText23()->text(), MC::Max10Times());
}

// One change per visible control: it is in its module at once, and after a
// save, a fresh store reading kavio5.pref and a rebuilt window, the control
// shows it again.
TEST_F(AppPrefTest, EachVisibleChangeReachesItsModuleAndSurvivesTheFile) {
    const QString home = QDir::homePath() + "/pictures-home";
    ASSERT_TRUE(QDir().mkpath(home));
    struct Case {
        const char* control;
        std::function<void(WinAppPref*)> change;
        std::function<bool()> stored;
        std::function<bool(WinAppPref*)> shown;
    };
    const std::vector<Case> cases = {
        {"PopupMenu2", [](WinAppPref* w) { w->PopupMenu2()->setCurrentIndex(5); },
         [] { return K::LoaderType() == "invisible"; }, [](WinAppPref* w) { return w->PopupMenu2()->currentIndex() == 5; }},
        {"PopupMenu3", [](WinAppPref* w) { w->PopupMenu3()->setCurrentIndex(0); },
         [] { return F::ShouldUseSingleViewOnOpen(); }, [](WinAppPref* w) { return w->PopupMenu3()->currentIndex() == 0; }},
        {"CheckBox14", [](WinAppPref* w) { w->CheckBox14()->click(); }, [] { return !F::ShouldLoadPreviewFolder(); },
         [](WinAppPref* w) { return !w->CheckBox14()->isChecked(); }},
        {"CheckBox13", [](WinAppPref* w) { w->CheckBox13()->click(); }, [] { return F::ShouldSkipViewNonImgThumb(); },
         [](WinAppPref* w) { return w->CheckBox13()->isChecked(); }},
        {"CheckBox12", [](WinAppPref* w) { w->CheckBox12()->click(); }, [] { return !F::ShouldUseSpringFolder(); },
         [](WinAppPref* w) { return !w->CheckBox12()->isChecked(); }},
        {"CheckBox2", [](WinAppPref* w) { w->CheckBox2()->click(); }, [] { return !F::ShouldSaveViewerStates(); },
         [](WinAppPref* w) { return !w->CheckBox2()->isChecked(); }},
        {"PagePict_Tab_EFMaxTabCount", [](WinAppPref* w) { TypeInto(w->PagePict_Tab_EFMaxTabCount(), "12"); },
         [] { return P::MaxTabCountPerWindow() == 12; },
         [](WinAppPref* w) { return w->PagePict_Tab_EFMaxTabCount()->text() == "12"; }},
        {"PagePict_Tab_PopSize", [](WinAppPref* w) { w->PagePict_Tab_PopSize()->setCurrentIndex(1); },
         [] { return P::TabSize() == 1; }, [](WinAppPref* w) { return w->PagePict_Tab_PopSize()->currentIndex() == 1; }},
        {"PagePict_Tab_Hide", [](WinAppPref* w) { w->PagePict_Tab_Hide()->click(); },
         [] { return P::ShouldHidePanelWhenTabCountIs1(); }, [](WinAppPref* w) { return w->PagePict_Tab_Hide()->isChecked(); }},
        {"PagePict_Edit_MaxUndo", [](WinAppPref* w) { TypeInto(w->PagePict_Edit_MaxUndo(), "8"); },
         [] { return P::MaxUndoCount() == 8; }, [](WinAppPref* w) { return w->PagePict_Edit_MaxUndo()->text() == "8"; }},
        {"PagePickup_SaveTerms", [](WinAppPref* w) { TypeInto(w->PagePickup_SaveTerms(), "30"); },
         [] { return U::AutoSavingTerms() == 30; }, [](WinAppPref* w) { return w->PagePickup_SaveTerms()->text() == "30"; }},
        {"PagePickup_RemovingMthod", [](WinAppPref* w) { w->PagePickup_RemovingMthod()->setCurrentIndex(3); },
         [] { return U::OldPickupRemovingMethod() == 3; },
         [](WinAppPref* w) { return w->PagePickup_RemovingMthod()->currentIndex() == 3; }},
        {"PagePickup_EnableDrag", [](WinAppPref* w) { w->PagePickup_EnableDrag()->click(); },
         [] { return U::IsEnablePickupItemDragging(); }, [](WinAppPref* w) { return w->PagePickup_EnableDrag()->isChecked(); }},
        {"CBUseDefaultOpenAsPicture", [](WinAppPref* w) { w->CBUseDefaultOpenAsPicture()->click(); },
         [] { return P::ShouldUseDefaultOpenAsPicture(); },
         [](WinAppPref* w) { return w->CBUseDefaultOpenAsPicture()->isChecked(); }},
        {"EFUseGCDMinSize", [](WinAppPref* w) { TypeInto(w->EFUseGCDMinSize(), "128"); },
         [] { return K::LoadPreviewWithGCDMinSize() == 128 * 1024; },
         [](WinAppPref* w) { return w->EFUseGCDMinSize()->text() == "128" && w->CBUseCGDMinSize()->isChecked(); }},
        {"SlMaxThread", [](WinAppPref* w) { w->SlMaxThread()->setValue(16); },
         [] { return K::LoadPreviewWithGCDMaxThread() == 16; },
         [](WinAppPref* w) { return w->SlMaxThread()->value() == 16 && w->STMaxThread()->text() == "16"; }},
        // Last: it switches the preview group off.
        {"CBUseCGDForPreviewLoad", [](WinAppPref* w) { w->CBUseCGDForPreviewLoad()->click(); },
         [] { return !K::LoadPreviewWithGCD(); }, [](WinAppPref* w) { return !w->CBUseCGDForPreviewLoad()->isChecked(); }},
    };
    WinAppPref* w = Open();
    w->PageFoldview_CanHome()->DropObject({FolderItem(home)});
    // The dropped item is looked at on a worker.
    EXPECT_TRUE(test::WaitUntil([&] { return F::ViewerMng_HomeFolder().NativePath() == home; }));
    for (const Case& c : cases) {
        c.change(w);
        EXPECT_TRUE(c.stored()) << c.control;
    }
    CloseWindow();
    SaveAndReload();
    EXPECT_EQ(F::ViewerMng_HomeFolder().NativePath(), home);
    for (const Case& c : cases) EXPECT_TRUE(c.stored()) << "reloaded " << c.control;
    w = Open();
    for (const Case& c : cases) EXPECT_TRUE(c.shown(w)) << "shown " << c.control;
}

// Typed numbers, key by key, as each field stores them; the field keeps
// what was typed.
TEST_F(AppPrefTest, TypedNumbersAreReadAsTheirFieldsBoundThem) {
    WinAppPref* w = Open();
    const struct {
        QLineEdit* field;
        const char* typed;
        std::function<int64_t()> stored;
        int64_t expected;
    } cases[] = {
        {w->PagePict_Tab_EFMaxTabCount(), "50", P::MaxTabCountPerWindow, 30},
        {w->PagePict_Tab_EFMaxTabCount(), "", P::MaxTabCountPerWindow, 1},
        {w->PagePict_Tab_EFMaxTabCount(), "0", P::MaxTabCountPerWindow, 1},
        {w->PagePict_Tab_EFMaxTabCount(), "abc", P::MaxTabCountPerWindow, 1},
        {w->PagePict_Tab_EFMaxTabCount(), "12.9", P::MaxTabCountPerWindow, 12},
        {w->PagePict_Tab_EFMaxTabCount(), "7x", P::MaxTabCountPerWindow, 7},
        {w->PagePict_Edit_MaxUndo(), "11", P::MaxUndoCount, 10},
        {w->PagePict_Edit_MaxUndo(), "2.5", P::MaxUndoCount, 2},
        {w->PagePickup_SaveTerms(), "2.9", U::AutoSavingTerms, 2},
        {w->PagePickup_SaveTerms(), "-4", U::AutoSavingTerms, 1},
        {w->EFUseGCDMinSize(), "1.5", K::LoadPreviewWithGCDMinSize, 1536},
        {w->EFVerCheckInterval(), "3.7", [this] { return ver.interval; }, 3},
        {w->EFVerCheckInterval(), "days", [this] { return ver.interval; }, 0},
    };
    for (const auto& c : cases) {
        TypeInto(c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.stored(), c.expected) << c.field->objectName().toStdString() << " " << c.typed;
        EXPECT_EQ(c.field->text(), QString::fromUtf8(c.typed));
    }
    // Each keystroke stores: 2, then 25.
    QLineEdit* tabs = w->PagePict_Tab_EFMaxTabCount();
    TypeInto(tabs, "2");
    EXPECT_EQ(P::MaxTabCountPerWindow(), 2);
    QTest::keyClick(tabs, Qt::Key_5);
    EXPECT_EQ(P::MaxTabCountPerWindow(), 25);
    // 1.5 KB reopens as 2; letters in the interval leave the check off.
    w = Reopen();
    EXPECT_EQ(w->EFUseGCDMinSize()->text(), "2");
    EXPECT_FALSE(w->CBCheckUpdate()->isChecked());
}

TEST_F(AppPrefTest, TickingTheSizeBoxStartsAtOneKilobyte) {
    WinAppPref* w = Open();
    w->CBUseCGDMinSize()->click();
    EXPECT_EQ(K::LoadPreviewWithGCDMinSize(), 0);
    EXPECT_EQ(w->EFUseGCDMinSize()->text(), "0");
    EXPECT_FALSE(w->EFUseGCDMinSize()->isEnabled());
    w->CBUseCGDMinSize()->click();
    EXPECT_EQ(w->EFUseGCDMinSize()->text(), "1");
    EXPECT_EQ(K::LoadPreviewWithGCDMinSize(), 1024);
    EXPECT_TRUE(w->EFUseGCDMinSize()->isEnabled());
    TypeInto(w->EFUseGCDMinSize(), "128");
    EXPECT_EQ(K::LoadPreviewWithGCDMinSize(), 128 * 1024);
}

TEST_F(AppPrefTest, DependentStatesFollowTheirSwitches) {
    WinAppPref* w = Open();
    // Tabs off: the three tab settings, not the undo count.
    w->CheckBox5()->click();
    EXPECT_FALSE(P::ShouldUseTab());
    EXPECT_FALSE(w->PagePict_Tab_EFMaxTabCount()->isEnabled());
    EXPECT_FALSE(w->PagePict_Tab_Hide()->isEnabled());
    EXPECT_FALSE(w->PagePict_Tab_PopSize()->isEnabled());
    EXPECT_TRUE(w->PagePict_Edit_MaxUndo()->isEnabled());
    w->CheckBox5()->click();
    EXPECT_TRUE(w->PagePict_Tab_EFMaxTabCount()->isEnabled() && w->PagePict_Tab_Hide()->isEnabled() &&
                w->PagePict_Tab_PopSize()->isEnabled());

    // The preview switch: off disables the size box, field and label; on
    // enables the box and label, the field only while the box is ticked.
    w->CBUseCGDForPreviewLoad()->click();
    EXPECT_FALSE(w->CBUseCGDMinSize()->isEnabled());
    EXPECT_FALSE(w->EFUseGCDMinSize()->isEnabled());
    EXPECT_FALSE(w->STUseGCDSize()->isEnabled());
    EXPECT_TRUE(w->SlMaxThread()->isEnabled());
    w->CBUseCGDForPreviewLoad()->click();
    EXPECT_TRUE(w->CBUseCGDMinSize()->isEnabled() && w->STUseGCDSize()->isEnabled());
    EXPECT_TRUE(w->EFUseGCDMinSize()->isEnabled());
    w->CBUseCGDMinSize()->click();
    w->CBUseCGDForPreviewLoad()->click();
    w->CBUseCGDForPreviewLoad()->click();
    EXPECT_FALSE(w->EFUseGCDMinSize()->isEnabled());

    // The automatic check: cleared stores 0 and keeps the old interval shown;
    // ticked stores it again.
    w->CBCheckUpdate()->click();
    EXPECT_EQ(ver.interval, 0);
    EXPECT_FALSE(w->EFVerCheckInterval()->isEnabled());
    EXPECT_EQ(w->EFVerCheckInterval()->text(), "7");
    w->CBCheckUpdate()->click();
    EXPECT_EQ(ver.interval, 7);
    EXPECT_TRUE(w->EFVerCheckInterval()->isEnabled());

    // Editing not allowed: the undo field opens disabled; allowed: enabled.
    CloseWindow();
    P::SetShouldEnableEdit(false);
    w = Open();
    EXPECT_FALSE(w->PagePict_Edit_MaxUndo()->isEnabled());
    EXPECT_FALSE(P::ShouldEnableEdit());
    CloseWindow();
    P::SetShouldEnableEdit(true);
    w = Open();
    EXPECT_TRUE(w->PagePict_Edit_MaxUndo()->isEnabled());
}

TEST_F(AppPrefTest, WithoutAVersionCheckItsControlsAreDisabled) {
    VerCheckAccess::Install({});
    WinAppPref* w = Open();
    EXPECT_FALSE(w->CBCheckUpdate()->isEnabled());
    EXPECT_FALSE(w->EFVerCheckInterval()->isEnabled());
    EXPECT_FALSE(w->PushButton4()->isEnabled());
    EXPECT_EQ(w->STLastVerCheck()->text(), MC::LastUpdate());
}

// A drop on the home box: the first item with a file decides; a file, a
// deleted folder or a file before a folder leaves the home as it was. The
// drag over the box and the drop ask the dragged items' disks nothing.
TEST_F(AppPrefTest, HomeBoxTakesOnlyAnExistingFolderDroppedFirst) {
    const QString base = QDir::homePath();
    ASSERT_TRUE(QDir().mkpath(base + "/a"));
    ASSERT_TRUE(QDir().mkpath(base + "/b"));
    ASSERT_TRUE(QDir().mkpath(base + "/gone"));
    ASSERT_TRUE(WriteAll(base + "/file.jpg"));
    WinAppPref* w = Open();
    PrefHomeBox* box = w->PageFoldview_CanHome();
    const auto drop = [box](const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            QCoreApplication::sendEvent(box, &enter);
            QCoreApplication::sendEvent(box, &event);
        });
        // Any local item is taken over the box: what it is counts at the drop.
        EXPECT_TRUE(enter.isAccepted());
        std::erase_if(calls, [&](const test::FsCall& c) { return !paths.contains(QString::fromStdString(c.path)); });
        EXPECT_TRUE(calls.empty()) << "the drag or the drop asked the dragged item's disk\n" << test::Describe(calls);
        // The item is looked at on a worker, the answer taken here.
        ASSERT_TRUE(test::WaitUntil([] { return BackgroundThreadsRunning() == 0; }));
        QCoreApplication::processEvents();
    };
    drop({base + "/a"});
    EXPECT_EQ(F::ViewerMng_HomeFolder().NativePath(), base + "/a");
    const Picture drawn = box->Backdrop();
    EXPECT_TRUE(drawn != nullptr);
    ASSERT_TRUE(QDir(base + "/gone").removeRecursively());
    drop({base + "/file.jpg"});
    drop({base + "/gone"});
    drop({base + "/file.jpg", base + "/b"});
    EXPECT_EQ(F::ViewerMng_HomeFolder().NativePath(), base + "/a");
    EXPECT_TRUE(box->Backdrop() != nullptr);
    drop({base + "/b", base + "/file.jpg"});
    EXPECT_EQ(F::ViewerMng_HomeFolder().NativePath(), base + "/b");
    // No local item (a web address): not taken.
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(AppPrefTest, OnlyChoosingRecursiveShowsTheLimitNotice) {
    WinAppPref* w = Open();
    for (int row : {1, 2, 3, 5, 0}) w->PopupMenu2()->setCurrentIndex(row);
    EXPECT_EQ(prompter->Messages().size(), 0u);
    w->PopupMenu2()->setCurrentIndex(4);
    EXPECT_EQ(K::LoaderType(), "recursive");
    ASSERT_EQ(prompter->Messages().size(), 1u);
    const QString notice = prompter->Messages()[0].message;
    EXPECT_TRUE(notice.contains("5000")) << notice.toStdString();
    EXPECT_FALSE(notice.contains("<1:max>"));
}

// Clicks on the page list: y 35 is row 0, y 36 row 1, y 144 below the
// rows selects none and then row 0 again, with page 1.
TEST_F(AppPrefTest, PageListClicksSwitchPages) {
    WinAppPref* w = Open();
    GradeList* list = w->Canvas1();
    QStackedWidget* pages = w->PPConts();
    int changes = 0;
    QObject::connect(list, &GradeList::Change, [&] { ++changes; });
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(80, 36));
    EXPECT_EQ(list->ListIndex, 1);
    EXPECT_EQ(pages->currentIndex(), 1);
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(80, 120));
    EXPECT_EQ(pages->currentIndex(), 3);
    changes = 0;
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(80, 110));
    EXPECT_EQ(changes, 0);
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(5, 144));
    EXPECT_EQ(changes, 2); // none, then row 0
    EXPECT_EQ(list->ListIndex, 0);
    EXPECT_EQ(pages->currentIndex(), 0);
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(80, 35));
    EXPECT_EQ(changes, 2);
}

TEST_F(AppPrefTest, OneWindowKeptUntilClosedThenBuiltAfresh) {
    WinAppPref* w = Open();
    w->Canvas1()->SelectAtIndex(2);
    EXPECT_EQ(Open(), w);
    EXPECT_EQ(w->PPConts()->currentIndex(), 2);
    // The close command while it is in front.
    MenuWindow* menus = MenuWindow::Find(w);
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(menus->Handlers.Run("FileClose", 0), std::optional<bool>(false));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WinAppPref::Instance(), nullptr);
    P::SetMaxUndoCount(6);
    w = Open();
    EXPECT_EQ(w->PPConts()->currentIndex(), 0);
    EXPECT_EQ(w->Canvas1()->ListIndex, 0);
    EXPECT_EQ(w->PagePict_Edit_MaxUndo()->text(), "6");
}

// A check made at 12:00 on 15 July 2024, as the version check stores it:
// seconds since 1904 on the local wall clock.
double CheckedAtNoon() { return double(QDate(1904, 1, 1).daysTo(QDate(2024, 7, 15))) * 86400.0 + 12 * 3600.0; }

// The label for that check, whatever the time zone.
QString ShownAtNoon() {
    const QLocale locale = QLocale::system();
    return MC::LastUpdate() + " : " + locale.toString(QDate(2024, 7, 15), QLocale::ShortFormat) + ' ' +
           locale.toString(QTime(12, 0), QLocale::ShortFormat);
}

TEST_F(AppPrefTest, CheckNowAsksForAnInteractiveCheckAndTheLastDateIsShown) {
    ver.lastCheck = CheckedAtNoon();
    WinAppPref* w = Open();
    EXPECT_EQ(w->STLastVerCheck()->text(), ShownAtNoon());
    w->PushButton4()->click();
    w->PushButton4()->click();
    ASSERT_EQ(ver.checks.size(), 2u);
    EXPECT_EQ(ver.checks[0], std::make_pair(true, true));
    // The check gets its answer later: the label shows the new time at once.
    ver.lastCheck = CheckedAtNoon() + 86400;
    VerCheckAccess::LastCheckChanged();
    const QLocale locale = QLocale::system();
    EXPECT_EQ(w->STLastVerCheck()->text(), MC::LastUpdate() + " : " +
                                               locale.toString(QDate(2024, 7, 16), QLocale::ShortFormat) + ' ' +
                                               locale.toString(QTime(12, 0), QLocale::ShortFormat));
}

TEST_F(AppPrefTest, TheLastCheckShowsTheClockTimeItWasMadeAtInEveryTimeZone) {
    // Zones whose offset in July differs from the one they had in 1904.
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Europe/Amsterdam"}) {
        SCOPED_TRACE(zone);
        const ScopedTimeZone tz(zone);
        EXPECT_EQ(WinAppPref::LastCheckText(CheckedAtNoon()), ShownAtNoon());
    }
    EXPECT_EQ(WinAppPref::LastCheckText(0), MC::LastUpdate()) << "no check yet";
    // A stored time no date shows reads as no check, never as an empty date.
    for (const double stored : {-5.0, 1e30, std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(), 1e15})
        EXPECT_EQ(WinAppPref::LastCheckText(stored), MC::LastUpdate()) << stored;
}

// The servers of reports and of the version check are the user's to set:
// each field shows the stored address (none: a note that nothing is sent),
// and what is typed is stored at once, an emptied field removing it.
TEST_F(AppPrefTest, TheServerFieldsShowAndStoreTheAddresses) {
    const QString reportKey = QStringLiteral("KavioSystemReport:Address");
    const QString checkKey = QStringLiteral("VerCheckMng:ServerAddress");
    AppPref::AppPref_SetPref(checkKey, QStringLiteral("https://updates.example/v.cgi"));
    WinAppPref* w = Open();
    QLineEdit* reports = w->EFReportServer();
    QLineEdit* check = w->EFVerCheckServer();
    EXPECT_EQ(reports->text(), QString());
    if (AppVersion::MakerServer().isEmpty()) {
        EXPECT_EQ(reports->placeholderText(), MC::ServerNotSet());
    }
    EXPECT_EQ(check->text(), QStringLiteral("https://updates.example/v.cgi"));
    EXPECT_EQ(w->StaticText33()->text(), MC::ReportServer_c());
    EXPECT_EQ(w->StaticText34()->text(), MC::VerCheckServer_c());

    reports->setText(QStringLiteral(" https://reports.example/cgi/report.cgi "));
    EXPECT_EQ(AppPref::AppPref_GetPref(reportKey), QStringLiteral("https://reports.example/cgi/report.cgi"));
    EXPECT_EQ(ServerAddress::Configured(ServerAddress::Service::Reports),
              QStringLiteral("https://reports.example/cgi/report.cgi"));
    check->clear();
    EXPECT_EQ(AppPref::AppPref_GetPref(checkKey), QString());
    EXPECT_EQ(ServerAddress::Configured(ServerAddress::Service::VersionCheck),
              ServerAddress::BuildDefault(ServerAddress::Service::VersionCheck));
}

TEST_F(AppPrefTest, ThumbnailSliderLabel) {
    const struct {
        int value;
        const char* text;
    } cases[] = {{64, "64*64\n=16.0KB"}, {256, "256*256\n=256.0KB"}, {100, "100*100\n=39.1KB"}};
    for (const auto& c : cases) EXPECT_EQ(WinAppPref::ThumbSizeText(c.value), QString::fromUtf8(c.text));
    WinAppPref* w = Open();
    w->Slider2()->setValue(64);
    EXPECT_EQ(w->PageHigh_STThumbSize()->text(), "64*64\n=16.0KB");
    EXPECT_EQ(K::PICTResourcePreviewSize(), 64);
}

} // namespace
} // namespace kavio::test

namespace kavio::test {
namespace {

// The home box draws the home folder from what is known of it: its disk is
// asked on a worker, never on the main thread.
TEST_F(AppPrefTest, DrawingTheHomeFolderAsksItsDiskNothingOnTheMainThread) {
    if (!FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const QString home = QDir::homePath() + "/drawn";
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(WriteAll(home + "/a.txt"));
    F::SetHomeFolder(FolderItem(home));
    WinAppPref* w = nullptr;
    std::vector<FsCall> calls = MainThreadFsCalls([&] { w = Open(); });
    std::erase_if(calls, [&](const FsCall& c) { return !QString::fromStdString(c.path).startsWith(home); });
    EXPECT_TRUE(calls.empty()) << Describe(calls);
    EXPECT_TRUE(w->PageFoldview_CanHome()->Backdrop() != nullptr);
}

} // namespace
} // namespace kavio::test
