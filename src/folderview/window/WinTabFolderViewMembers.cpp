// The folder window's member table and the members' designed settings.
#include "folderview/panels/SideFilePreview.h"
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/panels/single/KavioSingleViewPanel.h"
#include "folderview/tabs/FolderViewerDirTree.h"
#include "folderview/tabs/FolderViewerTabBar.h"
#include "folderview/toolbar/FolderViewerToolBar.h"
#include "folderview/window/BevelButton.h"
#include "folderview/window/FolderViewerSep.h"
#include "folderview/window/WinTabFolderView.h"
#include "messages/MC.h"
#include "model/bundle/BundlePictures.h"
#include "runtime/PlainText.h"
#include "search/IncrementalFileSearch.h"
#include "widgets/controls/SmoothSlider.h"
#include "widgets/lists/KavioFolderListbox.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

namespace kavio {

namespace {

// T must be constructible from a QWidget pointer alone. The result is returned as a QObject
// because the table also makes a QTimer, which is no widget; the row's setup method casts it back.
template <class T>
QObject* Make(QWidget* parent) {
    return new T(parent);
}

// Make passes nothing but the parent, so the scroll bar has its own maker to name the orientation.
QObject* MakeScrollBar(QWidget* parent) { return new QScrollBar(Qt::Vertical, parent); }

using E = EdgeLocks::Edge;
using W = WinTabFolderView;
// The empty edge set, for table rows that lock no edge.
constexpr EdgeLocks::Edges kNone{};

// Texts and pictures of the members that have them.
QString CaptionOf(const QString& name) {
    // The lookup goes by object name, so these literals must match the names in MemberTable letter
    // for letter. A label renamed there alone would come up with an empty text.
    if (name == QLatin1String("StaticText3")) return MC::Search();
    if (name == QLatin1String("STSize1")) return MC::ViewSize_c();
    if (name == QLatin1String("StaticText21")) return MC::View();
    if (name == QLatin1String("StaticText1")) return MC::Back();
    // Matches the value 100 that SetupSlider gives the icon-size slider.
    if (name == QLatin1String("STSize")) return QStringLiteral("100");
    if (name == QLatin1String("StaticText11")) return MC::Up();
    return QString();
}

// Pictures for the starting state. A name not listed gets a null picture.
Picture PictureOf(const QString& name) {
    if (name == QLatin1String("MBack")) return PicButtonBack();
    if (name == QLatin1String("MPrev")) return PicButtonPrev();
    // The two mode buttons start with different kinds of picture: the grid's is the one
    // MUpdateToolbar uses for a set button, the single view's the one for an unset button. This
    // agrees with the values SetupBevel gives them, so a change to one needs the other.
    if (name == QLatin1String("BBViewModeM")) return PicButtonMulti2();
    if (name == QLatin1String("BBViewModeS")) return PicButtonSingle();
    if (name == QLatin1String("MUp")) return PicButtonUp();
    return nullptr;
}

Qt::Alignment AlignmentOf(const QString& name) {
    // These two labels read as one line. STSize1 starts at 18 and is 66 wide, so it ends at 84,
    // where STSize starts; aligning the first right and the second left makes their texts meet
    // there.
    if (name == QLatin1String("STSize1")) return Qt::AlignRight | Qt::AlignVCenter;
    if (name == QLatin1String("STSize")) return Qt::AlignLeft | Qt::AlignVCenter;
    return Qt::AlignHCenter | Qt::AlignVCenter;
}

// Keeps the widget's own font family and changes its size alone. Zero or less leaves the size as
// it is, since QFont accepts only sizes above zero; SetupSearch relies on this.
void SetSystemFont(QWidget* widget, int points) {
    QFont font = widget->font();
    if (points > 0) font.setPointSize(points);
    widget->setFont(font);
}

// Base is the palette role Qt uses for the background of text entry fields. The palette is copied,
// changed and set back, so its other colours stay.
void SetWhiteBase(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, Qt::white);
    widget->setPalette(palette);
}

} // namespace

