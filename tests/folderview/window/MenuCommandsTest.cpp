// The folder window's menu handlers against a recording command table: what
// each calls with which arguments, what it answers, how the window is
// redrawn, and what it does without a controller.
#include "OperationsRecorder.h"
#include "WindowFixture.h"

#include "../../app/menus/AppMenuFixture.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/SpFolders.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "picture/edit/TPicEditClop.h"
#include "picture/edit/TPicEditReflect.h"
#include "runtime/menus/MenuWindow.h"
#include "support/SyslogCapture.h"

namespace kavio::window_test {
namespace {

// How strongly a handler redrew the window. Run reports the strongest kind it saw, so Full may
// include status changes.
enum class Redrawn { None, Status, Full };

// Texts for the comparison in the big test, so that a failed row prints words instead of enum
// numbers.
const char* NameOf(Redrawn r) {
    switch (r) {
    case Redrawn::None: return "none";
    case Redrawn::Status: return "status";
    case Redrawn::Full: return "full";
    }
    return "?";
}

using Handler = std::function<bool(ViewerBaseWindow&)>;
// H(EditPaste) becomes a call of w._EditPaste_Action(). The window is taken as the base class, so
// one row can run on a fixture's window and on a plain ViewerBaseWindow alike. HI does the same
// with a fixed index.
#define H(name) [](ViewerBaseWindow& w) { return w._##name##_Action(); }
#define HI(name, i) [](ViewerBaseWindow& w) { return w._##name##_Action(i); }

// A picture view with a settable selection.
class FakeEditor : public MivoImgEditor {
public:
    // Set by the test before each call; the window reads it through GetSelectionRect.
    Coordinates::sRect area;
    // The pictures are null throughout. That is enough for the crop command, which still posts its
    // task with this editor.
    Picture GetPreviewOut() override { return nullptr; }
    Picture GetPreviewSource() override { return nullptr; }
    void OnPreviewUpdate(bool) override {}
    void OnImageUpdate(const Picture&) override {}
    Picture GetImage() override { return nullptr; }
    Coordinates::sRect GetSelectionRect() override { return area; }
    void OnPreviewEnd() override {}
};

// Each handler is run directly on the window, without the menu dispatch. The recorder notes the
// operations it calls, and the fixture's counters show the redraws.
class MenuCommandsTest : public WindowFixture {
protected:
    // A controller on a folder of three files, the first selected.
    ViewerInterfaceRef Viewer() {
        // Items are numbered from 1. Selecting 1 gives the commands something to work on; the
        // filter commands post nothing without a selection.
        const ViewerInterfaceRef viewer = NewViewer();
        viewer->Open(NumberedFolder(QStringLiteral("pics"), 3));
        viewer->SelectAtNum(1, false, false);
        return viewer;
    }
    // What the handler did to the window: counted around the call.
    Redrawn Run(const Handler& handler, ViewerBaseWindow& window, bool& result) {
        // The counters only grow, so the values before the call are kept and compared. Redraws
        // made while the viewer was being set up do not count.
        const int status = seen->statusChanges, full = seen->fullRedraws;
        result = handler(window);
        // Full is tested first, because a handler may cause both kinds and the stronger one is to
        // be reported.
        if (seen->fullRedraws > full) return Redrawn::Full;
        return seen->statusChanges > status ? Redrawn::Status : Redrawn::None;
    }

