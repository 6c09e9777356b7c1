// The picture window's menus: its enabling step and its view, selection and
// window commands.
//
// Enabling reads, once per pass: the tab count, the current tab's status and
// its editable picture (none without a file; a picture that cannot be read
// counts as none, so the window can still be closed), whether an edit holds
// the picture, whether it differs from its file, and whether the file can be
// written back. Every rule sets its item's state both ways: some items of
// the bar enable themselves when served, and the window's rules decide.
//
// Save As is offered for any existing picture file of a type the viewer
// opens, writable or not: a file that cannot be written sends the user to
// Save As, so its edits can still be saved elsewhere. Save needs a writable
// file.
//
// The Open With submenu is refilled only when the tab's file differs from
// the one it was last filled for: the pass also runs before shortcut keys,
// and a fill asks the desktop for every application.
#include "picture/viewer/PictureViewerBaseWindow.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/input/KeyState.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/prefs/SpFolders.h"
#include "core/util/NumberFormat.h"
#include "fileops/openwith/OpenApp.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "folderview/commands/ofi/ViewerOFIMenuFacts.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "messages/MC.h"
#include "model/KFList.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "picture/edit/PicEditTask.h"
#include "picture/viewer/PictureViewerInterface.h"
#include "runtime/menus/MenuLookup.h"
#include "viewers/KavioViewersMng.h"
#include "viewers/PictureViewerSettings.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenu>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace kavio {

namespace {

std::shared_ptr<const KeyState>& PicMenuKeys() {
    static std::shared_ptr<const KeyState> keys;
    return keys;
}

bool PicMenuOptionDown() {
    const std::shared_ptr<const KeyState> keys = PicMenuKeys() ? PicMenuKeys() : SystemKeyState();
    return keys->OptionDown();
}

QString PicMenuName(const char* name) { return QString::fromLatin1(name); }

// What one enabling pass reads, once, at its start.
struct PicMenuFacts {
    int64_t tabs = 0;
    PictureViewerStatusRef tab;
    EditablePictureRef picture;
    bool locked = false;
    bool edited = false;
    FolderItem file;
    double zoom = 0;
    bool selection = false;
};

PicMenuFacts ReadPicMenuFacts(const PictureViewerInterface& vif, const PictureViewerStatusRef& tab) {
    PicMenuFacts f;
    f.tabs = vif.Status()->StatusTable()->StackCount();
    f.tab = tab;
    if (tab->File) {
        try {
            // While the picture is read in the background the items that
            // need it stay off: the pass does not wait for the read.
            f.picture = tab->ImgWithoutWaiting();
        } catch (const std::exception& e) {
            LogMng::AddToLog(QStringLiteral("PictureViewerBaseWindow"),
                             QStringLiteral("EnableMenuItems: no picture: ") + ErrMng::MessageOf(e));
        }
        // As last seen: the pass runs before every key and menu, and a disk
        // that does not answer must not hold the window.
        f.file = tab->File->LastKnownTrueItem();
    }
    f.locked = f.picture && f.picture->IsLocked();
    f.edited = f.picture && f.picture->IsEditted();
    f.zoom = tab->Scale;
    f.selection = tab->Selection.w >= 1 && tab->Selection.h >= 1;
    return f;
}

void PicMenuSetAll(const MenuLookup& m, std::initializer_list<const char*> names, bool on) {
    for (const char* name : names) m.SetEnabled(PicMenuName(name), on);
}

// Every item of the submenu, separators included.
void PicMenuSetChildren(const MenuLookup& m, const char* submenu, bool on) {
    const MenuItem& parent = m.Need(PicMenuName(submenu));
    for (int64_t i = 0; i < parent.Count(); ++i) {
        if (MenuItem* child = parent.Child(i)) m.SetEnabled(*child, on);
    }
}

// The applications that open the tab's file, refilled when the file changed.
// They are chosen on a worker (the registry reads the file's type from its
// disk); the items come with the answer, unless the submenu was filled for
// another file or window meanwhile.
void PicMenuOpenWith(const MenuLookup& m, const FolderItem& file) {
    QMenu* submenu = m.Need(PicMenuName("MOptionOpenWith")).EnsureSubmenu();
    const QString key = QString::fromUtf8(file.PathBytes());
    if (ViewerOFIMenuFacts::OpenWithIsFilledFor(submenu, key)) return;
    submenu->clear();
    // The folder windows fill it for their selection again.
    ViewerOFIMenuFacts::MarkOpenWithFilledFor(submenu, key);
    StartDetachedThread([file, key, menu = QPointer<QMenu>(submenu)] {
        OpenApp::OpenWithChoice choice;
        try {
            choice = OpenApp::ChooseOpenWithApps({file});
        } catch (const std::exception& e) {
            ErrMng::LogError(QStringLiteral("PictureViewerBaseWindow"), e);
        }
        MainThreadCallbackExecutor::Post([file, key, menu, choice] {
            if (!menu || !ViewerOFIMenuFacts::OpenWithIsFilledFor(menu, key) || !menu->isEmpty()) return;
            OpenApp::FillAppOpenMenu(menu, {file}, choice);
        });
    });
}

// The number a typed zoom starts with (blanks skipped); 0 without one.
double PicMenuLeadingNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

} // namespace

