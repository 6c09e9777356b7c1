/*
 * Builds the one preferences window, wires its controls and fills them in a fixed order. The
 * constructor makes the controls, connects their signals, binds the menu command and last copies
 * the stored settings in: the accessors find controls by object name, and the copying relies on
 * handlers already being connected. In the list on the left, the selected row's number is the page
 * number. A static QPointer holds the window; Qt clears it when the closed window is deleted, so a
 * later Shared builds a new one.
 */
#include "prefs/WinAppPref.h"

#include "messages/MC.h"
#include "prefs/GradeList.h"
#include "prefs/PrefHomeBox.h"
#include "runtime/menus/MenuWindow.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStackedWidget>

namespace kavio {

namespace {
QPointer<WinAppPref>& SharedAppPrefWindow() {
    static QPointer<WinAppPref> window;
    return window;
}
} // namespace

WinAppPref* WinAppPref::Shared() {
    QPointer<WinAppPref>& window = SharedAppPrefWindow();
    if (!window) {
        window = new WinAppPref();
        window->show();
    }
    return window;
}

WinAppPref* WinAppPref::Instance() { return SharedAppPrefWindow(); }

WinAppPref::WinAppPref() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    // These flags replace the whole set, and no maximize button is among them, in keeping with the
    // fixed size set below.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowTitle(MC::KavioPreference());
    setFixedSize(kWidth, kHeight);
    CreateControls();
    // Must come before OpenControls: the list's rows are added by a handler of its Open signal,
    // and some copies depend on a change handler to correct the stored value or to enable other
    // controls.
    ConnectHandlers();
    AddMenuHandlers();
    OpenControls();
    Init();
}

template <class T>
T* WinAppPref::Named(const char* name) const {
    // Searches the whole tree of children for this class and name, and gives nullptr when none
    // matches, so the object name set at creation must equal the accessor's name exactly.
    return findChild<T*>(QString::fromLatin1(name));
}

#define KAVIO_APPPREF_ACCESSOR(type, name)                                                                     \
    type* WinAppPref::name() const { return Named<type>(#name); }
KAVIO_APPPREF_CONTROLS(KAVIO_APPPREF_ACCESSOR)
#undef KAVIO_APPPREF_ACCESSOR

void WinAppPref::CreateControls() {
    auto* list = new GradeList(this);
    list->setObjectName(QStringLiteral("Canvas1"));
    list->setGeometry(0, 0, 158, 476);
    list->DefaultRowHeight = 36;
    list->ListIndex = 0;
    list->TextSize = 16;

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("Separator7"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(158, 0, 1, 445);

    auto* pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("PPConts"));
    pages->setGeometry(164, 0, 425, 476);
    // The order of the four pages must match the order of the rows added in Canvas1_Open.
    for (int i = 0; i < 4; ++i) pages->addWidget(new QWidget(pages));
    CreateFolderPage(pages->widget(0));
    CreatePicturePage(pages->widget(1));
    CreatePickupPage(pages->widget(2));
    CreateAdvancedPage(pages->widget(3));
    pages->setCurrentIndex(0);

    CreateHiddenControls();
}

// The Open handlers, in the order the controls were created.
void WinAppPref::OpenControls() {
    Canvas1()->RunOpen();
    PageFoldview_CanHome_Open();
    PopupMenu2_Open();
    PopupMenu3_Open();
    PageFolderChecks_Open();
    CheckBox5_Open();
    PagePict_Tab_EFMaxTabCount_Open();
    PagePict_Tab_PopSize_Open();
    PagePict_Tab_Hide_Open();
    PagePict_Edit_MaxUndo_Open();
    PagePickup_Open();
    CBUseDefaultOpenAsPicture_Open();
    CBUseCGDForPreviewLoad_Open();
    EFUseGCDMinSize_Open();
    CBUseCGDMinSize_Open();
    SlMaxThread_Open();
    CBCheckUpdate_Open();
    EFVerCheckInterval_Open();
    STLastVerCheck_Open();
    ServerFields_Open();
    HiddenChecks_Open();
}

void WinAppPref::Canvas1_Open() {
    GradeList* list = Canvas1();
    list->AddRow(MC::FolderView());
    list->AddRow(MC::ImgView());
    list->AddRow(MC::Pickup());
    list->AddRow(MC::OptionalSetting());
    list->SelectAtIndex(0);
}

void WinAppPref::Canvas1_Change() {
    GradeList* list = Canvas1();
    // With no row selected the first is chosen again, and the return keeps -1 away from the page
    // stack.
    if (list->ListIndex == -1) {
        list->SelectAtIndex(0);
        return;
    }
    PPConts()->setCurrentIndex(static_cast<int>(list->ListIndex));
}

void WinAppPref::AddMenuHandlers() {
    MenuWindow::For(this)->Handlers.Add(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

bool WinAppPref::_FileClose_Action() {
    close();
    return false;
}

} // namespace kavio