// Built once, on the first call, and shared afterwards. A parent is given by name, nullptr meaning
// none, and its row stands above the rows that name it. Class, setup and bind of a row belong
// together: the setup methods cast without a check, so a row with another class's setup is
// undefined behaviour. Tab numbers are unique among members of one parent, not across the table.
// Negative positions place some members outside the window: TF_Focus_Dummy, at top -53 and 22
// high, ends at -31. Both main panels start hidden, and GetMainPanel then answers with the grid if
// it has no status.
const std::vector<WinTabFolderView::MemberSpec>& WinTabFolderView::MemberTable() {
    // name, parent, class, left, top, width, height, locks, visible, enabled, tab, stop, setup, bind
    static const std::vector<MemberSpec> table{
        {"MPanelM", nullptr, &Make<KavioFileViewPanel>, 150, 78, 1024, 768, kNone, false, true, 1, true,
         &W::SetupPanelM, &W::BindPanelM},
        {"MTabbar", nullptr, &Make<FolderViewerTabBar>, 0, 58, 573, 20, kNone, false, true, 3, true, &W::SetupTabbar,
         &W::BindTabbar},
        {"MToolbar", nullptr, &Make<FolderViewerToolBar>, 0, 0, 573, 58, kNone, false, true, 4, true,
         &W::SetupToolbar, &W::BindToolbar},
        {"StaticText3", "MToolbar", &Make<QLabel>, 465, 34, 44, 23, E::Right, true, true, 2, true, &W::SetupLabel,
         nullptr},
        {"MBack", "MToolbar", &Make<BevelButton>, 135, 8, 25, 25, kNone, true, false, 4, true, &W::SetupBevel,
         &W::BindBack},
        {"MPrev", "MToolbar", &Make<BevelButton>, 159, 8, 25, 25, kNone, true, false, 5, true, &W::SetupBevel,
         &W::BindPrev},
        {"MIconSize", "MToolbar", &Make<SmoothSlider>, 18, 16, 100, 16, kNone, true, true, 7, true, &W::SetupSlider,
         &W::BindIconSize},
        {"STSize", "MToolbar", &Make<QLabel>, 84, 34, 44, 23, kNone, true, true, 0, true, &W::SetupLabel, nullptr},
        {"BBViewModeM", "MToolbar", &Make<BevelButton>, 196, 8, 25, 25, E::Left | E::Top, true, true, 10, true,
         &W::SetupBevel, &W::BindViewModeM},
        {"BBViewModeS", "MToolbar", &Make<BevelButton>, 220, 8, 25, 25, E::Left | E::Top, true, true, 9, true,
         &W::SetupBevel, &W::BindViewModeS},
        {"STSize1", "MToolbar", &Make<QLabel>, 18, 34, 66, 23, kNone, true, true, 12, true, &W::SetupLabel, nullptr},
        {"TFSearch", "MToolbar", &Make<IncrementalFileSearch>, 421, 11, 132, 22, E::Top | E::Right, true, true, 13,
         true, &W::SetupSearch, &W::BindSearch},
        {"StaticText21", "MToolbar", &Make<QLabel>, 196, 34, 44, 23, kNone, true, true, 11, true, &W::SetupLabel,
         nullptr},
        {"StaticText1", "MToolbar", &Make<QLabel>, 135, 34, 49, 23, kNone, true, true, 6, true, &W::SetupLabel,
         nullptr},
        {"TimerContInitChecker", nullptr, &Make<QTimer>, 0, 0, 0, 0, kNone, true, true, -1, false, &W::SetupTimer,
         &W::BindTimer},
        {"MSidebar", nullptr, &Make<QWidget>, 0, 90, 125, 380, kNone, false, true, 5, false, &W::SetupSidebar,
         nullptr},
        {"MPreviewM", "MSidebar", &Make<SideFilePreview>, 0, 307, 125, 163, E::Left | E::Right, true, true, 1, true,
         &W::SetupPreviewM, nullptr},
        {"MSidebarSepV", "MSidebar", &Make<FolderViewerSep>, -1, 283, 127, 10, E::Left | E::Right, true, true, 2,
         false, &W::SetupSep, &W::BindSidebarSepV},
        {"MDirList", "MSidebar", &Make<FolderViewerDirTree>, 0, 90, 126, 177, E::Left | E::Right, true, true, 3, true,
         &W::SetupDirList, &W::BindDirList},
        {"MPreviewS", "MSidebar", &Make<KavioFolderListbox>, 0, 283, 125, 100, E::Left | E::Right, false, true, 4,
         true, &W::SetupPreviewS, &W::BindPreviewS},
        {"MSideSep", nullptr, &Make<FolderViewerSep>, 132, 78, 10, 392, E::Top | E::Bottom, true, true, 6, false,
         &W::SetupSep, &W::BindSideSep},
        {"MPanelS", nullptr, &Make<KavioSingleViewPanel>, 0, 492, 192, 273, kNone, false, true, 7, true,
         &W::SetupPanelS, nullptr},
        {"StaticText11", nullptr, &Make<QLabel>, -64, -64, 23, 23, kNone, true, true, 8, true, &W::SetupLabel,
         nullptr},
        {"MUp", nullptr, &Make<BevelButton>, -64, -90, 25, 25, kNone, true, false, 9, true, &W::SetupBevel,
         &W::BindUp},
        {"MScrollY", nullptr, &MakeScrollBar, 557, 78, 16, 377, kNone, false, true, 2, true, &W::SetupScrollY,
         &W::BindScrollY},
        {"TF_Focus_Dummy", nullptr, &Make<QLineEdit>, 0, -53, 80, 22, E::Left | E::Top, true, true, 0, true,
         &W::SetupFocusDummy, nullptr},
    };
    return table;
}