void PictureViewerBaseWindow::SetMenuKeyState(std::shared_ptr<const KeyState> keys) { PicMenuKeys() = std::move(keys); }

// ---------------------------------------------------------------- enabling

void PictureViewerBaseWindow::Event_EnableMenuItems() {
    const std::shared_ptr<PictureViewerInterface> vif = vif_;
    if (!vif) return;
    const PicMenuFacts f = ReadPicMenuFacts(*vif, CurrentStatus());
    const MenuLookup m;
    const bool picture = bool(f.picture);
    const bool editable = picture && !f.locked;

    m.Enable(PicMenuName("FileClose"));
    if (f.tabs >= 2 && PicMenuOptionDown()) {
        // Hidden again, with its own caption, at the start of the next pass.
        MenuItem& closeAll = m.Need(PicMenuName("FileCloseAll"));
        m.Enable(closeAll);
        closeAll.setVisible(true);
        closeAll.SetCaption(MC::CloseWindow());
    }
    m.Enable(PicMenuName("FileInfo"));
    m.SetEnabled(PicMenuName("FileAddtoFavorite"), picture);
    // Save is there for every edited picture: one whose file cannot be
    // written over (locked, read-only, a GIF) or has left its place says
    // so and asks where; its edits are never left without a way out. Save
    // As takes any picture.
    m.SetEnabled(PicMenuName("FileSaveSeve"), picture && f.edited);
    m.SetEnabled(PicMenuName("FileSaveSeveAs"), picture);
    m.SetEnabled(PicMenuName("FilePrintPic"), picture);
    m.SetEnabled(PicMenuName("EditUndo"), editable && f.picture->EnableUndo());
    m.SetEnabled(PicMenuName("EditRedo"), editable && f.picture->EnableRedo());
    PicMenuSetAll(m, {"EditCopy", "EditSelectAll", "EditSelectInput"}, picture);
    m.SetEnabled(PicMenuName("EditSelectNone"), f.selection);

    m.Enable(PicMenuName("ViewToolbar"));
    m.Need(PicMenuName("ViewToolbar"))
        .SetCaption(vif->Status()->ToolBarVisible() ? MC::HideToolbar() : MC::ShowToolbar());
    m.Enable(PicMenuName("ViewGuide"));
    m.Need(PicMenuName("ViewGuide"))
        .SetCaption(PictureViewerSettings::ShouldShowGuide() ? MC::HideGuide() : MC::ShowGuide());

    PicMenuSetAll(m, {"ViewZoom", "ViewReSize", "ViewInputSize"}, picture);
    m.SetEnabled(PicMenuName("ViewSmall"), picture && f.zoom > 0.39);
    m.SetEnabled(PicMenuName("ViewLarge"), picture && f.zoom < 12.0);
    m.SetEnabled(PicMenuName("ViewOrgsize"), picture && f.zoom != 1.0);

    if (!f.file.IsNull())
        KavioViewersMng::CreateDirMenuLater(m.Need(PicMenuName("ViewPlace")).EnsureSubmenu(), f.file);

    m.SetEnabled(PicMenuName("MPicColorHSV"), editable);
    PicMenuSetChildren(m, "MPicFilter", editable);
    PicMenuSetChildren(m, "MPicPlugin", editable);
    PicMenuSetAll(m, {"MPicRefH", "MPicRefV", "MPicTurnL", "MPicTurnR", "MPicRotateWithAngle", "MPicResize",
                      "MPicClop", "MPicCICrystallize", "MPicCustomCIHSVAdjust", "MPicCIColorControls",
                      "MPicCIGammaAdjust", "MPicCIExposureAdjust", "MPicCIBloom", "MPicCIEdges", "MPicCIGloom",
                      "MPicCIKaleidoscope", "MPicCIPointillize", "MPicCIPixellate", "MPicCIUnsharpMask",
                      "MPicCIGaussianBlur", "MPicCIMotionBlur", "MPicCINoiseReduction", "MPicCIZoomBlur"},
                  editable);

    // The application's last edit, whatever this tab's state.
    MenuItem& lastAction = m.Need(PicMenuName("MPicLastAction"));
    if (const auto task = lastAction.Tag.ObjectAs<PicEditTask>()) {
        lastAction.SetCaption(task->TaskName());
        m.SetEnabled(lastAction, true);
    }

    m.SetEnabled(PicMenuName("SlideStart"), ViewerOFIHooks::HasSlideshowList());
    if (!f.file.IsNull()) PicMenuOpenWith(m, f.file);

    MenuItem& fullScreen = m.Need(PicMenuName("WindowFullScreen"));
    fullScreen.SetChecked(isFullScreen());
    m.Enable(fullScreen);
}

