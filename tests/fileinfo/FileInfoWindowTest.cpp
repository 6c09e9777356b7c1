#include "fileinfo/FileInfoViewerMng.h"
#include "fileinfo/FileInfoWrites.h"
#include "fileinfo/WinInfoViewer.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/AppPref.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/BasicFileInfoExtension.h"
#include "platform/imaging/Spotlight.h"
#include "runtime/AppQuitting.h"
#include "runtime/FloatingWindow.h"
#include "tasks/AppQuitLocker.h"
#include "support/ScopedLanguage.h"
#include "support/DecodeLog.h"
#include "support/ExifJpeg.h"
#include "support/MainThreadFsCalls.h"
#include "support/ScopedScreens.h"
#include "support/SlowMount.h"
#include "support/StatWatch.h"
#include "support/TestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>
#include <cstdio>
#include <unistd.h>

using namespace kavio;
namespace FIM = kavio::FileInfoViewerMng;

namespace {

const QString kFInfoTestVisible = QStringLiteral("FInfoViewer:Visible");
const QString kFInfoTestPrefs = QStringLiteral("FInfoViewer:Prefs");

class FileInfoWindowTest : public ::testing::Test {
protected:
    void SetUp() override { AppPref::InitAppPref(); }
    void TearDown() override {
        FIM::Reset();
        AppQuitting::SetQuitting(false);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FolderItem Write(const QString& name, const QByteArray& bytes = "x") {
        const FolderItem item = root.Child(name);
        EXPECT_TRUE(test::WriteAll(item.NativePath(), bytes));
        return item;
    }
    FolderItem Jpeg(const QString& name) {
        const FolderItem item = root.Child(name);
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(item.NativePath(), "JPEG"));
        return item;
    }
    // Opens the window on the file, as File > Show Info does, and waits
    // for its fields.
    WinInfoViewer* Show(const FolderItem& item) {
        FIM::FInfoViewer_SetTarget(KavioFile::New(item));
        FIM::FInfoViewer_SetVisible(true);
        WinInfoViewer* window = FIM::Viewer();
        EXPECT_TRUE(Filled(window));
        return window;
    }
    // Turns the event loop until the window's read, its edits' writes and
    // the reads they lead to have answered.
    static bool Filled(WinInfoViewer* window) {
        return window && QTest::qWaitFor([window] { return !window->IsReading() && !window->IsWriting(); }, 5000);
    }
    // Until every window's writes are made, those of a window closed too.
    static bool AllWritten() {
        return QTest::qWaitFor([] { return FileInfoWrites::Waiting() == 0; }, 5000);
    }
    // Sets the target, as a folder window's refresh does, and waits for the
    // window's fields.
    static void Target(const KavioFileRef& file) {
        FIM::FInfoViewer_SetTarget(file);
        EXPECT_TRUE(!FIM::Viewer() || Filled(FIM::Viewer()));
    }
    static bool UserAttributes(const FolderItem& item) {
        return BasicFileInfo::FInfo_SetFileComment(item, QStringLiteral("probe")) &&
               BasicFileInfo::FInfo_SetFileComment(item, QString());
    }
    QStringList Names() const {
        QStringList names;
        for (const FolderItem& child : root.Children()) names << child.Name();
        names.sort();
        return names;
    }
    static QStringList Rows(QTreeWidget* list, QTreeWidgetItem* parent = nullptr) {
        QStringList rows;
        const int n = parent ? parent->childCount() : list->topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem* row = parent ? parent->child(i) : list->topLevelItem(i);
            rows << row->text(0) + QLatin1Char('=') + row->text(1);
        }
        return rows;
    }

    test::ScopedXdgHome xdg;
    test::ScopedLanguage japanese;
    test::ScopedScreens screens;
    QTemporaryDir tmp;
    FolderItem root{tmp.path()};
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
};

