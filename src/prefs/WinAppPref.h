// WinAppPref: the preferences window. A page list on the left (Canvas1)
// chooses one of four pages on the right (PPConts): folder windows, the
// picture viewer, pick-ups and advanced settings. The window keeps nothing
// of its own and has no OK or Cancel: each control copies its module's
// setting in when the window is built and writes it back the moment it
// changes; the modules save at quit.
//
// The advanced page also holds the addresses of the servers that reports and
// the version check go to (by default none: those features then say so).
//
// Controls follow one pattern. Their change handlers hang on Qt's
// value-changed signals, which fire for a change from code too; a guarded
// control is disabled while its value is copied in, and its handler does
// nothing while it is disabled. An unguarded one writes back the value just
// read, which changes nothing. Fifteen controls lie below the window's fixed
// 476-point height: built and opened with the others, never seen; one of
// them (CheckBox8, picture editing allowed) enables the undo-count field.
//
// One window at a time (Shared); closing it deletes it, and the next Shared
// builds a fresh one on page 1 from the modules' current values. Every
// control is found by its name (objectName) and has an accessor here.
//
// Main thread only. Handlers catch nothing.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace kavio {

class GradeList;
class PrefHomeBox;

// Every control of the window: its class and its name, in creation order.
#define KAVIO_APPPREF_CONTROLS(X)                                                                              \
    X(GradeList, Canvas1) X(QFrame, Separator7) X(QStackedWidget, PPConts)                                     \
    X(QLabel, StaticText2) X(QLabel, StaticText7) X(QFrame, Separator2) X(QLabel, StaticText9)                 \
    X(PrefHomeBox, PageFoldview_CanHome) X(QLabel, StaticText10) X(QLabel, StaticText121)                      \
    X(QComboBox, PopupMenu2) X(QLabel, StaticText101) X(QLabel, StaticText1211) X(QComboBox, PopupMenu3)       \
    X(QLabel, StaticText12) X(QCheckBox, CheckBox14) X(QCheckBox, CheckBox13) X(QCheckBox, CheckBox12)         \
    X(QCheckBox, CheckBox2)                                                                                    \
    X(QLabel, StaticText3) X(QLabel, StaticText24) X(QFrame, Separator4) X(QLabel, StaticText122)              \
    X(QCheckBox, CheckBox5) X(QLineEdit, PagePict_Tab_EFMaxTabCount) X(QLabel, StaticText21)                   \
    X(QLabel, StaticText25)                                                                                    \
    X(QComboBox, PagePict_Tab_PopSize) X(QLabel, StaticText20) X(QCheckBox, PagePict_Tab_Hide)                 \
    X(QLabel, StaticText1) X(QLineEdit, PagePict_Edit_MaxUndo) X(QLabel, StaticText22) X(QLabel, StaticText23) \
    X(QLabel, StaticText4) X(QLabel, StaticText14) X(QFrame, Separator3) X(QLineEdit, PagePickup_SaveTerms)    \
    X(QLabel, StaticText17) X(QLabel, StaticText28) X(QComboBox, PagePickup_RemovingMthod)                     \
    X(QLabel, StaticText15) X(QLabel, StaticText16) X(QCheckBox, PagePickup_EnableDrag) X(QLabel, StaticText19) \
    X(QLabel, StaticText27) X(QFrame, Separator6) X(QCheckBox, CBUseDefaultOpenAsPicture)                      \
    X(QLabel, StaticText30) X(QCheckBox, CBUseCGDForPreviewLoad) X(QLineEdit, EFUseGCDMinSize)                 \
    X(QCheckBox, CBUseCGDMinSize) X(QLabel, STUseGCDSize) X(QLabel, StaticText311) X(QSlider, SlMaxThread)     \
    X(QLabel, STMaxThread) X(QLabel, StaticText301) X(QCheckBox, CBCheckUpdate)                                \
    X(QLineEdit, EFVerCheckInterval) X(QPushButton, PushButton4) X(QLabel, StaticText32)                       \
    X(QLabel, StaticText31) X(QLabel, STLastVerCheck) X(QLabel, StaticText33) X(QLineEdit, EFReportServer)   \
    X(QLabel, StaticText34) X(QLineEdit, EFVerCheckServer)                                                     \
    X(QLabel, StaticText11) X(QCheckBox, CheckBox7) X(QLabel, PageHigh_STThumbSize) X(QCheckBox, CheckBox1)   \
    X(QComboBox, PopupMenu1) X(QCheckBox, CheckBox3) X(QCheckBox, PagePict_Edit_SavePhoto)                     \
    X(QLabel, StaticText29) X(QCheckBox, PagePict_Edit_ModifExif) X(QSlider, Slider2) X(QCheckBox, CheckBox8) \
    X(QCheckBox, PagePict_Edit_MultiTask) X(QLabel, StaticText13) X(QPushButton, PushButton2)                 \
    X(QCheckBox, CheckBox11)