// ---------------------------------------------------------------- zoom

double PictureViewerBaseWindow::ZoomedIn(double z) {
    if (z < 1.0) return std::round(5 * z) / 5 + 0.2;
    if (z < 3.0) return std::round(2 * z) * 0.5 + 0.5;
    return std::round(z) + 1;
}

double PictureViewerBaseWindow::ZoomedOut(double z) {
    if (z <= 1.0) return std::round(5 * z) / 5 - 0.2;
    if (z <= 3.0) return std::round(2 * z) * 0.5 - 0.5;
    return std::round(z) - 1;
}

bool PictureViewerBaseWindow::_ViewOrgsize_Action() {
    if (!vif_) return true;
    CurrentStatus()->Scale = 1.0;
    vif_->Redraw();
    return true;
}

bool PictureViewerBaseWindow::_ViewLarge_Action() {
    if (!vif_) return true;
    const PictureViewerStatusRef tab = CurrentStatus();
    tab->Scale = ZoomedIn(tab->Scale);
    vif_->Redraw();
    return true;
}

bool PictureViewerBaseWindow::_ViewSmall_Action() {
    if (!vif_) return true;
    const PictureViewerStatusRef tab = CurrentStatus();
    tab->Scale = ZoomedOut(tab->Scale);
    vif_->Redraw();
    return true;
}

bool PictureViewerBaseWindow::_ViewReSize_Action() {
    if (!vif_) return true;
    // The refresh fits the picture (at most 100 %) and stores that zoom.
    CurrentStatus()->Scale = 0;
    vif_->Redraw();
    return true;
}

bool PictureViewerBaseWindow::_ViewInputSize_Action() {
    if (!vif_) return true;
    const QString typed = ModMessage::Msg_GetUserInputValue(FormatNumber(100 * CurrentStatus()->Scale, QStringLiteral("####.0")),
                                                            MC::ViewSize(), QStringLiteral("%"), nullptr);
    // The dialog may have outlived the window.
    if (!vif_) return true;
    const double scale = PicMenuLeadingNumber(typed) / 100;
    if (scale == 0) return true; // cancelled, empty, 0 or no number
    const double held = std::max(0.2, std::min(12.0, scale));
    const PictureViewerStatusRef tab = CurrentStatus();
    if (held == tab->Scale) return true;
    tab->Scale = held;
    vif_->Redraw();
    return true;
}