TEST_F(FileInfoWindowTest, StartUpOpensOnlyWhenStoredTrueAndShowsAtTheFirstExistingTarget) {
    FIM::InitFInfoViewer(); // first start: nothing stored
    EXPECT_FALSE(FIM::FInfoViewer_GetVisible());
    EXPECT_EQ(FIM::Viewer(), nullptr);
    EXPECT_TRUE(AppPref::AppPref_GetPref(kFInfoTestVisible).isEmpty());

    AppPref::AppPref_SetPref(kFInfoTestVisible, QStringLiteral("TRUE"));
    FIM::InitFInfoViewer();
    ASSERT_TRUE(FIM::FInfoViewer_GetVisible());
    WinInfoViewer* window = FIM::Viewer();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::Tool);
    EXPECT_TRUE(FloatingWindow::IsFloating(window)); // above the document windows

    const FolderItem photo = Jpeg(QStringLiteral("photo.jpg"));
    Target(KavioFile::New(photo));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->TargetF(), photo);
    EXPECT_EQ(window->windowTitle(), MC::FillMsg(MC::InfoOf(), QStringLiteral("photo.jpg")));

    // None, or a file that is gone: hidden, still open and checked.
    FIM::FInfoViewer_SetTarget(nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(FIM::FInfoViewer_GetVisible());
    const FolderItem gone = Write(QStringLiteral("gone.txt"));
    const KavioFileRef goneFile = KavioFile::New(gone);
    ASSERT_EQ(gone.Delete(), 0);
    Target(goneFile);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(FIM::Viewer(), window);
    Target(KavioFile::New(photo));
    EXPECT_TRUE(window->isVisible());

    // Opening again makes no second window.
    FIM::FInfoViewer_SetVisible(true);
    EXPECT_EQ(FIM::Viewer(), window);
}

// A disk that does not answer: the window is up at once with the item's
// name, its other fields loading and its edits off, and it asks nothing of
// the disk itself; the fields fill in when the read answers. A read for an
// item no longer shown is dropped, and closing never waits for a read.
TEST_F(FileInfoWindowTest, OpensAtOnceLoadingAndFillsFromAWorkerWhileTheDiskHangs) {
    const FolderItem photo = Jpeg(QStringLiteral("photo.jpg"));
    const FolderItem notes = Write(QStringLiteral("notes.txt"));
    const KavioFileRef photoFile = KavioFile::New(photo);
    const KavioFileRef notesFile = KavioFile::New(notes);
    FIM::FInfoViewer_SetVisible(true); // open, hidden: no target yet
    WinInfoViewer* window = FIM::Viewer();
    ASSERT_TRUE(window);
    const QStringList loading{MC::Loading_r() + QLatin1Char('=')};
    {
        test::StatWatch disk(root.PathBytes(), /*hold=*/true);
        FIM::FInfoViewer_SetTarget(photoFile);
        EXPECT_EQ(disk.OnMainThread(), 0) << "the main thread asked the disk";
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->IsLoading());
        EXPECT_EQ(window->windowTitle(), MC::FillMsg(MC::InfoOf(), QStringLiteral("photo.jpg")));
        EXPECT_EQ(window->EFName()->toPlainText(), QStringLiteral("photo.jpg"));
        EXPECT_FALSE(window->EFName()->isEnabled());
        EXPECT_FALSE(window->CBHideEx()->isEnabled());
        EXPECT_TRUE(window->EFComment()->isReadOnly());
        EXPECT_EQ(Rows(window->LBPropB()).join(QLatin1Char('|')).toStdString(), loading.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(Rows(window->LBProp()).join(QLatin1Char('|')).toStdString(), loading.join(QLatin1Char('|')).toStdString());
        ASSERT_TRUE(disk.WaitHeld()) << "the read is a worker's";

        // Another item while the photo's read hangs.
        FIM::FInfoViewer_SetTarget(notesFile);
        EXPECT_EQ(disk.OnMainThread(), 0) << "the main thread asked the disk";
        EXPECT_EQ(window->TargetF(), notes);
        EXPECT_EQ(window->windowTitle(), MC::FillMsg(MC::InfoOf(), QStringLiteral("notes.txt")));
        disk.Release();
        ASSERT_TRUE(Filled(window));
        EXPECT_EQ(disk.OnMainThread(), 0) << "the fill asked the disk";
    }
    EXPECT_FALSE(window->IsLoading());
    EXPECT_EQ(window->TargetF(), notes);
    EXPECT_EQ(window->windowTitle(), MC::FillMsg(MC::InfoOf(), QStringLiteral("notes.txt")));
    EXPECT_TRUE(window->EFName()->isEnabled());
    EXPECT_EQ(window->LBProp()->topLevelItemCount(), 0) << "the photo's late answer was shown";
    const QStringList basic = Rows(window->LBPropB());
    EXPECT_FALSE(basic.isEmpty());
    EXPECT_NE(basic, loading);
    Target(photoFile);
    EXPECT_TRUE(Rows(window->LBProp()).contains(QStringLiteral("PixelWidth=32")));

    // Closed while a read hangs: the close does not wait for it.
    test::StatWatch disk(root.PathBytes(), /*hold=*/true);
    FIM::FInfoViewer_SetTarget(notesFile);
    ASSERT_TRUE(disk.WaitHeld());
    QPointer<WinInfoViewer> closing = window;
    window->close();
    EXPECT_FALSE(FIM::FInfoViewer_GetVisible());
    EXPECT_TRUE(disk.Held()) << "closing waited for the read";
    disk.Release();
    QTest::qWait(100);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
}