    // Needed even though nothing is dispatched here: some handlers keep state on menu items, such
    // as the mark of FileInfo and the Tag of MPicLastAction.
    test::AppMenu menu;
    // Writes each operation as one line of text, with vif for a controller and nil for none. It
    // also holds the answers that the operations give back and the task posted last.
    OperationsRecorder ops;
};

// One handler and what it must do, first with a controller and then on a window without one. The
// second run has no expectation about redrawing.
struct Row {
    const char* label;
    Handler run;
    QStringList calls; // with a controller
    // What the handler returns, which is not a sign of success: many commands answer false after
    // doing their work.
    bool result;
    Redrawn redrawn;
    // Often not empty: a number of handlers pass the missing controller on to the operation and
    // leave the decision to it, others return before calling anything.
    QStringList nilCalls; // without one
    bool nilResult;
    // Runs on the fresh viewer before the recorder is emptied, so whatever it calls is not part of
    // the expectation. Rows that need no preparation leave it out.
    std::function<void(ViewerInterface&)> prepare = nullptr;
};

// Spares the rows a QStringLiteral for each expected call.
QStringList L(std::initializer_list<const char*> calls) {
    QStringList out;
    for (const char* c : calls) out << QString::fromLatin1(c);
    return out;
}

// A filter command first creates its task and then posts it. With posted false only the creation
// is expected, which is the case without a controller and also with nothing selected. The posted
// task appears as TPicEditTurn for every filter, so only the first line tells the filters apart.
QStringList FilterCalls(const char* filter, bool posted) {
    QStringList out{QStringLiteral("NewCoreImageFilterTask(nil, %1)").arg(QLatin1String(filter))};
    if (posted) out << QStringLiteral("PostPicEditTask(vif, TPicEditTurn, true)");
    return out;
}

// The filters share one pattern: true when the task was posted, false without a controller. The
// other picture edits in the table answer true without one, so they cannot use this row. Label and
// filter name are separate because they may differ, as for MPicCITriangleTitle and
// ZbCITriangleTile.
Row FilterRow(const char* label, Handler run, const char* filter) {
    return {label, std::move(run), FilterCalls(filter, true), true, Redrawn::None, FilterCalls(filter, false), false};
}

// With a second tab FileClose takes away only that tab, so the window is still there to be redrawn
// and the row can expect Full.
void TwoTabs(ViewerInterface& v) { v.OpenTab(nullptr); }
// Writes the key straight into the tab, bypassing the handler, so that the command then finds it
// in effect and has nothing to redraw.
void SortedByName(ViewerInterface& v) { v.Status()->GetStatus()->SortKey = ViewerStatus::SortKeyType::Name; }

// The table is built at the first call and kept, so the loop and the size check see the same rows.
const std::vector<Row>& Rows() {
    using R = Redrawn;
    // The rows share one menu, and marks set on it survive from run to run. FileInfo therefore
    // opens in its first run and closes in the run without controller, which also leaves the mark
    // off for the rows after it.
    static const std::vector<Row> rows = {
        {"EditPaste", H(EditPaste), L({"PasteImg(vif, false)"}), false, R::None, {}, false},
        {"EditSelectAll", H(EditSelectAll), {}, false, R::Full, {}, false},
        {"FileAddtoFavorite", H(FileAddtoFavorite), L({"AddtoFavorite(vif)"}), true, R::None, {}, true},
        {"FileClose, two tabs", H(FileClose), {}, false, R::Full, {}, false, TwoTabs},
        {"FileDelPick", H(FileDelPick), L({"DelFromPickup(vif)"}), false, R::Status, L({"DelFromPickup(nil)"}), false},
        {"FileExchangeTo 0", HI(FileExchangeTo, 0), L({"ExchangeTo(vif, JPEG)"}), false, R::Status, {}, false},
        {"FileExchangeTo 1", HI(FileExchangeTo, 1), L({"ExchangeTo(vif, TIFF)"}), false, R::Status, {}, false},
        {"FileExchangeTo 2", HI(FileExchangeTo, 2), L({"ExchangeTo(vif, PNGf)"}), false, R::Status, {}, false},
        {"FileExchangeTo 3 is no item", HI(FileExchangeTo, 3), {}, false, R::None, {}, false},
        {"FileExportHTML", H(FileExportHTML), L({"CreateHTML(vif)"}), false, R::None, {}, false},
        {"FileExportPic", H(FileExportPic), L({"ExportPicture(vif)"}), false, R::None, L({"ExportPicture(nil)"}), false},
        {"FileInFinder", H(FileInFinder), L({"ShowInFinder(vif)"}), false, R::None, L({"ShowInFinder(nil)"}), false},
        // The mark is the menu's: the second run turns it back.
        {"FileInfo", H(FileInfo), L({"Info_Open()"}), false, R::None, L({"Info_Close()"}), false},
        {"FileLabelItem 0", HI(FileLabelItem, 0), L({"SetLabel(vif, 0)"}), false, R::None, L({"SetLabel(nil, 0)"}), false},
        {"FileLabelItem 7", HI(FileLabelItem, 7), L({"SetLabel(vif, 7)"}), false, R::None, L({"SetLabel(nil, 7)"}), false},
        {"FileNewFolder", H(FileNewFolder), L({"CreateFolder(vif)"}), false, R::None, L({"CreateFolder(nil)"}), false},
        {"FileOpen", H(FileOpen), L({"Open(vif, false)"}), false, R::None, {}, false},
        {"FilePrintPic", H(FilePrintPic), L({"PrintSelection(vif)"}), false, R::None, L({"PrintSelection(nil)"}), false},
        {"FilePrintWin", H(FilePrintWin), L({"PrintKavioFolder(vif)"}), false, R::None, L({"PrintKavioFolder(nil)"}), false},
        {"FileQuickLook", H(FileQuickLook), L({"QuickLook(vif)"}), true, R::None, L({"QuickLook(nil)"}), true},
        {"FileRoot", H(FileRoot), L({"ShowRoot(vif)"}), false, R::None, L({"ShowRoot(nil)"}), false},
        {"FileTrash", H(FileTrash), L({"TrashAll(vif)"}), false, R::Status, L({"TrashAll(nil)"}), false},
        {"MPicColorHSV", H(MPicColorHSV), L({"PostPicEditTask(vif, TPicEditChangeColor, true)"}), false, R::None, {}, true},
        {"MPicFilterEdit", H(MPicFilterEdit), L({"PostPicEditTask(vif, TPicEditFilter, true)"}), false, R::None, {}, true},
        {"MPicFilterItem 0", HI(MPicFilterItem, 0), L({"PostPicEditTask(vif, TPicEditFilter, false)"}), false, R::None, {}, true},
        {"MPicLastAction, nothing posted yet", H(MPicLastAction), {}, false, R::None, {}, true},
        {"MPicPluginItem 0", HI(MPicPluginItem, 0), L({"NewPluginTask(0)", "PostPicEditTask(vif, TPicEditTurn, true)"}), false, R::None, {}, true},
        {"MPicRefH", H(MPicRefH), L({"PostPicEditTask(vif, TPicEditReflect, false)"}), false, R::None, {}, true},
        {"MPicRefV", H(MPicRefV), L({"PostPicEditTask(vif, TPicEditReflect, false)"}), false, R::None, {}, true},
        {"MPicResize", H(MPicResize), L({"PostPicEditTask(vif, TPicEditResizer, true)"}), false, R::None, {}, true},
        {"MPicRotateWithAngle", H(MPicRotateWithAngle), L({"PostPicEditTask(vif, TPicEditRotate, true)"}), false, R::None, {}, true},
        {"MPicTurnL", H(MPicTurnL), L({"PostPicEditTask(vif, TPicEditTurn, false)"}), false, R::None, {}, true},
        {"MPicTurnR", H(MPicTurnR), L({"PostPicEditTask(vif, TPicEditTurn, false)"}), false, R::None, {}, true},
        {"OptionRenamer", H(OptionRenamer), L({"OpenRenamer(vif)"}), false, R::None, L({"OpenRenamer(nil)"}), false},
        {"SlideStart", H(SlideStart), L({"SlideShow(vif)"}), false, R::None, L({"SlideShow(nil)"}), false},
        {"ViewBack", H(ViewBack), {}, false, R::Full, {}, false},
        {"ViewComputer", H(ViewComputer), {}, true, R::Status, {}, true},
        {"ViewCustomiseToolBar", H(ViewCustomiseToolBar), {}, true, R::Status, {}, true},
        {"ViewDesktop", H(ViewDesktop), {}, true, R::Status, {}, true},
        {"ViewFavoriteFolder", H(ViewFavoriteFolder), {}, true, R::Status, {}, true},
        {"ViewGoFolder, cancelled", H(ViewGoFolder), L({"GoFolder(vif)"}), true, R::None, {}, false},
        {"ViewGoHome", H(ViewGoHome), {}, true, R::Status, {}, true},
        {"ViewPickupFolder", H(ViewPickupFolder), {}, true, R::Status, {}, true},
        {"ViewPrev", H(ViewPrev), {}, false, R::Full, {}, false},
        {"ViewSideBar", H(ViewSideBar), {}, true, R::Status, {}, true},
        {"ViewSortBig", H(ViewSortBig), {}, false, R::Status, {}, false},
        {"ViewSortCDate", H(ViewSortCDate), {}, false, R::Status, {}, false},
        {"ViewSortDir", H(ViewSortDir), {}, false, R::Status, {}, false},
        {"ViewSortExt", H(ViewSortExt), {}, false, R::Status, {}, false},
        {"ViewSortLabel", H(ViewSortLabel), {}, false, R::Status, {}, false},
        {"ViewSortModfDate", H(ViewSortModfDate), {}, false, R::Status, {}, false},
        {"ViewSortName", H(ViewSortName), {}, false, R::Status, {}, false},
        {"ViewSortName, already by name", H(ViewSortName), {}, false, R::None, {}, false, SortedByName},
        {"ViewSortRnd", H(ViewSortRnd), {}, false, R::Status, {}, false},
        {"ViewSortSize", H(ViewSortSize), {}, false, R::Status, {}, false},
        {"ViewSortSmall", H(ViewSortSmall), {}, false, R::Status, {}, false},
        {"WindowSetDef", H(WindowSetDef), L({"SetViewerAsDefault(vif)"}), false, R::None, L({"SetViewerAsDefault(nil)"}), false},
        {"ViewToolbar", H(ViewToolbar), {}, true, R::Status, {}, true},
        {"EditSelectNone", H(EditSelectNone), {}, true, R::Full, {}, true},
        {"ViewGoTrash", H(ViewGoTrash), {}, true, R::Status, {}, true},
        {"FileAddTab", H(FileAddTab), {}, true, R::Status, {}, true},
        FilterRow("MPicCICrystallize", H(MPicCICrystallize), "ZbCICrystallize"),
        FilterRow("MPicCIBloom", H(MPicCIBloom), "ZbCIBloom"),
        FilterRow("MPicCIColorControls", H(MPicCIColorControls), "ZbCIColorControls"),
        FilterRow("MPicCIEdges", H(MPicCIEdges), "ZbCIEdges"),
        FilterRow("MPicCIEdgeWork", H(MPicCIEdgeWork), "ZbCIEdgeWork"),
        FilterRow("MPicCIExposureAdjust", H(MPicCIExposureAdjust), "ZbCIExposureAdjust"),
        FilterRow("MPicCIGammaAdjust", H(MPicCIGammaAdjust), "ZbCIGammaAdjust"),
        FilterRow("MPicCIGaussianBlur", H(MPicCIGaussianBlur), "ZbCIGaussianBlur"),
        FilterRow("MPicCIGloom", H(MPicCIGloom), "ZbCIGloom"),
        FilterRow("MPicCIKaleidoscope", H(MPicCIKaleidoscope), "ZbCIKaleidoscope"),
        FilterRow("MPicCIMotionBlur", H(MPicCIMotionBlur), "ZbCIMotionBlur"),
        FilterRow("MPicCINoiseReduction", H(MPicCINoiseReduction), "ZbCINoiseReduction"),
        FilterRow("MPicCIPixellate", H(MPicCIPixellate), "ZbCIPixellate"),
        FilterRow("MPicCIPointillize", H(MPicCIPointillize), "ZbCIPointillize"),
        FilterRow("MPicCITriangleTitle", H(MPicCITriangleTitle), "ZbCITriangleTile"),
        FilterRow("MPicCIUnsharpMask", H(MPicCIUnsharpMask), "ZbCIUnsharpMask"),
        FilterRow("MPicCIZoomBlur", H(MPicCIZoomBlur), "ZbCIZoomBlur"),
        FilterRow("MPicCustomCIHSVAdjust", H(MPicCustomCIHSVAdjust), "ZbCustomCIHSVAdjust"),
        {"MPicClop in the grid", H(MPicClop), {}, true, R::None, {}, true},
        {"FileDuplicate", H(FileDuplicate), L({"Duplicate(vif)"}), true, R::None, {}, true},
        {"FileFind without search field", H(FileFind), {}, false, R::None, {}, false},
        {"EditPasteSpecial", H(EditPasteSpecial), L({"PasteImg(vif, true)"}), false, R::None, {}, false},
        {"OptionCreateIcon", H(OptionCreateIcon), L({"CreateIcon(vif)"}), true, R::None, L({"CreateIcon(nil)"}), true},
    };
    return rows;
}

TEST_F(MenuCommandsTest, EveryHandlerCallsAnswersAndRedrawsAsItsRowSays) {
    // 79 handlers; FileExchangeTo has three rows more (two indexes and one
    // that names no item), FileLabelItem one, ViewSortName one (the key in
    // effect).
    ASSERT_EQ(Rows().size(), size_t(79 + 3 + 1 + 1));
    // One window serves all rows, as it has no tabs, folder or selection that a row could change.
    ViewerBaseWindow unbound; // a window without controller
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.label);
        // A new viewer for every row: many handlers change the folder, the tabs, the sorting or
        // the bars, and the next row must start from the same state.
        const ViewerInterfaceRef viewer = Viewer();
        if (row.prepare) row.prepare(*viewer);
        // Emptied after the preparation and again before the second run, so each list holds the
        // calls of one handler run only.
        ops.calls.clear();
        bool result = false;
        const Redrawn redrawn = Run(row.run, *Window(viewer), result);
        EXPECT_EQ(ops.calls, row.calls);
        EXPECT_EQ(result, row.result);
        EXPECT_STREQ(NameOf(redrawn), NameOf(row.redrawn));