// ---------------------------------------------------------------- settings

void WinTabFolderView::SetupPanelM(QObject* member) {
    auto* panel = static_cast<KavioFileViewPanel*>(member);
    // Focus comes by click and by Tab; GetMainPanel also hands it over when the view switches to
    // this panel.
    panel->setFocusPolicy(Qt::StrongFocus);
}

void WinTabFolderView::SetupTabbar(QObject* member) {
    auto* bar = static_cast<FolderViewerTabBar*>(member);
    // A click on the bar leaves the keyboard focus where it was.
    bar->setFocusPolicy(Qt::NoFocus);
    bar->BackgroundColor = QColor(0xEE, 0xEE, 0xEE);
    bar->TabGroup.clear();
    bar->DefaultTabWidth = 120;
}

void WinTabFolderView::SetupToolbar(QObject* member) {
    auto* bar = static_cast<FolderViewerToolBar*>(member);
    // Applies to the bar itself; the controls on it, such as the search field, keep their own
    // focus policies.
    bar->setFocusPolicy(Qt::NoFocus);
    bar->PlotDirectMode = true;
    bar->EnableToAppend = false;
    bar->EnableToremove = false;
    bar->EnableToArrange = false;
    bar->MarginLeftPx = 0;
    bar->MarginRightPx = 0;
}

void WinTabFolderView::SetupLabel(QObject* member) {
    auto* label = PlainText::Label(static_cast<QLabel*>(member));
    // Text and alignment are looked up by object name, so the name must be set before this runs.
    // Without it the label would be empty and centred.
    label->setText(CaptionOf(label->objectName()));
    label->setAlignment(AlignmentOf(label->objectName()));
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    SetSystemFont(label, 10);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
}

void WinTabFolderView::SetupBevel(QObject* member) {
    auto* button = static_cast<BevelButton*>(member);
    button->SetIcon(PictureOf(button->objectName()));
    // True for BBViewModeM and BBViewModeS, which hold a value between clicks; the back, previous
    // and up buttons do not match.
    const bool mode = button->objectName().startsWith(QLatin1String("BBViewMode"));
    button->SetSticky(mode);
    // Starts in grid mode: M is set and S is not. MUpdateToolbar later sets both from the status,
    // as opposites.
    if (mode) button->SetValue(button->objectName() == QLatin1String("BBViewModeM"));
}