// A real mount whose every call hangs: showing its file (at once, loading),
// another file, and closing make no call of any kind there; the fields fill
// once the disk answers.
TEST_F(FileInfoWindowTest, AMountThatDoesNotAnswerHoldsNoneOfTheWindowsSteps) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(disk.Source() + QStringLiteral("/photo.jpg"), "JPEG"));
    ASSERT_TRUE(test::WriteAll(disk.Source() + QStringLiteral("/notes.txt")));
    // Made while the disk answers: a file of the model asks for its facts.
    const KavioFileRef photo = KavioFile::New(FolderItem(disk.FilePath(QStringLiteral("photo.jpg"))));
    const KavioFileRef notes = KavioFile::New(FolderItem(disk.FilePath(QStringLiteral("notes.txt"))));
    FIM::FInfoViewer_SetVisible(true);
    WinInfoViewer* window = FIM::Viewer();
    ASSERT_TRUE(window);
    disk.Hang();
    {
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        FIM::FInfoViewer_SetTarget(photo);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->IsLoading());
        (void)window->grab();
        FIM::FInfoViewer_SetTarget(notes);
        EXPECT_EQ(window->windowTitle(), MC::FillMsg(MC::InfoOf(), QStringLiteral("notes.txt")));
        EXPECT_TRUE(watchdog.Returned()) << "the main thread waited for the disk";
    }
    disk.Release();
    ASSERT_TRUE(Filled(window));
    EXPECT_FALSE(window->IsLoading());
    EXPECT_EQ(window->TargetF(), notes->LastKnownItem());
    EXPECT_FALSE(Rows(window->LBPropB()).isEmpty());

    disk.Hang();
    test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
    FIM::FInfoViewer_SetTarget(photo);
    window->close();
    EXPECT_FALSE(FIM::FInfoViewer_GetVisible());
    EXPECT_TRUE(watchdog.Returned()) << "the main thread waited for the disk";
    disk.Release();
}

// The quit takes the window down with the application, neither closing nor
// deleting it: a read the disk still holds is ended there, never waited
// for, and answers nothing.
TEST_F(FileInfoWindowTest, TheQuitEndsAReadTheDiskHolds) {
    const FolderItem photo = Jpeg(QStringLiteral("photo.jpg"));
    FIM::FInfoViewer_SetVisible(true);
    WinInfoViewer* window = FIM::Viewer();
    ASSERT_TRUE(window);
    test::StatWatch disk(root.PathBytes(), /*hold=*/true);
    FIM::FInfoViewer_SetTarget(KavioFile::New(photo));
    ASSERT_TRUE(disk.WaitHeld());
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_FALSE(window->IsReading()) << "the read runs on past the quit";
    EXPECT_TRUE(disk.Held()) << "the quit waited for the read";
    disk.Release();
    QTest::qWait(100);
    EXPECT_TRUE(window->IsLoading()) << "the read answered after the quit";
}

TEST_F(FileInfoWindowTest, TargetSetWhileClosedIsShownWhenOpenedAndHiddenWithoutOne) {
    FIM::FInfoViewer_SetVisible(true); // no target yet: open, hidden
    ASSERT_TRUE(FIM::Viewer());
    EXPECT_FALSE(FIM::Viewer()->isVisible());
    EXPECT_EQ(AppPref::AppPref_GetPref(kFInfoTestVisible), QStringLiteral("True"));
    FIM::FInfoViewer_SetVisible(false);
    EXPECT_EQ(AppPref::AppPref_GetPref(kFInfoTestVisible), QStringLiteral("False"));

    const FolderItem file = Write(QStringLiteral("notes.txt"));
    FIM::FInfoViewer_SetTarget(KavioFile::New(file));
    EXPECT_EQ(FIM::Viewer(), nullptr);
    FIM::FInfoViewer_SetVisible(true);
    ASSERT_TRUE(FIM::Viewer());
    EXPECT_TRUE(FIM::Viewer()->isVisible());
    EXPECT_EQ(FIM::Viewer()->TargetF(), file);
    EXPECT_TRUE(Filled(FIM::Viewer()));

    // Closing when already closed still stores "False".
    FIM::FInfoViewer_SetVisible(false);
    AppPref::AppPref_SetPref(kFInfoTestVisible, QStringLiteral("True"));
    FIM::FInfoViewer_SetVisible(false);
    EXPECT_EQ(AppPref::AppPref_GetPref(kFInfoTestVisible), QStringLiteral("False"));
}

