// The single-picture panel's input: the overlay buttons clicked with real
// mouse events, the cursor over them, the typed selection size and the keys.
#include "SinglePanelFixture.h"

#include "support/MainThreadFsCalls.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace kavio::test {
namespace {

using singlePanelInputTestSRect = Coordinates::sRect;
using Id = KavioSingleViewPanel::ButtonId;
using Sel = PanelViewer::Selected;

class SinglePanelInputTest : public SinglePanelFixture {
protected:
    // Item n loaded and painted (the buttons arranged).
    void Shown(int64_t n) {
        ShowItem(n);
        RunLoader(viewer->posted.size() - 1);
        Grab();
        calls.clear();
        viewer->redraws.clear();
        viewer->selected.clear();
    }
};

// Each visible button acts through the controller or the command hooks and
// takes the press: no selection starts.
TEST_F(SinglePanelInputTest, ButtonsActAndNeverStartASelection) {
    struct Case {
        Id id;
        std::vector<std::string> calls;
        std::vector<bool> redraws;
        std::vector<Sel> selected;
    };
    const Case cases[] = {
        {KavioSingleViewPanel::kOpenInEditWindow, {"open"}, {}, {}},
        {KavioSingleViewPanel::kBackToList, {"view type ''"}, {false}, {}},
        {KavioSingleViewPanel::kPrevious, {}, {true}, {{1, false, true}}},
        {KavioSingleViewPanel::kNext, {}, {true}, {{3, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id));
        Shown(kSmall);
        ASSERT_TRUE(panel->ButtonOf(c.id)->Visible);
        const QPoint p = CentreOf(c.id);
        Press(p);
        Drag(p + QPoint(30, 30));
        Release(p + QPoint(30, 30));
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(viewer->redraws, c.redraws);
        EXPECT_EQ(viewer->selected, c.selected);
        EXPECT_EQ(panel->Selection(), singlePanelInputTestSRect{});
    }
}

TEST_F(SinglePanelInputTest, OpenOnAFolderShowsItAndKeepsSingleView) {
    Shown(kSub);
    ASSERT_TRUE(panel->ButtonOf(KavioSingleViewPanel::kOpen)->Visible);
    Click(CentreOf(KavioSingleViewPanel::kOpen));
    ASSERT_EQ(viewer->opened.size(), 1u);
    EXPECT_EQ(viewer->opened[0]->GetFolderItem().NativePath(), Path("pics/sub"));
    EXPECT_TRUE(viewer->Status()->GetStatus()->SingleView);
}

// A link to a folder opens its target, which a worker finds: the click asks
// the link's disk nothing on the main thread.
TEST_F(SinglePanelInputTest, OpenOnALinkToAFolderShowsItsTargetFoundOnAWorker) {
    if (!FsGuardWatching()) GTEST_SKIP() << "the main thread's file-system guard is not in this build";
    ASSERT_TRUE(QFile::link(Path("pics/sub"), Path("pics/link")));
    auto link = KavioFile::Make<FakeFile>(FolderItem(Path("pics/link")));
    link->preview = SolidPicture(200, 200, kPreviewGreen);
    folder->SetContents({link}, false);
    viewer->Status()->GetStatus()->Folder = folder; // the window shows the folder
    panel->SetFolder(folder);
    Shown(1);
    ASSERT_TRUE(link->LastKnownIsAlias());
    ASSERT_TRUE(panel->ButtonOf(KavioSingleViewPanel::kOpen)->Visible);

    const std::vector<FsCall> calls = MainThreadFsCalls([&] { Click(CentreOf(KavioSingleViewPanel::kOpen)); });
    EXPECT_TRUE(calls.empty()) << Describe(calls);
    ASSERT_TRUE(WaitUntil([&] { return !viewer->opened.empty(); }));
    ASSERT_EQ(viewer->opened.size(), 1u);
    EXPECT_EQ(viewer->opened[0]->LastKnownItem().NativePath(), QFileInfo(Path("pics/sub")).canonicalFilePath());
    EXPECT_TRUE(viewer->Status()->GetStatus()->SingleView);
}

TEST_F(SinglePanelInputTest, CopyPutsExactlyTheSelectedPixelsOnTheClipboard) {
    Shown(kBig);
    panel->SelectRect({300, 200, 30, 20});
    Grab();
    QGuiApplication::clipboard()->clear();
    Click(CentreOf(KavioSingleViewPanel::kCopy));
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, RampImage(1000, 800).copy(300, 200, 30, 20));
    EXPECT_EQ(panel->Selection(), (singlePanelInputTestSRect{300, 200, 30, 20})) << "the click made no new selection";
}

// A press beside the buttons, or where a hidden button was, is the view's:
// it starts a selection. Without a controller no button is taken either.
TEST_F(SinglePanelInputTest, PressesBesideOrOnHiddenButtonsSelect) {
    Shown(kBig);
    panel->SelectRect({300, 200, 30, 20});
    Grab();
    const singlePanelInputTestSRect copyArea = panel->ButtonOf(KavioSingleViewPanel::kCopy)->GetArea();
    panel->SelectNone();
    Grab();
    ASSERT_FALSE(panel->ButtonOf(KavioSingleViewPanel::kCopy)->Visible);
    const QPoint onHidden(int(copyArea.x + 3), int(copyArea.y + 3));
    ASSERT_EQ(panel->ToolButtons().ButtonAt(onHidden.x(), onHidden.y()), nullptr);
    Press(onHidden);
    Drag(onHidden + QPoint(60, 80));
    Release(onHidden + QPoint(60, 80));
    EXPECT_GT(panel->Selection().w, 0);
    EXPECT_TRUE(calls.empty());

    panel->SelectNone();
    panel->SetViewerSelfInterface(nullptr);
    const QPoint back = CentreOf(KavioSingleViewPanel::kBackToList);
    Press(back);
    Drag(back + QPoint(-60, 80));
    Release(back + QPoint(-60, 80));
    EXPECT_GT(panel->Selection().w, 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SinglePanelInputTest, PointingHandOverVisibleButtonsOnly) {
    Shown(kBig);
    Move(CentreOf(KavioSingleViewPanel::kBackToList));
    EXPECT_EQ(panel->CurrentCursor(), MivoImgView::Cursor::kFingerPointer);
    EXPECT_EQ(panel->cursor().shape(), Qt::PointingHandCursor);
    Move({250, 300});
    EXPECT_EQ(panel->CurrentCursor(), MivoImgView::Cursor::kNone);
    // Outside a mouse event the mouse's position counts.
    const QPoint global = panel->mapToGlobal(CentreOf(KavioSingleViewPanel::kNext));
    mouse->SetPosition({global.x(), global.y()});
    panel->UpdateCursor();
    EXPECT_EQ(panel->CurrentCursor(), MivoImgView::Cursor::kFingerPointer);
}

// The selection size typed in the dialog: the leading number, truncated;
// text that is no number, and Cancel, leave the selection.
TEST_F(SinglePanelInputTest, TypedSelectionSize) {
    auto input = std::make_shared<ScriptedInput>();
    ModMessage::ScopedPrompter scoped(input);
    struct Case {
        bool accepted;
        const char* text;
        int64_t width;
    };
    const Case cases[] = {{true, "12.7", 12}, {true, "40px", 40}, {true, "abc", 100}, {false, "", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Shown(kBig);
        panel->SelectRect({200, 200, 100, 60});
        input->answer = {c.accepted, QString::fromLatin1(c.text)};
        input->asked.clear();
        const singlePanelInputTestSRect label = panel->Geometry().SelSizeArea(panel->Selection(), true);
        Click(QPoint(int(label.x + label.w / 2), int(label.y + label.h / 2)));
        ASSERT_EQ(input->asked.size(), 1u);
        EXPECT_EQ(input->asked[0].defaultValue, QStringLiteral("100"));
        EXPECT_EQ(input->asked[0].prompt, MC::SelectionWidth());
        EXPECT_EQ(input->asked[0].unit, QStringLiteral("px"));
        EXPECT_EQ(panel->Selection(), (singlePanelInputTestSRect{200, 200, c.width, 60}));
    }
}

// The keys: what each does and whether it is consumed. Every key event is
// accepted by the panel all the same.
TEST_F(SinglePanelInputTest, KeyTable) {
    const auto cmd = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    struct Case {
        const char* what;
        int64_t at;
        int qtKey;
        Qt::KeyboardModifiers mods;
        QString text;
        bool consumed;
        std::vector<std::string> calls;
        std::vector<Sel> selected;
        std::vector<bool> redraws;
        int forward = 0;
    };
    const Case cases[] = {
        {"Right", 2, Qt::Key_Right, {}, {}, true, {}, {{3, false, true}}, {true}},
        {"Down", 2, Qt::Key_Down, {}, {}, true, {}, {{3, false, true}}, {true}},
        {"Left", 2, Qt::Key_Left, {}, {}, true, {}, {{1, false, true}}, {true}},
        {"Up", 2, Qt::Key_Up, {}, {}, true, {}, {{1, false, true}}, {true}},
        {"Left on the first", 1, Qt::Key_Left, {}, {}, false, {}, {}, {}},
        {"Up on the first", 1, Qt::Key_Up, {}, {}, false, {}, {}, {}},
        {"Right on the last", 4, Qt::Key_Right, {}, {}, false, {}, {}, {}},
        {"Down on the last", 4, Qt::Key_Down, {}, {}, false, {}, {}, {}},
        {"Command-Shift-Right moves", 2, Qt::Key_Right, cmd | shift, {}, true, {}, {{3, false, true}}, {true}},
        {"Command-Left back to the grid", 2, Qt::Key_Left, cmd, {}, false, {"view type ''"}, {}, {false}},
        {"Command-Up back to the grid", 2, Qt::Key_Up, cmd, {}, false, {"view type ''"}, {}, {false}},
        {"Command-Right forward", 2, Qt::Key_Right, cmd, {}, false, {}, {}, {}, 1},
        {"Command-Down opens", 2, Qt::Key_Down, cmd, {}, false, {"open"}, {}, {}},
        {"Return opens", 2, Qt::Key_Return, {}, QStringLiteral("\r"), false, {"open"}, {}, {}},
        {"Delete back to the grid", 2, Qt::Key_Backspace, {}, QStringLiteral("\b"), false, {"view type ''"}, {}, {false}},
        {"Command-Delete trashes", 2, Qt::Key_Backspace, cmd, {}, false, {"trash"}, {}, {}},
        {"space", 2, Qt::Key_Space, {}, QStringLiteral(" "), false, {"quick look"}, {}, {}},
        {"other", 2, Qt::Key_A, {}, QStringLiteral("a"), false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A real key event, modifiers as it reports them.
        Shown(c.at);
        viewer->historyForward = 0;
        EXPECT_TRUE(Key(c.qtKey, c.mods, c.text));
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(viewer->selected, c.selected);
        EXPECT_EQ(viewer->redraws, c.redraws);
        EXPECT_EQ(viewer->historyForward, c.forward);
        // The same key forwarded by the window, modifiers held now.
        Shown(c.at);
        viewer->historyForward = 0;
        keys->SetModifiers(c.mods);
        const QString key = KeyTranslator::Key(c.qtKey, c.text, c.mods);
        EXPECT_EQ(panel->PostKeyEvent(key), c.consumed);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(viewer->selected, c.selected);
        keys->SetModifiers({});
    }
}

TEST_F(SinglePanelInputTest, KeyEdgeCases) {
    Shown(2);
    // The full-width space toggles Quick Look like the ordinary one.
    EXPECT_FALSE(panel->PostKeyEvent(QString(QChar(0x3000))));
    EXPECT_EQ(calls, std::vector<std::string>{"quick look"});
    EXPECT_FALSE(panel->PostKeyEvent(QString()));
    // A selection that does not change is not redrawn, still consumed.
    viewer->selectChanges = false;
    viewer->redraws.clear();
    EXPECT_TRUE(panel->PostKeyEvent(QString(QChar(29))));
    EXPECT_TRUE(viewer->redraws.empty());
    // Without a controller an arrow with a target is consumed without effect.
    panel->SetViewerSelfInterface(nullptr);
    calls.clear();
    EXPECT_TRUE(panel->PostKeyEvent(QString(QChar(29))));
    EXPECT_FALSE(panel->PostKeyEvent(QStringLiteral("\r")));
    EXPECT_TRUE(calls.empty());
}

// Command-Up goes back to the grid only where the folder has a parent and
// is no pick-up folder; the key is never consumed.
TEST_F(SinglePanelInputTest, CommandUpNeedsAParentFolder) {
    keys->SetModifiers(Qt::ControlModifier);
    const QString up(QChar(30));
    KavioSingleViewPanel bare; // an empty folder without item
    bare.SetViewerSelfInterface(viewer);
    bare.SetKeyState(keys);
    EXPECT_FALSE(bare.PostKeyEvent(up));
    EXPECT_TRUE(calls.empty());

    test::WriteAll(Path("list.pickup"), QByteArray());
    bare.SetFolder(KavioFolderMng::NewKavioFolder(FolderItem(Path("list.pickup"))));
    EXPECT_FALSE(bare.PostKeyEvent(up));
    EXPECT_TRUE(calls.empty());

    bare.SetFolder(KavioFolder::New(FolderItem(QStringLiteral("/"))));
    EXPECT_FALSE(bare.PostKeyEvent(up));
    EXPECT_TRUE(calls.empty());

    EXPECT_FALSE(panel->PostKeyEvent(up));
    EXPECT_EQ(calls, std::vector<std::string>{"view type ''"});
}

} // namespace
} // namespace kavio::test
