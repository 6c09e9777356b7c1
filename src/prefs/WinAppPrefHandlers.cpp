// The controls' Open and change handlers: each Open copies its module's
// setting into the control; each change handler writes the control's value
// back at once and sets the controls that depend on it.
#include "core/errors/ModMessage.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"
#include "model/KavioFolder.h"
#include "model/KavioFolderLoader.h"
#include "model/KavioFolderMng.h"
#include "model/kinds/KavioPickupMng.h"
#include "picture/edit/WinMPicViewer.h"
#include "prefs/GradeList.h"
#include "prefs/PrefHomeBox.h"
#include "prefs/PrefNumbers.h"
#include "prefs/VerCheckAccess.h"
#include "prefs/WinAppPref.h"
#include "runtime/TotalSeconds.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStackedWidget>
#include <algorithm>

namespace kavio {

namespace {

// Copies a value into a guarded control: disabled meanwhile, so its change
// handler ignores the copy; enabled afterwards.
template <class T, class F>
void CopyInGuarded(T* control, F&& copy) {
    // Qt calls these handlers directly, inside copy(), so they find the control still disabled.
    // The control ends enabled whatever its state was before; one that may have to stay disabled
    // needs its own steps, as in EFUseGCDMinSize_Open.
    control->setEnabled(false);
    copy();
    control->setEnabled(true);
}

} // namespace

const QStringList& WinAppPref::LoaderTags() {
    // The position of a tag is its row in PopupMenu2: PopupMenu2_Open attaches tags[row] to each
    // row and finds the stored type's row by its index here. A tag added or moved needs the same
    // change in the menu's rows.
    static const QStringList tags{QStringLiteral("default"), QStringLiteral("imgAndFolder"), QStringLiteral("img"),
                                  QStringLiteral("file"),    QStringLiteral("recursive"),    QStringLiteral("invisible")};
    return tags;
}

QString WinAppPref::ThumbSizeText(int v) {
    // The cast comes first so that the product and the division are done in double. For v = 50
    // this is 10000 / 1024 = 9.77, shown as "50*50" and, on a second line, "=9.8KB"; in whole
    // numbers it would be 9.
    const double kb = static_cast<double>(v) * v * 4 / 1024;
    return QString::number(v) + QLatin1Char('*') + QString::number(v) + QStringLiteral("\n=") +
           QString::number(kb, 'f', 1) + QStringLiteral("KB");
}

QString WinAppPref::LastCheckText(double totalSeconds) {
    // No check yet, or a stored time that no date of the calendar shows (a
    // damaged setting): the caption alone, as before a first check.
    static const double kLastShownDay = double(QDate(1904, 1, 1).daysTo(QDate(9999, 12, 31))) * 86400.0;
    // The comparisons are written negated so that a value that is not a number also ends at the
    // caption alone. The range is tested before the conversion to a date, so a huge value never
    // reaches DateOfTotalSeconds. The upper limit is the start of 31 December 9999, and that
    // moment itself is already refused.
    if (!(totalSeconds > 0) || !(totalSeconds < kLastShownDay) || !DateOfTotalSeconds(totalSeconds).isValid())
        return MC::LastUpdate();
    return MC::LastUpdate() + QStringLiteral(" : ") + TotalSecondsText(totalSeconds);
}

// Runs once, after the controls exist and before their values are copied in. The window is the
// context object of the connections, so they end with it, and the control pointers captured below
// belong to its own children.
void WinAppPref::ConnectHandlers() {
    connect(Canvas1(), &GradeList::Open, this, &WinAppPref::Canvas1_Open);
    connect(Canvas1(), &GradeList::Change, this, &WinAppPref::Canvas1_Change);
    PageFoldview_CanHome()->DropObject = [this](const QList<FolderItem>& items) {
        PageFoldview_CanHome_DropObject(items);
    };
    connect(PopupMenu2(), &QComboBox::currentIndexChanged, this, &WinAppPref::PopupMenu2_Change);
    connect(PopupMenu3(), &QComboBox::currentIndexChanged, this, &WinAppPref::PopupMenu3_Change);
    // The folder page's check boxes; CheckBox2 is unguarded.
    const auto guardedFlag = [this](QCheckBox* box, void (*set)(bool)) {
        // The box and the setter are captured by value because the signal fires long after
        // guardedFlag has returned. Whether the box is enabled is asked at that moment, not now.
        connect(box, &QCheckBox::toggled, this, [box, set](bool on) {
            if (box->isEnabled()) set(on);
        });
    };
    guardedFlag(CheckBox14(), &FolderViewerMng::SetShouldLoadPreviewFolder);
    guardedFlag(CheckBox13(), &FolderViewerMng::SetShouldSkipViewNonImgThumb);
    guardedFlag(CheckBox12(), &FolderViewerMng::SetShouldUseSpringFolder);
    connect(CheckBox2(), &QCheckBox::toggled, this, [](bool on) { FolderViewerMng::SetShouldSaveViewerStates(on); });

    connect(CheckBox5(), &QCheckBox::toggled, this, &WinAppPref::CheckBox5_Action);
    connect(PagePict_Tab_EFMaxTabCount(), &QLineEdit::textChanged, this,
            &WinAppPref::PagePict_Tab_EFMaxTabCount_TextChange);
    connect(PagePict_Tab_PopSize(), &QComboBox::currentIndexChanged, this, &WinAppPref::PagePict_Tab_PopSize_Change);
    connect(PagePict_Tab_Hide(), &QCheckBox::toggled, this,
            [](bool on) { PictureViewerSettings::SetShouldHidePanelWhenTabCountIs1(on); });
    connect(PagePict_Edit_MaxUndo(), &QLineEdit::textChanged, this, [](const QString& text) {
        PictureViewerSettings::SetMaxUndoCount(PrefNumbers::Bounded(text, 10));
    });
    // The getters themselves are handed over, not their present values, so the number shown later
    // is the one stored when the editing ends.
    ShowStoredWhenDone(PagePict_Tab_EFMaxTabCount(), &PictureViewerSettings::MaxTabCountPerWindow);
    ShowStoredWhenDone(PagePict_Edit_MaxUndo(), &PictureViewerSettings::MaxUndoCount);

    QLineEdit* terms = PagePickup_SaveTerms();
    connect(terms, &QLineEdit::textChanged, this, [terms](const QString& text) {
        if (terms->isEnabled()) KavioPickupMng::SetAutoSavingTerms(PrefNumbers::AtLeastOne(text));
    });
    ShowStoredWhenDone(terms, &KavioPickupMng::AutoSavingTerms);
    QComboBox* method = PagePickup_RemovingMthod();
    connect(method, &QComboBox::currentIndexChanged, this, [method](int row) {
        // The row number itself is the stored value, so the order of the menu's rows must not
        // change without converting stored settings.
        if (method->isEnabled()) KavioPickupMng::SetOldPickupRemovingMethod(row);
    });
    guardedFlag(PagePickup_EnableDrag(), &KavioPickupMng::SetIsEnablePickupItemDragging);

    connect(CBUseDefaultOpenAsPicture(), &QCheckBox::toggled, this,
            [](bool on) { PictureViewerSettings::SetShouldUseDefaultOpenAsPicture(on); });
    connect(CBUseCGDForPreviewLoad(), &QCheckBox::toggled, this, &WinAppPref::CBUseCGDForPreviewLoad_Action);
    connect(CBUseCGDMinSize(), &QCheckBox::toggled, this, &WinAppPref::CBUseCGDMinSize_Action);
    connect(EFUseGCDMinSize(), &QLineEdit::textChanged, this, &WinAppPref::EFUseGCDMinSize_TextChange);
    connect(SlMaxThread(), &QSlider::valueChanged, this, &WinAppPref::SlMaxThread_ValueChanged);
    connect(CBCheckUpdate(), &QCheckBox::toggled, this, &WinAppPref::CBCheckUpdate_Action);
    connect(EFVerCheckInterval(), &QLineEdit::textChanged, this, &WinAppPref::EFVerCheckInterval_TextChange);
    connect(PushButton4(), &QPushButton::clicked, this, &WinAppPref::PushButton4_Action);
    // A check that got its answer (from Check Now or elsewhere) shows its time.
    VerCheckAccess::WatchLastCheck(this, [this] { STLastVerCheck_Open(); });

    // Below the visible area: CheckBox7 and PopupMenu1 guarded, the editing
    // boxes and CheckBox1 not.
    connect(CheckBox7(), &QCheckBox::toggled, this, [this](bool on) {
        if (CheckBox7()->isEnabled()) FolderViewerMng::SetOpeningAnimationType(on ? 1 : 0);
    });
    connect(CheckBox1(), &QCheckBox::toggled, this, [](bool on) { FolderViewerMng::SetShouldLoadPDF(on); });
    connect(PopupMenu1(), &QComboBox::currentIndexChanged, this, &WinAppPref::PopupMenu1_Change);
    // The box means the opposite of the setting: checked stores false. HiddenChecks_Open inverts
    // it in the same way, and the two must stay in step.
    connect(PagePict_Edit_SavePhoto(), &QCheckBox::toggled, this,
            [](bool on) { PictureViewerSettings::SetShouldEnableOverWriteExifPhoto(!on); });
    connect(PagePict_Edit_ModifExif(), &QCheckBox::toggled, this,
            [](bool on) { PictureViewerSettings::SetShouldModifyExif(on); });
    connect(Slider2(), &QSlider::valueChanged, this, &WinAppPref::Slider2_ValueChanged);
    connect(CheckBox8(), &QCheckBox::toggled, this, &WinAppPref::CheckBox8_Action);
    connect(PagePict_Edit_MultiTask(), &QCheckBox::toggled, this,
            [](bool on) { PictureViewerSettings::SetShouldUseMultiThread(on); });
    connect(PushButton2(), &QPushButton::clicked, this, &WinAppPref::PushButton2_Action);
}

// ---- page 1: folder windows

// The home folder drawn as the thumbnail grid draws a folder cell at image
// size 50, at scale 2, as the box's backdrop.
void WinAppPref::DrawHomeFolder() {
    // Renders the folder through its file view and hands the image to the box. The OpenedLater
    // object lives until the function returns, so it spans both the making of the folder and the
    // drawing. Without a folder or a view the box keeps the backdrop it had.
    PrefHomeBox* box = PageFoldview_CanHome();
    // Drawn from what is known of it: its disk is asked on a worker.
    const KavioFolder::OpenedLater later;
    const std::shared_ptr<KavioFolder> folder = KavioFolderMng::NewKavioFolder(FolderViewerMng::ViewerMng_HomeFolder());
    if (!folder) return;
    const KavioFileViewPtr view = KavioFileView::Of(*folder);
    if (!view) return;
    view->SetImgSize(50);
    // The scale is given twice, once for the drawing and once for the backdrop; the two must be
    // equal for the image to keep its intended size.
    box->SetBackdrop(view->GetImgView(folder, box->width(), box->height() - 2, 2.0), 2.0);
}

void WinAppPref::PageFoldview_CanHome_Open() {
    DrawHomeFolder();
    PageFoldview_CanHome()->AcceptFolderDrops(true);
}

namespace {

// The last drop on the home box (main thread): only its look is taken.
int g_homeDrops = 0;

} // namespace

void WinAppPref::PageFoldview_CanHome_DropObject(const QList<FolderItem>& items) {
    // The first item that is not null counts and the others are ignored. With none, the current
    // home folder is drawn again and the drop counter stays as it was, so an earlier drop still
    // waiting for its answer remains valid.
    const auto first = std::find_if(items.cbegin(), items.cend(), [](const FolderItem& item) { return !item.IsNull(); });
    if (first == items.cend()) {
        DrawHomeFolder();
        return;
    }
    // Whether the item is a folder is asked on a worker (its disk may not
    // answer); the box shows the choice once it is known.
    const int drop = ++g_homeDrops;
    // The item is copied, since the list is only borrowed for this call. The worker reads the
    // item's facts and nothing of the window; the window pointer is used again only in the posted
    // function, on the main thread.
    StartDetachedBackgroundThread("kavio-home-drop", [this, item = *first, drop, alive = QPointer<WinAppPref>(this)] {
        const FileStat facts = item.Stat(StatLinks::Follow);
        MainThreadCallbackExecutor::Post([this, item, drop, facts, alive] {
            // The window may have been closed meanwhile, and a slow disk may answer after a later
            // drop. If drop 1 answers after drop 2 was made, the counter is 2 and drop 1 is
            // discarded, so the latest choice wins whatever the order of the answers.
            if (!alive || drop != g_homeDrops) return;
            FolderViewerMng::SetHomeFolder(item, facts);
            DrawHomeFolder();
        });
    });
}

void WinAppPref::PopupMenu2_Open() {
    QComboBox* popup = PopupMenu2();
    const QStringList& tags = LoaderTags();
    // The tag is kept as the row's data so that PopupMenu2_Change can store it without depending
    // on the shown text. The loop stops at the shorter of the two lists.
    for (int row = 0; row < tags.size() && row < popup->count(); ++row) popup->setItemData(row, tags[row]);
    CopyInGuarded(popup, [&] {
        // A stored type that is not among the tags gives -1: the menu then stays on its row, and
        // the stored type is left alone until another row is chosen.
        const int row = tags.indexOf(KavioFolderMng::LoaderType());
        if (row >= 0) popup->setCurrentIndex(row);
    });
}

void WinAppPref::PopupMenu2_Change() {
    QComboBox* popup = PopupMenu2();
    if (!popup->isEnabled()) return;
    const QString tag = popup->currentData().toString();
    KavioFolderMng::SetLoaderType(tag);
    // The type is already stored when the message appears; the message only tells the limit, and
    // its result is not used.
    if (tag == QLatin1String("recursive")) {
        ModMessage::Msg_ShowMessage(
            MC::FillMsg(MC::Msg_AppPref_FolderViewLoaderMax(), {QString::number(KavioFolderLoader::kRecursiveLimit)}),
            QString(), MC::OK(), QString(), 0);
    }
}

void WinAppPref::PopupMenu3_Open() {
    QComboBox* popup = PopupMenu3();
    // Row 0 is the single view and row 1 the other choice; PopupMenu3_Change applies the same
    // mapping backwards.
    CopyInGuarded(popup, [&] { popup->setCurrentIndex(FolderViewerMng::ShouldUseSingleViewOnOpen() ? 0 : 1); });
}

void WinAppPref::PopupMenu3_Change() {
    QComboBox* popup = PopupMenu3();
    if (popup->isEnabled()) FolderViewerMng::SetShouldUseSingleViewOnOpen(popup->currentIndex() == 0);
}

void WinAppPref::PageFolderChecks_Open() {
    CopyInGuarded(CheckBox14(), [this] { CheckBox14()->setChecked(FolderViewerMng::ShouldLoadPreviewFolder()); });
    CopyInGuarded(CheckBox13(), [this] { CheckBox13()->setChecked(FolderViewerMng::ShouldSkipViewNonImgThumb()); });
    // Created disabled: the copy is not written back.
    CheckBox12()->setChecked(FolderViewerMng::ShouldUseSpringFolder());
    CheckBox12()->setEnabled(true);
    CheckBox2()->setChecked(FolderViewerMng::ShouldSaveViewerStates());
}

// ---- page 2: picture viewer (unguarded: a copy that differs writes back
// the value just read, bounded where the control bounds it)

void WinAppPref::CheckBox5_Open() { CheckBox5()->setChecked(PictureViewerSettings::ShouldUseTab()); }

// Runs only when the check mark really changes. When the stored value equals the box's initial
// state no signal comes at opening, which is why the Open methods of the three dependent controls
// set their enabled state themselves.
void WinAppPref::CheckBox5_Action() {
    const bool on = CheckBox5()->isChecked();
    PictureViewerSettings::SetShouldUseTab(on);
    PagePict_Tab_EFMaxTabCount()->setEnabled(on);
    PagePict_Tab_Hide()->setEnabled(on);
    PagePict_Tab_PopSize()->setEnabled(on);
}

// A number typed out of a field's range is stored held to the range, key by
// key; when the editing ends (Return, or the focus leaving the field) the
// field shows the number in force, so that it never shows one that is not.
void WinAppPref::ShowStoredWhenDone(QLineEdit* field, std::function<int64_t()> stored) {
    // Setting the text fires the field's change handler, which stores the same number once more.
    // Equal text is left alone, since setText would clear the selection and the undo history and
    // move the cursor to the end.
    connect(field, &QLineEdit::editingFinished, this, [field, stored = std::move(stored)] {
        const QString inForce = QString::number(stored());
        if (field->text() != inForce) field->setText(inForce);
    });
}

void WinAppPref::PagePict_Tab_EFMaxTabCount_Open() {
    // A stored count out of range is held to it as it is shown; the field
    // then shows the count in force.
    QLineEdit* field = PagePict_Tab_EFMaxTabCount();
    // Both calls are needed. With 50 stored, the first shows 50 and its change handler stores what
    // Bounded makes of it with 30; the second reads the setting again and shows that result. For a
    // count already in range the second changes nothing.
    field->setText(QString::number(PictureViewerSettings::MaxTabCountPerWindow()));
    field->setText(QString::number(PictureViewerSettings::MaxTabCountPerWindow()));
    PagePict_Tab_EFMaxTabCount()->setEnabled(PictureViewerSettings::ShouldUseTab());
}

void WinAppPref::PagePict_Tab_EFMaxTabCount_TextChange() {
    // Only the setting is bounded here. The field keeps what was typed, so a half-typed number is
    // not replaced under the cursor; ShowStoredWhenDone corrects it at the end.
    PictureViewerSettings::SetMaxTabCountPerWindow(PrefNumbers::Bounded(PagePict_Tab_EFMaxTabCount()->text(), 30));
}

void WinAppPref::PagePict_Tab_PopSize_Open() {
    PagePict_Tab_PopSize()->setEnabled(PictureViewerSettings::ShouldUseTab());
    // A stored size other than 0 or 1 moves the menu to row 1, whose change
    // stores 1 and redraws the viewers.
    PagePict_Tab_PopSize()->setCurrentIndex(PictureViewerSettings::TabSize() == 0 ? 0 : 1);
}

void WinAppPref::PagePict_Tab_PopSize_Change() {
    const int64_t size = PagePict_Tab_PopSize()->currentIndex() == 0 ? 0 : 1;
    // Copying in a stored 0 or 1 may also arrive here, with nothing to change; stopping then
    // spares the open viewers a redraw each time the window is built.
    if (size == PictureViewerSettings::TabSize()) return;
    PictureViewerSettings::SetTabSize(size);
    const int64_t count = PictureViewerMng::CountViewer();
    for (int64_t i = 0; i < count; ++i) {
        if (const PictureViewerRef viewer = PictureViewerMng::GetViewerAtIndex(i)) viewer->Redraw();
    }
}

void WinAppPref::PagePict_Tab_Hide_Open() {
    PagePict_Tab_Hide()->setEnabled(PictureViewerSettings::ShouldUseTab());
    PagePict_Tab_Hide()->setChecked(PictureViewerSettings::ShouldHidePanelWhenTabCountIs1());
}

void WinAppPref::PagePict_Edit_MaxUndo_Open() {
    QLineEdit* field = PagePict_Edit_MaxUndo();
    // The same two steps as for the tab count, with the bound of 10 from ConnectHandlers. Whether
    // the field is enabled is decided by CheckBox8_Action.
    field->setText(QString::number(PictureViewerSettings::MaxUndoCount()));
    field->setText(QString::number(PictureViewerSettings::MaxUndoCount()));
}

// ---- page 3: pick-ups (guarded)

void WinAppPref::PagePickup_Open() {
    QLineEdit* terms = PagePickup_SaveTerms();
    // Because this copy is guarded, the stored number is shown as it is and not corrected at
    // opening, unlike the fields of page 2. AtLeastOne applies once the user types.
    CopyInGuarded(terms, [&] { terms->setText(QString::number(KavioPickupMng::AutoSavingTerms())); });
    QComboBox* method = PagePickup_RemovingMthod();
    CopyInGuarded(method, [&] {
        const int64_t stored = KavioPickupMng::OldPickupRemovingMethod();
        // A stored value without a row shows row 0, but the guard keeps that from being written
        // back. The range is tested on the 64-bit value, before the cast could cut it down to a
        // valid-looking row.
        method->setCurrentIndex(stored >= 0 && stored < method->count() ? static_cast<int>(stored) : 0);
    });
    QCheckBox* drag = PagePickup_EnableDrag();
    CopyInGuarded(drag, [&] { drag->setChecked(KavioPickupMng::IsEnablePickupItemDragging()); });
}

// ---- page 4: advanced

void WinAppPref::CBUseDefaultOpenAsPicture_Open() {
    CBUseDefaultOpenAsPicture()->setChecked(PictureViewerSettings::ShouldUseDefaultOpenAsPicture());
}

void WinAppPref::CBUseCGDForPreviewLoad_Open() {
    QCheckBox* box = CBUseCGDForPreviewLoad();
    CopyInGuarded(box, [&] { box->setChecked(KavioFolderMng::LoadPreviewWithGCD()); });
}

void WinAppPref::CBUseCGDForPreviewLoad_Action() {
    QCheckBox* box = CBUseCGDForPreviewLoad();
    if (!box->isEnabled()) return;
    const bool on = box->isChecked();
    KavioFolderMng::SetLoadPreviewWithGCD(on);
    // The size field needs both boxes: with this one on and the size box unchecked, the size box
    // can be used but the field cannot. A disabled box keeps its check mark and the stored size is
    // not touched here, so switching off and on again brings back the same state.
    CBUseCGDMinSize()->setEnabled(on);
    EFUseGCDMinSize()->setEnabled(on && CBUseCGDMinSize()->isChecked());
    STUseGCDSize()->setEnabled(on);
}

void WinAppPref::CBUseCGDMinSize_Open() {
    QCheckBox* box = CBUseCGDMinSize();
    // There is no separate setting for this box: a stored size of 0 is its unchecked state.
    CopyInGuarded(box, [&] { box->setChecked(KavioFolderMng::LoadPreviewWithGCDMinSize() > 0); });
}

void WinAppPref::CBUseCGDMinSize_Action() {
    QCheckBox* box = CBUseCGDMinSize();
    if (!box->isEnabled()) return;
    const bool on = box->isChecked();
    // Unchecking stores 0. Checking stores the size in the field; if that comes to 0 or 1 byte,
    // the field is set to "1" below, and its change handler then stores 1024 bytes, so that the
    // box does not stay checked with a size of 0.
    KavioFolderMng::SetLoadPreviewWithGCDMinSize(on ? PrefNumbers::KilobytesToBytes(EFUseGCDMinSize()->text()) : 0);
    // Must precede the setText below, because EFUseGCDMinSize_TextChange ignores a disabled field.
    // When the box is switched off, that same rule keeps the new text from being written back over
    // the 0.
    EFUseGCDMinSize()->setEnabled(on);
    const int64_t bytes = KavioFolderMng::LoadPreviewWithGCDMinSize();
    // The text's change writes it back (× 1024) when the field is enabled.
    EFUseGCDMinSize()->setText(on && bytes <= 1 ? QStringLiteral("1") : PrefNumbers::BytesToKilobytesText(bytes));
}

void WinAppPref::EFUseGCDMinSize_Open() {
    QLineEdit* field = EFUseGCDMinSize();
    // Disabled during the copy, so that anything the kilobyte text drops from the byte count is
    // not written back. CopyInGuarded does not fit here, as the field must stay disabled for a
    // size of 0.
    field->setEnabled(false);
    field->setText(PrefNumbers::BytesToKilobytesText(KavioFolderMng::LoadPreviewWithGCDMinSize()));
    field->setEnabled(KavioFolderMng::LoadPreviewWithGCDMinSize() > 0);
}

void WinAppPref::EFUseGCDMinSize_TextChange() {
    QLineEdit* field = EFUseGCDMinSize();
    if (field->isEnabled()) KavioFolderMng::SetLoadPreviewWithGCDMinSize(PrefNumbers::KilobytesToBytes(field->text()));
}

void WinAppPref::SlMaxThread_Open() {
    QSlider* slider = SlMaxThread();
    // A stored count outside 1 to 16 puts the slider at its nearer end.
    CopyInGuarded(slider, [&] {
        // Clamped as a 64-bit number, before the cast to int. With 40 stored the slider stands at
        // 16, while the setting stays 40 until the slider is moved.
        const int64_t stored = KavioFolderMng::LoadPreviewWithGCDMaxThread();
        slider->setValue(static_cast<int>(std::clamp<int64_t>(stored, slider->minimum(), slider->maximum())));
    });
    // The label shows the slider's value also when the copy moved nothing.
    STMaxThread()->setText(QString::number(slider->value()));
}

void WinAppPref::SlMaxThread_ValueChanged() {
    QSlider* slider = SlMaxThread();
    if (slider->isEnabled()) KavioFolderMng::SetLoadPreviewWithGCDMaxThread(slider->value());
    // Outside the enabled test, so the label also follows a value that is being copied in.
    STMaxThread()->setText(QString::number(slider->value()));
}

void WinAppPref::CBCheckUpdate_Open() {
    QCheckBox* box = CBCheckUpdate();
    // Current is not asked without installed functions. The box's state is decided here once, when
    // the window is built.
    if (!VerCheckAccess::Installed()) {
        box->setEnabled(false);
        return;
    }
    // The guard matters because of the order in OpenControls: the interval field is filled only
    // after this box. Unguarded, the check mark would run CBCheckUpdate_Action, which would store
    // an interval read from a field not yet filled.
    CopyInGuarded(box, [&] { box->setChecked(VerCheckAccess::Current().CheckIntervalDay() > 0); });
}

void WinAppPref::CBCheckUpdate_Action() {
    QCheckBox* box = CBCheckUpdate();
    if (!box->isEnabled()) return;
    const bool on = box->isChecked();
    // Switching off stores 0 but leaves the field's text. With 7 in the field, off stores 0 and on
    // again stores 7.
    VerCheckAccess::Current().SetCheckIntervalDay(
        on ? PrefNumbers::ToInt64(PrefNumbers::LeadingNumber(EFVerCheckInterval()->text())) : 0);
    EFVerCheckInterval()->setEnabled(on);
}

void WinAppPref::EFVerCheckInterval_Open() {
    QLineEdit* field = EFVerCheckInterval();
    // Disabled before the text is set, so the copy is not written back, and left so when there are
    // no functions or the interval is below 1. The Check Now button has no Open method of its own,
    // so it is switched off here too.
    field->setEnabled(false);
    if (!VerCheckAccess::Installed()) {
        PushButton4()->setEnabled(false);
        return;
    }
    const int64_t days = VerCheckAccess::Current().CheckIntervalDay();
    field->setText(QString::number(days));
    field->setEnabled(days > 0);
}

void WinAppPref::EFVerCheckInterval_TextChange() {
    QLineEdit* field = EFVerCheckInterval();
    if (field->isEnabled() && VerCheckAccess::Installed())
        VerCheckAccess::Current().SetCheckIntervalDay(PrefNumbers::ToInt64(PrefNumbers::LeadingNumber(field->text())));
}

void WinAppPref::PushButton4_Action() {
    // Asks for an interactive check with progress shown. The time of its answer reaches the label
    // through the watcher set in ConnectHandlers, not from here.
    if (VerCheckAccess::Installed()) VerCheckAccess::Current().CheckNow(true, true);
}

void WinAppPref::STLastVerCheck_Open() {
    // Runs at opening and again after each answered check while the window lives. Without
    // installed functions the label keeps its text.
    if (VerCheckAccess::Installed()) STLastVerCheck()->setText(LastCheckText(VerCheckAccess::Current().LastCheckDate()));
}

// ---- below the visible area

void WinAppPref::HiddenChecks_Open() {
    CheckBox7_Open();
    CheckBox1()->setChecked(FolderViewerMng::ShouldLoadPDF());
    PopupMenu1_Open();
    PagePict_Edit_SavePhoto()->setChecked(!PictureViewerSettings::ShouldEnableOverWriteExifPhoto());
    PagePict_Edit_ModifExif()->setChecked(PictureViewerSettings::ShouldModifyExif());
    Slider2_Open();
    // If this changes the check mark, CheckBox8_Action runs at once and sets the enabled state of
    // the undo count and the three editing boxes. Those boxes have no enabled test in their
    // handlers, so their values are copied correctly either way.
    CheckBox8()->setChecked(PictureViewerSettings::ShouldEnableEdit());
    PagePict_Edit_MultiTask()->setChecked(PictureViewerSettings::ShouldUseMultiThread());
}

void WinAppPref::CheckBox7_Open() {
    // Any value other than 0 shows as checked, while a click stores just 0 or 1.
    CheckBox7()->setChecked(FolderViewerMng::OpeningAnimationType() != 0);
    CheckBox7()->setEnabled(true);
}

// Picture editing allowed: the undo count and the editing boxes follow.
void WinAppPref::CheckBox8_Action() {
    const bool on = CheckBox8()->isChecked();
    PictureViewerSettings::SetShouldEnableEdit(on);
    // Enabling or disabling fires no change signal, so the settings behind these controls keep
    // their values while editing is switched off.
    PagePict_Edit_MaxUndo()->setEnabled(on);
    PagePict_Edit_ModifExif()->setEnabled(on);
    PagePict_Edit_MultiTask()->setEnabled(on);
    PagePict_Edit_SavePhoto()->setEnabled(on);
}

void WinAppPref::PopupMenu1_Open() {
    QComboBox* popup = PopupMenu1();
    CopyInGuarded(popup, [&] {
        const bool create = FolderViewerMng::ShouldCreatePreviewResource();
        const bool dataFork = FolderViewerMng::ShouldLoadPreviewFromDataFork();
        // Two flags make three rows: both set is row 0, the data fork alone is row 1, and no data
        // fork is row 2 whatever the other flag says.
        popup->setCurrentIndex(create && dataFork ? 0 : (dataFork ? 1 : 2));
    });
}

void WinAppPref::PopupMenu1_Change() {
    QComboBox* popup = PopupMenu1();
    if (!popup->isEnabled()) return;
    const int row = popup->currentIndex();
    // Row 0 stores true and true, row 1 false and true, row 2 false and false, the reverse of the
    // choice in PopupMenu1_Open.
    FolderViewerMng::SetShouldCreatePreviewResource(row == 0);
    FolderViewerMng::SetShouldLoadPreviewFromDataFork(row == 0 || row == 1);
}

void WinAppPref::Slider2_Open() {
    QSlider* slider = Slider2();
    CopyInGuarded(slider, [&] {
        const int64_t stored = KavioFolderMng::PICTResourcePreviewSize();
        // A stored size outside the slider's range shows at the nearer end and, thanks to the
        // guard, is not overwritten by the copy.
        slider->setValue(static_cast<int>(std::clamp<int64_t>(stored, slider->minimum(), slider->maximum())));
    });
}

void WinAppPref::Slider2_ValueChanged() {
    QSlider* slider = Slider2();
    // Set before the enabled test, so the label is also right for a value copied in by
    // Slider2_Open, which itself does not write the label.
    PageHigh_STThumbSize()->setText(ThumbSizeText(slider->value()));
    if (slider->isEnabled()) KavioFolderMng::SetPICTResourcePreviewSize(slider->value());
}

void WinAppPref::PushButton2_Action() {
    if (WinMPicViewer* viewer = WinMPicViewer::Shared()) viewer->show();
}

} // namespace kavio