TEST_F(FileInfoWindowTest, CloseButtonStoresFalseAndTheNextOpenMakesANewWindowQuitKeepsTrue) {
    const FolderItem file = Write(QStringLiteral("notes.txt"));
    QPointer<WinInfoViewer> first = Show(file);
    ASSERT_TRUE(first);
    first->move(50, 70);
    first->close(); // the close button
    EXPECT_FALSE(FIM::FInfoViewer_GetVisible());
    EXPECT_EQ(AppPref::AppPref_GetPref(kFInfoTestVisible), QStringLiteral("False"));
    EXPECT_EQ(AppPref::AppPref_GetPref(kFInfoTestPrefs), QStringLiteral("50/70/379/313"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    QPointer<WinInfoViewer> second = Show(file);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pos(), QPoint(50, 70)); // placed from the stored geometry
    EXPECT_EQ(AppPref::AppPref_GetPref(kFInfoTestVisible), QStringLiteral("True"));
    AppQuitting::SetQuitting(true);
    second->close();
    EXPECT_EQ(AppPref::AppPref_GetPref(kFInfoTestVisible), QStringLiteral("True"));
}

// The screen is 1440 x 900 with a 23-point panel at its top.
TEST_F(FileInfoWindowTest, StoredGeometryIsClampedToTheMainScreen) {
    struct Row {
        const char* label;
        const char* stored;
        QPoint pos;
        QSize size;
    } rows[] = {
        // Wholly on the screen: its right edge at the screen's, below the panel.
        {"far out, too wide", "5000/-30/900/1000", {1040, 23}, {400, 379}},
        {"two fields: narrowest width", "40/60", {40, 60}, {220, 379}},
        {"left below 20, junk width, under the panel", "3/5/100/abc", {20, 23}, {220, 379}},
        {"fractions cut", "100.7/200.2/379/300.9", {100, 200}, {300, 379}},
        {"past the bottom", "100/880/379/313", {100, 900 - 379}, {313, 379}},
    };
    for (const Row& row : rows) {
        WinInfoViewer window;
        window.Init(QString::fromLatin1(row.stored));
        EXPECT_TRUE(window.IsInited());
        EXPECT_EQ(window.pos(), row.pos) << row.label;
        EXPECT_EQ(window.size(), row.size) << row.label;
    }
    {
        // Saved on a larger screen, back on a 1024 x 700 one.
        test::ScopedScreens small({Screens::Screen{{0, 0, 1024, 700}, {0, 0, 1024, 700}}});
        WinInfoViewer window;
        window.Init(QStringLiteral("1400/900/379/400"));
        EXPECT_EQ(window.geometry(), QRect(624, 321, 400, 379));
    }
    WinInfoViewer plain;
    const QPoint before = plain.pos();
    plain.Init(QString());
    EXPECT_EQ(plain.size(), QSize(313, 379));
    EXPECT_EQ(plain.pos(), before);

    // A move or a resize of the shown window stores left/top/height/width.
    const FolderItem file = Write(QStringLiteral("notes.txt"));
    WinInfoViewer* window = Show(file);
    ASSERT_TRUE(window);
    window->move(300, 200);
    EXPECT_EQ(AppPref::AppPref_GetPref(kFInfoTestPrefs), QStringLiteral("300/200/379/313"));
    window->resize(350, 500);
    EXPECT_EQ(AppPref::AppPref_GetPref(kFInfoTestPrefs), QStringLiteral("300/200/500/350"));
    // The controls keep their edges.
    EXPECT_EQ(window->EFName()->geometry(), QRect(83, 27, 224 + 37, 21));
    EXPECT_EQ(window->EFComment()->geometry(), QRect(7, 315 + 121, 300 + 37, 57));
    EXPECT_EQ(window->CanIcon()->geometry(), QRect(7, 7, 64, 64));
}

// Ctrl+W and Escape typed in the information window close it, whichever of
// its controls has the keys; the application-wide Close behind it (the menu
// bar's, which acts on the folder window) is not run.
TEST_F(FileInfoWindowTest, CloseKeyAndEscapeCloseThisWindowNotTheWindowBehind) {
    QWidget behind;
    QAction closeBehind;
    closeBehind.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    closeBehind.setShortcutContext(Qt::ApplicationShortcut);
    behind.addAction(&closeBehind);
    int closedBehind = 0;
    QObject::connect(&closeBehind, &QAction::triggered, [&closedBehind] { ++closedBehind; });
    behind.resize(300, 200);
    behind.show();

    const FolderItem file = Write(QStringLiteral("notes.txt"));
    struct Key {
        const char* label;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } const keys[] = {{"Ctrl+W", Qt::Key_W, Qt::ControlModifier}, {"Escape", Qt::Key_Escape, Qt::NoModifier}};
    for (const Key& key : keys) {
        for (const char* control : {"EFComment", "EFName", "LBPropB", "window"}) {
            QPointer<WinInfoViewer> window = Show(file);
            ASSERT_TRUE(window);
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.data()));
            QWidget* target = window.data();
            if (QString::fromLatin1(control) != QLatin1String("window")) target = window->findChild<QWidget*>(control);
            ASSERT_TRUE(target) << control;
            target->setFocus();
            QTest::keyClick(target, key.key, key.modifiers);
            EXPECT_FALSE(FIM::FInfoViewer_GetVisible()) << key.label << " in " << control;
            EXPECT_EQ(FIM::Viewer(), nullptr) << key.label << " in " << control;
            EXPECT_EQ(closedBehind, 0) << key.label << " in " << control;
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull()) << key.label << " in " << control;
        }
    }
    // Another key still goes to the control.
    WinInfoViewer* window = Show(file);
    window->EFComment()->setFocus();
    QTest::keyClicks(window->EFComment(), QStringLiteral("ok"));
    EXPECT_TRUE(FIM::FInfoViewer_GetVisible());
    EXPECT_EQ(window->EFComment()->toPlainText(), QStringLiteral("ok"));
}

