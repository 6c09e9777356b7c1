// The clipboard viewer's tests: the offscreen platform's clipboard, the
// items of the application's bar the viewer serves, and a fixture that
// closes the viewer (after its posted edits) and empties the clipboard
// after each test.
#pragma once

#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "picture/edit/PicEditTask.h"
#include "picture/edit/PictureFilterMenu.h"
#include "picture/viewer/WinClipboard.h"
#include "runtime/menus/MenuBar.h"
#include "runtime/menus/MenuItem.h"
#include "runtime/menus/Menus.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskMng.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

#include <atomic>

namespace kavio::clip_test {

inline QClipboard* Board() { return QGuiApplication::clipboard(); }

inline void ClearBoard() { Board()->setMimeData(new QMimeData()); }

// Pixels that tell a turn from a reflection: every pixel its own colour.
inline QImage Numbered(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(40 * x, 40 * y, 200));
    return image;
}

// An edit standing for a graphics plug-in: asks for settings (answering
// yes), remembers the picture it was shown, and gives back its input.
class ClipTestPluginEdit : public PicEditTask {
public:
    QString FullTypeName() const override { return QStringLiteral("ClipTestPluginEdit"); }
    bool asked = false;
    Picture shown;
    std::atomic<int> runs{0};

protected:
    bool SettingRequested(const Picture& picture) override {
        asked = true;
        shown = picture;
        return true;
    }
    Picture RunPictureTask(const Picture& picture) override {
        ++runs;
        return picture;
    }
};

inline MenuItem* ClipAddItem(MenuItem* parent, const char* name, bool autoEnable = false, int64_t index = 0,
                             MenuItem* item = nullptr) {
    if (!item) item = new MenuItem(QString::fromLatin1(name), QString::fromLatin1(name));
    item->SetName(QString::fromLatin1(name));
    item->AutoEnable = autoEnable;
    item->Index = index;
    parent->Append(item);
    return item;
}

// The items of the application's bar the window serves or enables.
struct ClipMenuBar {
    ClipMenuBar() {
        Menus::ResetForTesting();
        auto* file = new MenuItem(QStringLiteral("UntitledMenu23"), QStringLiteral("File"));
        bar.Append(file);
        ClipAddItem(file, "FileClose", true);
        MenuItem* exportMenu = ClipAddItem(file, "FileExport");
        ClipAddItem(exportMenu, "FileSaveSeve");
        auto* edit = new MenuItem(QStringLiteral("UntitledMenu20"), QStringLiteral("Edit"));
        bar.Append(edit);
        for (const char* name : {"EditCopy", "EditPaste", "EditSelectAll"}) ClipAddItem(edit, name);
        auto* pic = new MenuItem(QStringLiteral("PicMenu"), QStringLiteral("Picture"));
        bar.Append(pic);
        for (const char* name :
             {"MPicRefH", "MPicRefV", "MPicTurnR", "MPicTurnL", "MPicRotateWithAngle", "MPicResize", "MPicColorHSV"})
            ClipAddItem(pic, name);
        MenuItem* filters = ClipAddItem(pic, "MPicFilter");
        ClipAddItem(filters, "MPicFilterItem", false, 0, new PictureFilterMenu());
        ClipAddItem(filters, "UntitledFilterSep")->SetCaption(QStringLiteral("-"));
        ClipAddItem(filters, "MPicFilterEdit", true);
        MenuItem* plugins = ClipAddItem(pic, "MPicPlugin");
        ClipAddItem(plugins, "MPicPluginItem", true);
        Menus::SetMenuBar(&bar);
    }
    ~ClipMenuBar() { Menus::ResetForTesting(); }

    bool Enabled(const char* name) const { return bar.Find(QString::fromLatin1(name))->isEnabled(); }

    MenuBar bar;
};

class ClipboardViewerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ClearBoard();
        Menus::SetFrontWindowSource([] { return static_cast<QWidget*>(WinClipboard::Current()); });
    }
    void TearDown() override {
        if (WinClipboard* w = WinClipboard::Current()) {
            // Posted groups end before the next test's clipboard.
            if (const auto tm = w->TM()) test::WaitUntil([&tm] { return !tm->IsRunning(); });
            w->close();
        }
        Settle();
        ViewerOFIOperations::Reset();
        ClearBoard();
    }

    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Runs the posted group to its end (its members hand their clipboard
    // work to this thread).
    static void RunToEnd(const std::shared_ptr<Task>& group) {
        ASSERT_TRUE(group);
        ASSERT_TRUE(test::WaitUntil([&group] { return group->IsFinished(); }));
    }
    static QStringList MemberNames(const std::shared_ptr<Task>& group) {
        QStringList names;
        for (const TaskRef& member : std::static_pointer_cast<TaskGroup>(group)->Members())
            names << member->FullTypeName();
        return names;
    }

    ClipMenuBar menus;
    test::ScopedXdgHome xdg;
    test::ScopedLanguage japanese;
};

} // namespace kavio::clip_test