// ---------------------------------------------------------------- selection

bool PictureViewerBaseWindow::_EditCopy_Action() {
    MivoImgViewEdit* view = RequestViewEditor();
    if (!view) return true;
    Picture picture = view->SelectionImage();
    if (!picture) picture = view->Image();
    if (!picture) {
        ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), MC::Act_CopyImg()), QString(), MC::OK(), QString(), 2);
        return true;
    }
    QGuiApplication::clipboard()->setImage(picture->Image());
    return true;
}

bool PictureViewerBaseWindow::_EditSelectAll_Action() {
    MivoImgViewEdit* view = RequestViewEditor();
    if (!view) return true;
    view->SelectAll(); // the view's selection change stores it in the tab
    view->Redraw();
    return true;
}

bool PictureViewerBaseWindow::_EditSelectNone_Action() {
    MivoImgViewEdit* view = RequestViewEditor();
    if (!view) return true;
    view->SelectNone();
    view->Redraw();
    return true;
}

bool PictureViewerBaseWindow::_EditSelectInput_Action() {
    OpenSelectionInput(1); // the left field
    return true;
}

// ---------------------------------------------------------------- window and tabs

bool PictureViewerBaseWindow::_FileClose_Action() {
    // Held: closing the last tab lets the window go.
    if (const std::shared_ptr<PictureViewerInterface> vif = vif_) vif->CloseTab(-1);
    return true;
}

bool PictureViewerBaseWindow::_FileCloseAll_Action() {
    if (const std::shared_ptr<PictureViewerInterface> vif = vif_) vif->Close(true);
    return true;
}

bool PictureViewerBaseWindow::_FileAddtoFavorite_Action() {
    const PictureViewerStatusRef tab = CurrentStatus();
    // The picture's file as the window last saw it: its disk is not asked here.
    const FolderItem file = tab->File ? tab->File->LastKnownTrueItem() : FolderItem();
    const auto favorites = std::dynamic_pointer_cast<KavioPickUpFolder>(SpFolders::Favorite());
    if (file.IsNull() || !tab->File->LastKnownExists()) {
        ModMessage::Msg_ShowMessage(MC::Msg_FileNotFound(), QString(), MC::OK(), QString(), 3);
        return true;
    }
    if (!favorites || !favorites->Exists()) {
        ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_NotFound(), MC::Favorite()), QString(), MC::OK(), QString(), 3);
        return true;
    }
    favorites->MoveFIntoLater({file}); // an entry of the list, made on a worker; the file stays where it is
    return true;
}

bool PictureViewerBaseWindow::_SlideStart_Action() {
    const std::shared_ptr<PictureViewerInterface> vif = vif_;
    if (!vif || vif->IsClosed()) return true;
    auto files = std::make_shared<KFList>();
    files->AddFiles(vif->Files()); // every tab's file, in tab order
    ViewerOFIHooks::OpenSlideshowList(files);
    return true;
}

bool PictureViewerBaseWindow::_WindowFullScreen_Action() {
    // The layout follows through the resize.
    if (isFullScreen()) showNormal();
    else showFullScreen();
    return true;
}

bool PictureViewerBaseWindow::_ViewToolbar_Action() {
    if (!vif_) return true;
    // A setting shared by every picture window; this one redraws now.
    const PictureWindowStatusRef status = vif_->Status();
    status->SetToolBarVisible(!status->ToolBarVisible());
    vif_->Redraw();
    return true;
}

bool PictureViewerBaseWindow::_ViewGuide_Action() {
    if (!vif_) return true;
    const PictureWindowStatusRef status = vif_->Status();
    status->SetGuideVisible(!status->GuideVisible());
    vif_->Redraw();
    return true;
}

} // namespace kavio