TEST_F(FileInfoWindowTest, HiddenExtensionShowsGreyAndTheBoxTogglesIt) {
    const FolderItem photo = Jpeg(QStringLiteral("photo.jpg"));
    if (!BasicFileInfo::FInfo_SetExtensionVisible(photo, false)) GTEST_SKIP() << "no user attributes here";
    EXPECT_FALSE(BasicFileInfo::FInfo_GetExtensionVisible(photo));
    WinInfoViewer* window = Show(photo);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->EFName()->toPlainText(), QStringLiteral("photo.jpg"));
    EXPECT_TRUE(window->EFName()->isEnabled());
    EXPECT_EQ(window->NameSelectionStart(), 5);
    EXPECT_EQ(window->NameSelectionLength(), 4);
    EXPECT_TRUE(window->CBHideEx()->isChecked());
    // The field had the focus (the kept range selected), as when the user
    // goes from the name to the box.
    window->activateWindow();
    window->EFName()->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([window] { return window->EFName()->hasFocus(); }, 2000));
    window->EFName()->clearFocus();

    // Drawn: the body in the text colour, ".jpg" in grey (no dark pixel).
    auto darkest = [](const QImage& image, int from, int to) {
        int dark = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = std::max(0, from); x < std::min(image.width(), to); ++x)
                dark = std::min(dark, qGray(image.pixel(x, y)));
        return dark;
    };
    const QImage shot = window->EFName()->viewport()->grab().toImage();
    const QFontMetrics metrics(window->EFName()->font());
    const int split = 1 + metrics.horizontalAdvance(QStringLiteral("photo")) + 1;
    const int end = split + metrics.horizontalAdvance(QStringLiteral(".jpg")) + 2;
    EXPECT_LT(darkest(shot, 0, split - 2), 90);
    const int greyest = darkest(shot, split + 1, end);
    EXPECT_GE(greyest, 110);
    EXPECT_LT(greyest, 200);

    window->CBHideEx()->setChecked(false); // the user unchecks it
    ASSERT_TRUE(Filled(window));
    EXPECT_TRUE(BasicFileInfo::FInfo_GetExtensionVisible(photo));
    EXPECT_EQ(window->NameSelectionStart(), -1);
    EXPECT_FALSE(window->CBHideEx()->isChecked());
    const QImage after = window->EFName()->viewport()->grab().toImage();
    EXPECT_LT(darkest(after, split + 1, end), 90);
}

// The box toggled while the new item's icon is still being made: the
// refresh stops that read and reads the icon in its place.
TEST_F(FileInfoWindowTest, TheIconComesAlsoWhenTheBoxIsToggledBeforeIt) {
    const FolderItem photo = Jpeg(QStringLiteral("photo.jpg"));
    if (!BasicFileInfo::FInfo_SetExtensionVisible(photo, true)) GTEST_SKIP() << "no user attributes here";
    FIM::FInfoViewer_SetVisible(true);
    WinInfoViewer* window = FIM::Viewer();
    ASSERT_TRUE(window);
    {
        test::DecodeLog decodes(/*hold=*/true);
        FIM::FInfoViewer_SetTarget(KavioFile::New(photo));
        ASSERT_TRUE(QTest::qWaitFor([window] { return !window->IsLoading(); }, 5000));
        ASSERT_TRUE(decodes.WaitHeld()) << "the icon is made from the picture";
        window->CBHideEx()->setChecked(true); // the user hides the extension
        decodes.Release();
        ASSERT_TRUE(Filled(window));
    }
    EXPECT_FALSE(BasicFileInfo::FInfo_GetExtensionVisible(photo));
    ASSERT_TRUE(window->Icon());
    const QImage icon = window->Icon()->Image();
    ASSERT_EQ(icon.size(), QSize(64, 64)) << "no icon came";
    const QColor centre = icon.pixelColor(32, 32);
    const QColor cyan(Qt::darkCyan);
    EXPECT_LT(std::abs(centre.red() - cyan.red()) + std::abs(centre.green() - cyan.green()) +
                  std::abs(centre.blue() - cyan.blue()),
              60)
        << centre.name().toStdString();
}