class WinAppPref : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 587;
    static constexpr int kHeight = 476;

    // The open window, or a new one (built, opened and shown).
    static WinAppPref* Shared();
    // The open window; nullptr when none.
    static WinAppPref* Instance();

#define KAVIO_APPPREF_ACCESSOR(type, name) type* name() const;
    KAVIO_APPPREF_CONTROLS(KAVIO_APPPREF_ACCESSOR)
#undef KAVIO_APPPREF_ACCESSOR

    // The menu command bound while the window is in front: closes it.
    bool _FileClose_Action();

    // The listing filter's row tags, row by row.
    static const QStringList& LoaderTags();
    // The thumbnail-size label's text for a slider value v.
    static QString ThumbSizeText(int v);
    // The last-check label's text for a time in total seconds since 1904:
    // the caption with the date and time of the last answered check; the
    // caption alone for none (or a stored time no date shows).
    static QString LastCheckText(double totalSeconds);

private:
    WinAppPref();
    void CreateControls();
    void CreateFolderPage(QWidget* page);
    void CreatePicturePage(QWidget* page);
    void CreatePickupPage(QWidget* page);
    void CreateAdvancedPage(QWidget* page);
    void CreateHiddenControls();
    void ConnectHandlers();
    void OpenControls();
    void AddMenuHandlers();
    void Init() {}

    // Frame.
    void Canvas1_Open();
    void Canvas1_Change();
    // Page 1.
    void DrawHomeFolder();
    void PageFoldview_CanHome_Open();
    void PageFoldview_CanHome_DropObject(const QList<FolderItem>& items);
    void PopupMenu2_Open();
    void PopupMenu2_Change();
    void PopupMenu3_Open();
    void PopupMenu3_Change();
    void PageFolderChecks_Open();
    // Page 2.
    void CheckBox5_Open();
    void CheckBox5_Action();
    void PagePict_Tab_EFMaxTabCount_Open();
    void PagePict_Tab_EFMaxTabCount_TextChange();
    void PagePict_Tab_PopSize_Open();
    void PagePict_Tab_PopSize_Change();
    void PagePict_Tab_Hide_Open();
    void PagePict_Edit_MaxUndo_Open();
    // Once its editing ends, a number field shows the value in force.
    void ShowStoredWhenDone(QLineEdit* field, std::function<int64_t()> stored);
    // Page 3.
    void PagePickup_Open();
    // Page 4.
    void CBUseDefaultOpenAsPicture_Open();
    void CBUseCGDForPreviewLoad_Open();
    void CBUseCGDForPreviewLoad_Action();
    void CBUseCGDMinSize_Open();
    void CBUseCGDMinSize_Action();
    void EFUseGCDMinSize_Open();
    void EFUseGCDMinSize_TextChange();
    void SlMaxThread_Open();
    void SlMaxThread_ValueChanged();
    void CBCheckUpdate_Open();
    void CBCheckUpdate_Action();
    void EFVerCheckInterval_Open();
    void EFVerCheckInterval_TextChange();
    void PushButton4_Action();
    void STLastVerCheck_Open();
    // The two server addresses (written as typed; empty: none stored).
    void ServerFields_Open();
    // Below the visible area.
    void HiddenChecks_Open();
    void CheckBox8_Action();
    void CheckBox7_Open();
    void PopupMenu1_Open();
    void PopupMenu1_Change();
    void Slider2_Open();
    void Slider2_ValueChanged();
    void PushButton2_Action();

    template <class T>
    T* Named(const char* name) const;
};

} // namespace kavio