        ops.calls.clear();
        // The handler must cope with the missing controller by itself. The same function object is
        // used, so both runs differ in nothing but the window.
        EXPECT_EQ(row.run(unbound), row.nilResult) << "without controller";
        EXPECT_EQ(ops.calls, row.nilCalls) << "without controller";
        // Closed at the end of its row, so that viewers do not pile up and affect the commands
        // that look for other windows.
        viewer->Close();
    }
}

// These three redraw the status in the big table, where the operations report success. Their own
// answer is false in both cases, so the redraw is the only visible difference.
TEST_F(MenuCommandsTest, ACommandThatStartedNothingIsNotRedrawn) {
    const ViewerInterfaceRef viewer = Viewer();
    // The operations are still called and recorded, but now report that nothing was started.
    ops.answer = false;
    const struct {
        const char* label;
        Handler run;
    } rows[] = {{"conversion", HI(FileExchangeTo, 1)}, {"trash", H(FileTrash)}, {"pick-up", H(FileDelPick)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Starts as true, so the false below must come from the handler.
        bool result = true;
        EXPECT_EQ(Run(row.run, *Window(viewer), result), Redrawn::None);
        EXPECT_FALSE(result);
    }
}

TEST_F(MenuCommandsTest, CloseClosesTheWindowOfOneTabAndTheCurrentTabOfTwo) {
    const ViewerInterfaceRef two = Viewer();
    two->OpenTab(nullptr);
    // Tab indexes count from 0: 1 is the second tab, which became current when it was opened. It
    // is the one the command has to remove.
    ASSERT_EQ(two->Status()->StatusTable()->CrIndex(), 1);
    EXPECT_FALSE(Window(two)->_FileClose_Action());
    EXPECT_EQ(two->Status()->StatusTable()->StackCount(), 1);
    EXPECT_FALSE(two->IsClosed());
    // The first tab, which shows the folder pics, is left and becomes current again.
    EXPECT_EQ(CurrentPath(two), Home() + QStringLiteral("/pics")) << "the current (second) tab went";

    // The guarded pointer turns null when the window is destroyed, which makes the moment of
    // deletion visible without touching a dead object.
    QPointer<TestWindow> window = Window(two);
    // Now a single tab is left, and the same command closes the whole viewer. The window's own
    // method is still running at this point, so it must not be deleted inside the call.
    EXPECT_FALSE(window->_FileClose_Action());
    EXPECT_TRUE(two->IsClosed());
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
    // Runs the deferred deletions; the viewer was already closed and uncounted before them.
    FlushDeletes();
    EXPECT_TRUE(window.isNull()) << "let go with deleteLater";
}

// The handler turns the mark on the menu item and opens or closes according to the result. It
// keeps no state per window, so the second window closes what the first one opened.
TEST_F(MenuCommandsTest, FileInfoTurnsTheSharedMarkAndShowsTheWindowToMatch) {
    const ViewerInterfaceRef a = Viewer(), b = Viewer();
    MenuItem* info = Menus::Item(QStringLiteral("FileInfo"));
    ASSERT_NE(info, nullptr);
    // The outcome depends on the mark at the start, so it has to be off for the order open, then
    // close.
    ASSERT_FALSE(info->Checked());
    Window(a)->_FileInfo_Action();
    EXPECT_TRUE(info->Checked());
    Window(b)->_FileInfo_Action();
    EXPECT_FALSE(info->Checked()) << "one mark for every folder window";
    EXPECT_EQ(ops.calls, L({"Info_Open()", "Info_Close()"}));
}

// The recorded text names only the class of the task, so left and right, or horizontal and
// vertical, look the same in the big table. Only the parameters of the posted task tell them
// apart.
TEST_F(MenuCommandsTest, EditsCarryTheirDirections) {
    const ViewerInterfaceRef viewer = Viewer();
    TestWindow& w = *Window(viewer);
    w._MPicTurnL_Action();
    EXPECT_EQ(std::dynamic_pointer_cast<TPicEditTurn>(ops.posted)->ParamDirection(), 1) << "counter-clockwise";
    w._MPicTurnR_Action();
    EXPECT_EQ(std::dynamic_pointer_cast<TPicEditTurn>(ops.posted)->ParamDirection(), 0) << "clockwise";
    w._MPicRefH_Action();
    const auto h = std::dynamic_pointer_cast<TPicEditReflect>(ops.posted);
    // Both flags are checked each time: a task with both set would mirror the picture in two
    // directions.
    EXPECT_TRUE(h->ParamH() && !h->ParamV());
    w._MPicRefV_Action();
    const auto v = std::dynamic_pointer_cast<TPicEditReflect>(ops.posted);
    EXPECT_TRUE(!v->ParamH() && v->ParamV());
}

// The last edit is stored in the Tag of its menu item. With an empty Tag the command posts
// nothing, as its row in the table shows.
TEST_F(MenuCommandsTest, LastActionPostsTheStoredTaskItselfWithoutDialog) {
    const ViewerInterfaceRef viewer = Viewer();
    const auto task = std::make_shared<TPicEditReflect>(nullptr, true, false);
    // The Tag holds a Variant of a pointer to Object, so the task has to be wrapped as its base
    // type first.
    Menus::Item(QStringLiteral("MPicLastAction"))->Tag = Variant(std::shared_ptr<Object>(task));
    // False even though the task was posted; the recorded call is the proof, not the answer.
    EXPECT_FALSE(Window(viewer)->_MPicLastAction_Action());
    EXPECT_EQ(ops.calls, L({"PostPicEditTask(vif, TPicEditReflect, false)"}));
    // Compares pointers: the stored object itself is posted again, not a copy made from its
    // values.
    EXPECT_EQ(ops.posted, task);
}

// Crop needs a picture view with a selection. Without an area it shows a message and posts
// nothing, with one it posts the task without a dialog.
TEST_F(MenuCommandsTest, CropNeedsAnAreaOfThePictureShown) {
    const ViewerInterfaceRef viewer = Viewer();
    TestWindow& w = *Window(viewer);
    FakeEditor editor;
    // The window keeps a plain pointer, so the editor must live as long as crop commands are run
    // on it.
    w.editor = &editor;
    auto prompter = std::make_shared<ScriptedPrompter>();
    // The answer is laid down beforehand, so the message returns at once and does not wait for a
    // user.
    prompter->AnswerMessage(MessageButton::Action);
    const ModMessage::ScopedPrompter scoped(prompter);

    // The third value is 0, so the rectangle has no extent although the fourth is 40.
    editor.area = {10, 10, 0, 40};
    // True here as well as after a successful post, so the answer does not show whether anything
    // was cropped. The recorded calls have to decide.
    EXPECT_TRUE(w._MPicClop_Action());
    EXPECT_TRUE(ops.calls.isEmpty()) << "nothing posted";
    ASSERT_EQ(prompter->Messages().size(), 1u);
    const MessageRequest shown = prompter->Messages()[0];
    EXPECT_EQ(shown.message, MC::Msg_NoClipAreaErr());
    EXPECT_EQ(shown.action, MC::OK());
    // No second button: the message only informs and offers no choice.
    EXPECT_TRUE(shown.cancel.isEmpty());
    EXPECT_EQ(shown.kind, 1);

    editor.area = {10, 20, 30, 40};
    EXPECT_TRUE(w._MPicClop_Action()) << "what posting answered";
    EXPECT_EQ(ops.calls, L({"PostPicEditTask(vif, TPicEditClop, false)"}));
    // Still the one message from before, so a valid area brings up none.
    EXPECT_EQ(prompter->Messages().size(), 1u);
}

// The task is created before the selection is looked at, so the first call is recorded even here.
// Only the posting is left out, and the answer turns to false.
TEST_F(MenuCommandsTest, AFilterCommandWithNothingSelectedPostsNothing) {
    const ViewerInterfaceRef viewer = Viewer();
    // 0 names no item, so this takes back the selection made by Viewer.
    viewer->SelectAtNum(0, false, false);
    ASSERT_EQ(viewer->Selection()->Count(), 0);
    EXPECT_FALSE(Window(viewer)->_MPicCIBloom_Action());
    EXPECT_EQ(ops.calls, FilterCalls("ZbCIBloom", false));
}

// The big table shows only that these commands redraw the status; here the folder they lead to is
// checked. Home and pick-ups are compared by path, desktop, computer and trash by type name, and
// the favourites by identity, since they must be the one shared folder object.
TEST_F(MenuCommandsTest, GoCommandsOpenTheirFolderKinds) {
    const struct {
        const char* label;
        Handler run;
        std::function<bool(const KavioFolderRef&)> expected;
    } rows[] = {
        {"home", H(ViewGoHome), [&](const KavioFolderRef& f) { return PathOf(f) == Home(); }},
        {"desktop", H(ViewDesktop), [](const KavioFolderRef& f) { return f->FullTypeName() == QStringLiteral("KavioDesktopFolder"); }},
        {"computer", H(ViewComputer), [](const KavioFolderRef& f) { return f->FullTypeName() == QStringLiteral("KavioComputerFolder"); }},
        {"trash", H(ViewGoTrash), [](const KavioFolderRef& f) { return f->FullTypeName() == QStringLiteral("KavioTrashFolder"); }},
        {"pick-ups", H(ViewPickupFolder), [](const KavioFolderRef& f) { return PathOf(f) == SpFolders::Pickups(); }},
        {"favourites",
         H(ViewFavoriteFolder), [](const KavioFolderRef& f) { return f == SpFolders::Favorite(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Starts in the folder pics each time, so no target is already open because of the row
        // before.
        const ViewerInterfaceRef viewer = Viewer();
        EXPECT_TRUE(row.run(*Window(viewer)));
        EXPECT_TRUE(row.expected(viewer->Status()->GetStatus()->Folder)) << viewer->Status()->GetStatus()->Folder->FullTypeName().toStdString();
        viewer->Close();
    }
}

TEST_F(MenuCommandsTest, GoFolderOpensTheChosenFolder) {
    const ViewerInterfaceRef viewer = Viewer();
    // What the folder choice will return. Left unset it counts as cancelled, as in the big table,
    // where the command also answers true but redraws nothing.
    ops.chosenFolder = MakeDir(QStringLiteral("chosen"));
    EXPECT_TRUE(Window(viewer)->_ViewGoFolder_Action());
    EXPECT_EQ(CurrentPath(viewer), Home() + QStringLiteral("/chosen"));
}

// When another window already shows the favourites, the command raises that window and does not
// open the folder a second time. It still answers true.
TEST_F(MenuCommandsTest, FavouritesShownElsewhereComeForwardAndThisWindowStays) {
    const ViewerInterfaceRef other = NewViewer();
    const auto favorites = std::dynamic_pointer_cast<KavioFolder>(SpFolders::Favorite());
    other->Open(favorites);
    // The list is read on its open's worker.
    ASSERT_TRUE(test::WaitUntil([&] { return !favorites->IsOpening(); }));
    // Delivers events still queued from the opening, which might otherwise arrive later and change
    // the counter read below.
    QCoreApplication::processEvents();
    // Hidden first, so that being visible afterwards can only come from the command.
    Window(other)->hide();
    const ViewerInterfaceRef viewer = Viewer();
    const QString before = CurrentPath(viewer);
    // Read after the second viewer is set up, because opening a folder changes the status too.
    const int changes = seen->statusChanges;
    EXPECT_TRUE(Window(viewer)->_ViewFavoriteFolder_Action());
    EXPECT_TRUE(Window(other)->isVisible()) << "brought forward";
    EXPECT_EQ(CurrentPath(viewer), before);
    EXPECT_EQ(seen->statusChanges, changes) << "no redraw here";
}

// Key and order are separate settings of the tab, and each command writes just one of them. Size
// then Desc, a change to Ext, and the order is still Desc.
TEST_F(MenuCommandsTest, SortKeyAndOrderAreIndependent) {
    const ViewerInterfaceRef viewer = Viewer();
    TestWindow& w = *Window(viewer);
    // The tab's live status is held, so each check reads what the last command left there.
    const ViewerStatusRef tab = viewer->Status()->GetStatus();
    w._ViewSortSize_Action();
    w._ViewSortBig_Action();
    EXPECT_EQ(tab->SortKey, ViewerStatus::SortKeyType::Size) << "the order keeps the key";
    EXPECT_EQ(tab->SortOrder, ViewerStatus::SortOrderType::Desc);
    w._ViewSortExt_Action();
    EXPECT_EQ(tab->SortOrder, ViewerStatus::SortOrderType::Desc) << "the key keeps the order";
    w._ViewSortSmall_Action();
    // Chosen twice, the order stays ascending: the command sets a value and does not turn it over,
    // unlike the bar commands.
    w._ViewSortSmall_Action();
    EXPECT_EQ(tab->SortOrder, ViewerStatus::SortOrderType::Asc);
}

// These commands toggle. The flags are compared with their values at the start, so the test holds
// whether the bars are shown by default or not.
TEST_F(MenuCommandsTest, BarsTurnBackWhenChosenTwice) {
    const ViewerInterfaceRef viewer = Viewer();
    TestWindow& w = *Window(viewer);
    const ViewerWindowStatusRef status = viewer->Status();
    const bool side = status->SidebarVisible, tool = status->ToolbarVisible;
    w._ViewSideBar_Action();
    w._ViewToolbar_Action();
    EXPECT_NE(status->SidebarVisible, side);
    EXPECT_NE(status->ToolbarVisible, tool);
    w._ViewSideBar_Action();
    w._ViewToolbar_Action();
    EXPECT_EQ(status->SidebarVisible, side);
    EXPECT_EQ(status->ToolbarVisible, tool);
}

TEST_F(MenuCommandsTest, SelectAllSelectsTheFolderAndSelectNoneClearsIt) {
    const ViewerInterfaceRef viewer = Viewer();
    // One of the three files is selected beforehand. The command has to arrive at all 3, not
    // merely add to or invert that selection.
    Window(viewer)->_EditSelectAll_Action();
    EXPECT_EQ(viewer->Selection()->Count(), 3);
    Window(viewer)->_EditSelectNone_Action();
    EXPECT_EQ(viewer->Selection()->Count(), 0);
}

// The tab with pics is kept, hence two tabs, and index 1 counted from 0 is the new one. It opens
// at home, not at the folder of the tab it was made from.
TEST_F(MenuCommandsTest, NewTabOpensTheHomeFolderInANewCurrentTab) {
    const ViewerInterfaceRef viewer = Viewer();
    Window(viewer)->_FileAddTab_Action();
    EXPECT_EQ(viewer->Status()->StatusTable()->StackCount(), 2);
    EXPECT_EQ(viewer->Status()->StatusTable()->CrIndex(), 1);
    EXPECT_EQ(CurrentPath(viewer), Home());
}

// Commands that start-up fills in (here left empty): the call is logged and
// does nothing, and the window keeps their items disabled while it is in front.
TEST_F(MenuCommandsTest, ACommandNotThereIsLoggedAndItsItemsStayDisabled) {
    // Empties the command table, including the recorder's entries, so from here on the handlers
    // find no operation to call.
    ViewerOFIOperations::Reset();
    const ViewerInterfaceRef viewer = Viewer();
    TestWindow& w = *Window(viewer);
    test::SyslogCapture log;
    // The missing command is handled inside the call: the handler returns false and raises
    // nothing, and the log names the operation that was wanted.
    EXPECT_FALSE(w._OptionRenamer_Action());
    EXPECT_TRUE(log.Contains(QStringLiteral("ViewerOFI_OpenRenamer: not available, nothing done")));
    EXPECT_FALSE(w._MPicCIBloom_Action());
    EXPECT_TRUE(log.Contains(QStringLiteral("NewCoreImageFilterTask: not available, nothing done")));

    // The window in front, serving Open: the pass enables what it serves.
    Menus::SetFrontWindowSource([&w] { return &w; });
    // The window gets its own handler for FileOpen as a counterexample: an item that is served
    // must come out of the same pass enabled.
    MenuWindow::For(&w)->Handlers.Add(QStringLiteral("FileOpen"), [] { return true; });
    // Every item is switched on first, so one found disabled afterwards was disabled by the
    // enabling pass and not by its initial state.
    for (MenuItem* item : menu.menu.AllItems()) item->setEnabled(true);
    MenuWindow::For(&w)->Enabler();
    // (The Image menu's plain edits are served by the folder commands
    // themselves: the batch edit is one of their defaults.)
    for (const char* name : {"OptionRenamer", "MPicCIBloom", "MPicCustomCIHSVAdjust"})
        EXPECT_FALSE(Menus::Item(QString::fromLatin1(name))->isEnabled()) << name;
    // Group members are switched off like single items, so the lookup names the member by its
    // index.
    EXPECT_FALSE(Menus::Item(QStringLiteral("MPicPluginItem"), 0)->isEnabled());
    EXPECT_TRUE(Menus::Item(QStringLiteral("FileOpen"))->isEnabled()) << "a selection to open";
}

} // namespace
} // namespace kavio::window_test