TEST_F(FileInfoWindowTest, LinkShowsTheLabelAndAFileWithoutThumbnailAFramedIcon) {
    const FolderItem file = Write(QStringLiteral("notes.unknownkind"), "plain words");
    const FolderItem link = root.Child(QStringLiteral("link"));
    ASSERT_EQ(symlink(file.PathBytes().constData(), link.PathBytes().constData()), 0);

    WinInfoViewer* window = Show(file);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->STAlias()->isVisibleTo(window));
    ASSERT_TRUE(window->Icon());
    const QImage icon = window->Icon()->Image();
    ASSERT_EQ(icon.size(), QSize(64, 64));
    for (QPoint at : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 63), QPoint(63, 63), QPoint(30, 0)})
        EXPECT_EQ(icon.pixel(at), qRgb(204, 204, 204)) << at.x() << "," << at.y();
    // Between the frame and the 48 × 48 icon at 8, 8 nothing is drawn.
    const QRgb blank = icon.pixel(4, 4);
    EXPECT_NE(blank, qRgb(204, 204, 204));
    for (QPoint at : {QPoint(59, 30), QPoint(30, 59), QPoint(7, 7), QPoint(56, 56)}) EXPECT_EQ(icon.pixel(at), blank);

    Target(KavioFile::New(link));
    EXPECT_EQ(window->TargetF(), link);
    EXPECT_TRUE(window->STAlias()->isVisibleTo(window));
    EXPECT_EQ(window->STAlias()->text(), MC::AliasInfo());
}

TEST_F(FileInfoWindowTest, SameItemIsNotRefilledAndANameThatIsNotUtf8IsShownDisabled) {
    const FolderItem file = Write(QStringLiteral("notes.txt"));
    WinInfoViewer* window = Show(file);
    ASSERT_TRUE(window);
    window->EFName()->setPlainText(QStringLiteral("typed"));
    FIM::FInfoViewer_SetTarget(KavioFile::New(file)); // another object, same item
    EXPECT_EQ(window->EFName()->toPlainText(), QStringLiteral("typed"));

    const FolderItem odd = root.ChildBytes(QByteArray("caf\xe9.txt"));
    {
        FILE* f = fopen(odd.PathBytes().constData(), "w");
        ASSERT_TRUE(f);
        fclose(f);
    }
    Target(KavioFile::New(odd));
    EXPECT_EQ(window->TargetF(), odd);
    EXPECT_FALSE(window->EFName()->isEnabled());
    EXPECT_EQ(window->EFName()->toPlainText(), odd.Name());
    window->EFName_LostFocus(); // renames nothing
    EXPECT_TRUE(odd.Exists());
    unlink(odd.PathBytes().constData());
}