void WinTabFolderView::SetupSlider(QObject* member) {
    auto* slider = static_cast<SmoothSlider*>(member);
    // The range must come before the value. Qt clamps a value to the current range, and a new
    // slider's range ends at 99, so setting 100 first would leave 99.
    slider->setRange(24, 512);
    slider->setValue(100);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    // Value changes are reported during a drag, not just on release.
    slider->setTracking(true);
    slider->setTickPosition(QSlider::NoTicks);
}

void WinTabFolderView::SetupSearch(QObject* member) {
    auto* field = static_cast<IncrementalFileSearch*>(member);
    field->setText(QString());
    // Size 0 keeps the field's own font size.
    SetSystemFont(field, 0);
}

void WinTabFolderView::SetupTimer(QObject* member) {
    auto* timer = static_cast<QTimer*>(member);
    // Fires once, 2000 milliseconds after a start; setting it up does not start it.
    timer->setSingleShot(true);
    timer->setInterval(2000);
}

void WinTabFolderView::SetupSidebar(QObject* member) { static_cast<QWidget*>(member)->setFocusPolicy(Qt::NoFocus); }

void WinTabFolderView::SetupPreviewM(QObject* member) {
    static_cast<QWidget*>(member)->setFocusPolicy(Qt::NoFocus);
}

// Serves both dividers with open limits and no locks. Their open handlers then narrow this:
// MSidebarSepV_Open locks X and sets a least Y, MSideSep_Open locks Y and limits X to 0 to 400.
// Run after those handlers, this would undo them.
void WinTabFolderView::SetupSep(QObject* member) {
    auto* sep = static_cast<FolderViewerSep*>(member);
    sep->ShouldMoveWindow = false;
    sep->IsLockX = false;
    sep->IsLockY = false;
    sep->DragMinX = 0;
    sep->DragMinY = 0;
    sep->DragMaxX = kMaxEdge;
    sep->DragMaxY = kMaxEdge;
}

void WinTabFolderView::SetupDirList(QObject* member) {
    auto* tree = static_cast<FolderViewerDirTree*>(member);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One row at most, as PrUpdateTreeRoot compares a single selected folder with the status's
    // folder.
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Turns off the macOS focus ring around the tree.
    tree->setAttribute(Qt::WA_MacShowFocusRect, false);
    tree->SpringDelayMillSec = 1000;
    tree->ShouldRestoreOnDragExit = false;
    tree->SaveExpanded = false;
}

void WinTabFolderView::SetupPreviewS(QObject* member) {
    auto* list = static_cast<KavioFolderListbox*>(member);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The selected row stands for the folder's one focused item. Rows count from 0 and items from
    // 1, so row 4 is item 5.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    SetSystemFont(list, 12);
}

void WinTabFolderView::SetupPanelS(QObject* member) {
    auto* panel = static_cast<KavioSingleViewPanel*>(member);
    // Same policy as the grid panel, so either one can hold the keyboard focus when shown.
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->BackgroundColor = QColor(0x80, 0x80, 0x80);
    panel->GuideColor = QColor(0xDD, 0xDD, 0xDD);
    panel->EnableModeSelect = true;
    panel->EnableModeScroll = true;
    panel->EnableModeZoom = true;
}

void WinTabFolderView::SetupScrollY(QObject* member) {
    auto* bar = static_cast<QScrollBar*>(member);
    // Starting values until PrUpdateScrollBar sets maximum, value and page step from the folder.
    // The minimum stays 0 there. One step is one row of items: with 5 columns, value 3 makes
    // MScrollY_ValueChanged set FirstIndex to 15.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(20);
    // The panel follows the handle while it is dragged.
    bar->setTracking(true);
    bar->setFocusPolicy(Qt::StrongFocus);
}

void WinTabFolderView::SetupFocusDummy(QObject* member) {
    auto* field = static_cast<QLineEdit*>(member);
    field->setFrame(true);
    field->setText(QString());
    // The field lies above the window's top edge, yet can still take focus by Tab or from code.
    field->setFocusPolicy(Qt::StrongFocus);
    SetWhiteBase(field);
}

} // namespace kavio