TEST_F(FileInfoWindowTest, PropertyListsPlainRowsFirstThenGroupsExpandingAtAnyDepth) {
    const FolderItem folder = root.Child(QStringLiteral("sub"));
    ASSERT_EQ(folder.CreateAsFolder(), 0);
    WinInfoViewer* window = Show(folder);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->LBProp()->topLevelItemCount(), 0); // a folder: no image rows
    const QStringList basic = Rows(window->LBPropB());
    ASSERT_GE(basic.size(), 2);
    const QString kind = OSLib::MDSchema::CopyDisplayNameForAttribute(QStringLiteral("kMDItemKind"));
    EXPECT_TRUE(basic[0].startsWith(kind + QLatin1Char('='))) << basic.join(QLatin1Char('|')).toStdString();

    const DictionaryRef inner = Dictionary::Create();
    inner->SetValue(QStringLiteral("Deep"), 2.0);
    const DictionaryRef group = Dictionary::Create();
    group->SetValue(QStringLiteral("{Inner}"), inner);
    group->SetValue(QStringLiteral("Lines"), QStringLiteral("a\nb"));
    const DictionaryRef top = Dictionary::Create();
    top->SetValue(QStringLiteral("{Exif}"), group);
    top->SetValue(QStringLiteral("PixelWidth"), int64_t(4000));
    top->SetValue(QStringLiteral("HasAlpha"), false);
    top->SetValue(QStringLiteral("DPIWidth"), 0.5);
    QTreeWidget* list = window->LBProp();
    window->ListProp(top, list);
    EXPECT_EQ(Rows(list), (QStringList{QStringLiteral("PixelWidth=4000"), QStringLiteral("HasAlpha=False"),
                                      QStringLiteral("DPIWidth=.5"), QStringLiteral("Exifの情報=")}));
    QTreeWidgetItem* exif = list->topLevelItem(3);
    EXPECT_TRUE(exif->font(0).bold());
    exif->setExpanded(true);
    EXPECT_EQ(Rows(list, exif), (QStringList{QStringLiteral("Lines=a b"), QStringLiteral("Innerの情報=")}));
    QTreeWidgetItem* deep = exif->child(1);
    deep->setExpanded(true);
    EXPECT_EQ(Rows(list, deep), QStringList{QStringLiteral("Deep=2.0")});
    // Collapsing drops the entries; expanding lists them anew.
    exif->setExpanded(false);
    EXPECT_EQ(exif->childCount(), 0);
    exif->setExpanded(true);
    EXPECT_EQ(exif->childCount(), 2);
}

TEST_F(FileInfoWindowTest, ImageWithExifListsItsGroupsAfterThePlainRows) {
    // Written here, byte by byte: a child started to write it (the exiv2
    // program, by QProcess) left ThreadSanitizer blind to the main thread's
    // locks afterwards.
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const FolderItem photo = root.Child(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(test::WriteAll(photo.NativePath(), test::ExifJpeg(picture, "Kavio", 1, 125)));

    WinInfoViewer* window = Show(photo);
    ASSERT_TRUE(window);
    const QStringList rows = Rows(window->LBProp());
    EXPECT_TRUE(rows.contains(QStringLiteral("PixelWidth=32"))) << rows.join(QLatin1Char('|')).toStdString();
    const qsizetype firstGroup = rows.indexOf(QStringLiteral("Exifの情報="));
    ASSERT_GE(firstGroup, 0) << rows.join(QLatin1Char('|')).toStdString();
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].endsWith(QStringLiteral("の情報=")), i >= firstGroup) << rows[i].toStdString();
}

TEST_F(FileInfoWindowTest, RenameRefusesADotNameAndTakesAFreeVariantOnce) {
    const FolderItem a = Write(QStringLiteral("a.jpg"));
    Write(QStringLiteral("b.jpg"));
    WinInfoViewer* window = Show(a);
    ASSERT_TRUE(window);

    prompter->AnswerMessage(MessageButton::Action);
    window->EFName()->setPlainText(QStringLiteral(".x"));
    window->EFName_KeyDown(Qt::Key_Return);
    ASSERT_TRUE(Filled(window));
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message, MC::Msg_FileAction_CannotUseThisName());
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(window->EFName()->toPlainText(), QStringLiteral(".x"));

    // Return, then leaving the field: one rename to a free variant.
    window->EFName()->setPlainText(QStringLiteral("b.jpg"));
    window->EFName_KeyDown(Qt::Key_Return);
    window->EFName_LostFocus();
    ASSERT_TRUE(Filled(window));
    const QStringList names = Names();
    ASSERT_EQ(names.size(), 2) << names.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("a.jpg")));
    EXPECT_TRUE(names.contains(QStringLiteral("b.jpg")));
    EXPECT_EQ(window->EFName()->toPlainText(), QStringLiteral("b.jpg"));
    EXPECT_TRUE(window->TargetF().Exists()); // follows the rename
    EXPECT_NE(window->TargetF().Name(), QStringLiteral("b.jpg"));

    // Leaving the field with a new name renames.
    window->EFName()->setPlainText(QStringLiteral("c.jpg"));
    window->EFName_LostFocus();
    ASSERT_TRUE(Filled(window));
    EXPECT_TRUE(root.Child(QStringLiteral("c.jpg")).Exists());
    EXPECT_EQ(window->TargetF(), root.Child(QStringLiteral("c.jpg")));
}

TEST_F(FileInfoWindowTest, CommentsAreStoredAsTypedAndOnlyAfterAnEdit) {
    const FolderItem a = Write(QStringLiteral("a.txt"));
    const FolderItem b = Write(QStringLiteral("b.txt"));
    if (!UserAttributes(a)) GTEST_SKIP() << "no user attributes here";
    ASSERT_TRUE(BasicFileInfo::FInfo_SetFileComment(a, QStringLiteral("old")));
    WinInfoViewer* window = Show(a);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->EFComment()->toPlainText(), QStringLiteral("old"));

    window->EFComment()->setPlainText(QStringLiteral("Hello")); // typed
    ASSERT_TRUE(Filled(window));
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(a), QStringLiteral("Hello"));
    window->EFComment()->setPlainText(QStringLiteral("hello")); // a change of case is stored too
    ASSERT_TRUE(Filled(window));
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(a), QStringLiteral("hello"));

    // Retargeting writes nothing the user did not type: a comment changed
    // meanwhile by another program stays.
    Target(KavioFile::New(b));
    ASSERT_TRUE(BasicFileInfo::FInfo_SetFileComment(b, QStringLiteral("from elsewhere")));
    Target(KavioFile::New(a));
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(b), QStringLiteral("from elsewhere"));
    EXPECT_EQ(window->EFComment()->toPlainText(), QStringLiteral("hello"));

    // Closing stores what was typed.
    window->EFComment()->setPlainText(QStringLiteral("last words"));
    ASSERT_TRUE(Filled(window));
    ASSERT_TRUE(BasicFileInfo::FInfo_SetFileComment(a, QStringLiteral("overwritten")));
    window->close();
    ASSERT_TRUE(AllWritten());
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(a), QStringLiteral("last words"));
}

// Typing a comment, toggling the extension's box and renaming ask the
// file's disk nothing on the main thread: each is written on the window's
// writer, in order, so the comment typed after the rename lands on the
// renamed file, and the text left at the close is written after it.
TEST_F(FileInfoWindowTest, TheEditsAskTheFilesDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const FolderItem a = Write(QStringLiteral("a.jpg"));
    if (!UserAttributes(a)) GTEST_SKIP() << "no user attributes here";
    WinInfoViewer* window = Show(a);
    ASSERT_TRUE(window);
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        window->EFComment()->setFocus();
        QTest::keyClicks(window->EFComment(), QStringLiteral("typed"));
        window->CBHideEx()->setChecked(true);
        window->EFName()->setPlainText(QStringLiteral("b.jpg"));
        window->EFName_KeyDown(Qt::Key_Return);
        QTest::keyClicks(window->EFComment(), QStringLiteral(" then"));
        EXPECT_TRUE(Filled(window));
        window->EFComment()->setPlainText(QStringLiteral("last")); // then the window closes
        window->close();
        EXPECT_TRUE(AllWritten());
    });
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(tmp.path().toStdString(), 0), 0u) << test::Describe({call});
    EXPECT_EQ(Names(), QStringList{QStringLiteral("b.jpg")});
    const FolderItem b = root.Child(QStringLiteral("b.jpg"));
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(b), QStringLiteral("last"));
    EXPECT_FALSE(BasicFileInfo::FInfo_GetExtensionVisible(b));
}

// A disk that does not answer: typing into the window of its file goes on
// at once, and closing the window does not wait; the write waits, holding
// the quit (a quit meanwhile writes it, within its limit), and once the
// disk answers the file holds the last text typed.
TEST_F(FileInfoWindowTest, TypingOnADiskThatDoesNotAnswerWritesTheLastTextOnceItDoes) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const FolderItem source(disk.Source() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(test::WriteAll(source.NativePath()));
    if (!UserAttributes(source)) GTEST_SKIP() << "no user attributes here";
    const KavioFileRef notes = KavioFile::New(FolderItem(disk.FilePath(QStringLiteral("notes.txt"))));
    WinInfoViewer* window = Show(notes->LastKnownItem());
    ASSERT_TRUE(window);
    ASSERT_FALSE(window->EFComment()->isReadOnly());
    disk.Hang();
    {
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        window->EFComment()->setFocus();
        QTest::keyClicks(window->EFComment(), QStringLiteral("abc"));
        QTest::keyClick(window->EFComment(), Qt::Key_Backspace);
        QTest::keyClicks(window->EFComment(), QStringLiteral("d"));
        EXPECT_EQ(window->EFComment()->toPlainText(), QStringLiteral("abd"));
        EXPECT_TRUE(window->IsWriting());
        (void)window->grab();
        window->close();
        EXPECT_TRUE(watchdog.Returned()) << "the main thread waited for the disk";
    }
    EXPECT_GE(FileInfoWrites::Waiting(), 1);
    EXPECT_GE(AppQuitLocker::Count(), 1) << "a quit would not wait for the write";
    disk.Release();
    ASSERT_TRUE(AllWritten());
    EXPECT_EQ(AppQuitLocker::Count(), 0);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileComment(source), QStringLiteral("abd"));
}

} // namespace
