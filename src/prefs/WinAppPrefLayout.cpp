// The controls of the four pages and those below the visible area, with the
// positions, sizes, texts and states they are created in. Coordinates are
// the window's; a page's controls are moved by the page panel's left edge.
#include "core/geometry/TextRoom.h"
#include "messages/MC.h"
#include "prefs/PrefHomeBox.h"
#include "prefs/WinAppPref.h"
#include "runtime/PlainText.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <algorithm>

namespace kavio {

namespace {

// The page panel's left edge in window coordinates.
constexpr int kAppPrefPanelLeft = 164;
// How far right a control may grow to hold its text, in page coordinates
// (six points from the window's right edge).
constexpr int kAppPrefPageRight = WinAppPref::kWidth - 6 - kAppPrefPanelLeft;

// A caption grown to its text pushes what follows it on its row (the first
// follower first) clear of its text.
void FitCaption(QWidget* caption, std::initializer_list<QWidget*> followers) {
    TextRoom::WidenRight(caption, kAppPrefPageRight);
    // The distance is measured once, against the first follower, and passed on for the whole list,
    // so the gaps between the followers stay as placed. The list must hold at least one widget,
    // since its first element is read here.
    TextRoom::ShiftRight(followers, TextRoom::Overlap(caption, *followers.begin()));
}

// Text size: 0 keeps the system's size.
enum AppPrefText : int { kAppPrefSystemSize = 0, kAppPrefDefaultSize = 12 };

// Where controls go: a page (its origin at the panel's left edge) or the
// window itself.
struct AppPrefPlacer {
    // Both the widget the positions count from and the owner of the controls: Qt deletes them
    // together with it.
    QWidget* parent;
    // Taken off each left position. With the pages' 164, a control given at 185 lands at 21 on its
    // page; with 0 the position stays as given.
    int dx;

    // Hands the control back under its own type, so that a creation can be nested in a FitCaption
    // call or followed at once by setVisible.
    template <class T>
    T* Place(T* control, const char* name, int left, int top, int width, int height, int textSize) const {
        // A search by object name needs the exact spelling, so the names must stay as they are,
        // uneven ones such as CBUseCGDMinSize beside EFUseGCDMinSize included.
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(left - dx, top, width, height);
        // The font is changed in a copy and set back, which keeps its family and weight. Size 0
        // skips this, so the control goes on with the font it was created with.
        if (textSize > 0) {
            QFont font = control->font();
            font.setPixelSize(textSize);
            control->setFont(font);
        }
        return control;
    }
    QLabel* Label(const char* name, int left, int top, int width, int height, const QString& text,
                  int textSize = kAppPrefDefaultSize, bool multiLine = false, bool right = false) const {
        auto* label = Place(PlainText::NewLabel(text, parent), name, left, top, width, height, textSize);
        label->setWordWrap(multiLine);
        // Wrapped text starts at the top of its frame, so a short translation leaves its spare
        // room below. A single line is centred in height, which keeps it level with the field on
        // its row.
        label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
        return label;
    }
    QFrame* Separator(const char* name, int left, int top, int width, int height) const {
        auto* line = Place(new QFrame(parent), name, left, top, width, height, 0);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }
    QCheckBox* Check(const char* name, int left, int top, int width, int height, const QString& text, bool on,
                     bool enabled = true, int textSize = kAppPrefDefaultSize) const {
        auto* box = Place(new QCheckBox(text, parent), name, left, top, width, height, textSize);
        // The box is new and nothing is connected to it yet, so setting its first state sets off
        // no handler.
        box->setChecked(on);
        box->setEnabled(enabled);
        return box;
    }
    QComboBox* Popup(const char* name, int left, int top, int width, int height, const QStringList& rows,
                     int textSize = kAppPrefDefaultSize) const {
        auto* popup = Place(new QComboBox(parent), name, left, top, width, height, textSize);
        // The order of the rows is the order of their indexes, and row 0 is the one chosen at
        // first. Putting a row in front of others changes the index of each row after it.
        popup->addItems(rows);
        popup->setCurrentIndex(0);
        return popup;
    }
    QLineEdit* Field(const char* name, int left, int top, int width, int height, const QString& text,
                     bool right = false, int textSize = kAppPrefDefaultSize) const {
        auto* field = Place(new QLineEdit(text, parent), name, left, top, width, height, textSize);
        if (right) field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return field;
    }
    QSlider* Slider(const char* name, int left, int top, int width, int height, int minimum, int maximum,
                    int value, int lineStep, int pageStep) const {
        auto* slider = Place(new QSlider(Qt::Horizontal, parent), name, left, top, width, height, 0);
        // The range has to come before the value, because a slider bounds its value to the range
        // it has at that moment. Slider2's 128, set first, would be cut to 99 by Qt's default
        // range of 0 to 99 and would stay 99 once the range became 64 to 256.
        slider->setRange(minimum, maximum);
        slider->setValue(value);
        slider->setSingleStep(lineStep);
        slider->setPageStep(pageStep);
        // With tracking, valueChanged comes while the handle is being dragged and not just when it
        // is let go.
        slider->setTracking(true);
        return slider;
    }
    QPushButton* Button(const char* name, int left, int top, int width, int height, const QString& text,
                        int textSize = kAppPrefDefaultSize) const {
        return Place(new QPushButton(text, parent), name, left, top, width, height, textSize);
    }
};

} // namespace

// Unless it is set otherwise, Qt's Tab order follows the order in which controls are created, so
// moving a line here can change the way the keyboard takes through the page.
void WinAppPref::CreateFolderPage(QWidget* page) {
    const AppPrefPlacer p{page, kAppPrefPanelLeft};
    p.Label("StaticText2", 185, 14, 340, 32, MC::FolderView(), 14);
    p.Label("StaticText7", 185, 44, 375, 38, MC::Msg_AppPref_FolderViewAbout(), 10, true);
    p.Separator("Separator2", 174, 78, 399, 4);
    p.Label("StaticText9", 185, 88, 100, 20, MC::HomeFolder_c());
    p.Place(new PrefHomeBox(page), "PageFoldview_CanHome", 185, 112, 100, 64, 0);
    p.Label("StaticText10", 292, 113, 273, 63, MC::Msg_AppPref_HomeFolderAbout(), 10, true);
    p.Label("StaticText121", 185, 188, 215, 20, MC::FolderFilter_c());
    p.Popup("PopupMenu2", 205, 213, 268, 20,
            {MC::AllFilesAndFolders(), MC::ImgAndFolder(), MC::OnlyImg(), MC::OnlyFile(),
             MC::AllImgsWithinSubFolders(), MC::AllItemsWithinInvisible()},
            kAppPrefSystemSize);
    p.Label("StaticText101", 212, 242, 342, 19,
            MC::Msg_AppPref_FolderFilterAbout(), 10, true);
    p.Label("StaticText1211", 185, 266, 215, 20, MC::ActionOnDblClickImg_c());
    p.Popup("PopupMenu3", 205, 291, 268, 20, {MC::InCurrentTab_SingleView(), MC::OpenInEditWindow()},
            kAppPrefSystemSize);
    p.Label("StaticText12", 185, 324, 215, 20, MC::Option_c());
    p.Check("CheckBox14", 205, 351, 280, 20, MC::ShouldLoadPreviewFolder(), false);
    // Created off and disabled, as is CheckBox12 below: a click changes neither until code enables
    // it.
    p.Check("CheckBox13", 205, 376, 280, 20, MC::SkipThumbnailLoadingNonImgFille(), false, false);
    p.Check("CheckBox12", 205, 400, 280, 20, MC::UseSpringFolder(), false, false);
    p.Check("CheckBox2", 205, 424, 251, 20, MC::SaveStatusOnQuit(), true);
}

void WinAppPref::CreatePicturePage(QWidget* page) {
    const AppPrefPlacer p{page, kAppPrefPanelLeft};
    p.Label("StaticText3", 187, 14, 340, 32, MC::ImgViewAndEdit(), 14);
    p.Label("StaticText24", 187, 44, 385, 51, MC::Msg_AppPref_ImgViewAndEditDet(), 10, true);
    p.Separator("Separator4", 187, 97, 385, 4);
    p.Label("StaticText122", 187, 113, 100, 20, MC::ImgView_c());
    p.Check("CheckBox5", 203, 136, 210, 20, MC::UseTabView(), true);
    // Created ahead of its caption because FitCaption needs the field to push. The caption ends at
    // 224 + 169 = 393 and the field starts at 399. A caption grown to 189 would end at 413, so the
    // field and the label after it move right together and keep the 6 points between them (455 to
    // 461).
    auto* tabCount = p.Field("PagePict_Tab_EFMaxTabCount", 399, 168, 56, 22, QStringLiteral("20"));
    FitCaption(p.Label("StaticText21", 224, 169, 169, 20, MC::TabCountPerWindow_c()),
               {tabCount, p.Label("StaticText25", 461, 169, 100, 20, MC::Max30Tabs())});
    // Ends at 303 + 152 = 455, in line with the tab count field above (399 + 56), as long as
    // neither row is pushed.
    auto* tabSize = p.Popup("PagePict_Tab_PopSize", 303, 194, 152, 20, {MC::Large_WithStatus(), MC::Small_NoStatus()});
    // The frames already cross by 4 points as placed (224 + 83 = 307, with the popup at 303), so
    // the push is left to TextRoom::Overlap and not worked out from the positions here.
    FitCaption(p.Label("StaticText20", 224, 195, 83, 20, MC::TabSize_c()), {tabSize});
    p.Check("PagePict_Tab_Hide", 224, 223, 302, 20, MC::DonotShowTabbarOnlyHasOneTab(), true);
    p.Label("StaticText1", 187, 253, 100, 20, MC::ImgEdit_c());
    auto* maxUndo = p.Field("PagePict_Edit_MaxUndo", 331, 274, 71, 22, QStringLiteral("5"));
    auto* undoCaption = p.Label("StaticText22", 224, 275, 106, 20, MC::MaxUndo_c());
    FitCaption(undoCaption, {maxUndo, p.Label("StaticText23", 414, 275, 100, 20, MC::Max10Times())});
}

void WinAppPref::CreatePickupPage(QWidget* page) {
    const AppPrefPlacer p{page, kAppPrefPanelLeft};
    p.Label("StaticText4", 175, 14, 340, 32, MC::Pickup(), 14);
    p.Label("StaticText14", 175, 44, 394, 46, MC::Msg_AppPref_PickupDet(), 10, true);
    p.Separator("Separator3", 175, 102, 399, 4);
    // The fields of both rows are kept in variables because their places are final only after both
    // captions have been measured further down.
    auto* terms = p.Field("PagePickup_SaveTerms", 326, 112, 61, 21, QStringLiteral("7"));
    auto* termsCaption = p.Label("StaticText17", 185, 113, 126, 20, MC::AutoSaveTerm_c(), kAppPrefDefaultSize, false, true);
    auto* days = p.Label("StaticText28", 399, 113, 64, 20, MC::Days());
    // Indexes 0 and 1 ask first, 2 and 3 do not; 0 and 2 delete, 1 and 3 use the trash. The popup
    // therefore starts on a choice that asks.
    auto* method = p.Popup("PagePickup_RemovingMthod", 326, 146, 176, 22,
                           {MC::ConfirmThenDelete(), MC::ConfirmThenTrash(), MC::DeleteWithoutConfirm(),
                            MC::TrashWithoutConfirm()});
    auto* methodCaption =
        p.Label("StaticText15", 185, 147, 126, 20, MC::ActionForOldPickup_c(), kAppPrefDefaultSize, false, true);
    // The two right-aligned captions end on one line: both grow as the wider
    // needs, and the fields after them move along.
    const int grown = std::max(TextRoom::NeededWidth(termsCaption), TextRoom::NeededWidth(methodCaption)) -
                      termsCaption->width();
    // Both captions are created 126 wide at 185, so one width stands for both. If they need 140
    // and 118, grown is 14: both end at 325 instead of 311, and the fields move from 326 to 340,
    // keeping the gap of 15. With zero or less, nothing shrinks.
    if (grown > 0) {
        for (QWidget* caption : {termsCaption, methodCaption}) caption->resize(caption->width() + grown, caption->height());
        // The popup has to move before it is widened below: widened up to the page's right limit
        // first, it would then be shifted past that limit.
        TextRoom::ShiftRight({terms, days, method}, grown);
    }
    p.Label("StaticText16", 191, 179, 383, 66, MC::Msg_AppPref_PickupActionForOld(), 10, true);
    // Every choice whole in the closed field, once the row has its places.
    TextRoom::WidenRight(method, kAppPrefPageRight);
    p.Check("PagePickup_EnableDrag", 191, 249, 300, 20, MC::EnableDraggingPickup(), false);
    p.Label("StaticText19", 191, 278, 383, 66, MC::Msg_AppPref_PickupDrag(), 10, true);
}

void WinAppPref::CreateAdvancedPage(QWidget* page) {
    const AppPrefPlacer p{page, kAppPrefPanelLeft};
    p.Label("StaticText27", 176, 11, 353, 32, MC::OptionalSetting(), 14);
    p.Separator("Separator6", 170, 39, 399, 4);
    TextRoom::WidenRight(p.Check("CBUseDefaultOpenAsPicture", 194, 61, 335, 20, MC::UseQTForComp(), false),
                         kAppPrefPageRight);
    // The text ends at 90 + 62 = 152 and the next check box starts at 158, so there is hardly any
    // room below; a longer translation gets its room to the right.
    TextRoom::WidenToHold(p.Label("StaticText30", 218, 90, 311, 62, MC::Msg_AppPref_OptQT(), 11, true),
                          kAppPrefPageRight);
    p.Check("CBUseCGDForPreviewLoad", 194, 158, 335, 20, MC::EnableGCDForPreview(), true);
    auto* minSize = p.Field("EFUseGCDMinSize", 349, 184, 67, 22, QStringLiteral("128"), true, kAppPrefSystemSize);
    // This check box serves as the caption of its row: FitCaption takes any widget, so its longer
    // text pushes the field and the unit.
    auto* minSizeBox = p.Check("CBUseCGDMinSize", 218, 186, 128, 20, MC::OnlyForLarge_c(), true);
    // The unit stays on one line beside its field.
    auto* unit = p.Label("STUseGCDSize", 422, 188, 66, 16, MC::KB_Larger(), kAppPrefSystemSize);
    FitCaption(minSizeBox, {minSize, unit});
    // Widened after FitCaption, since the room left up to the page's limit depends on where the
    // unit ended up.
    TextRoom::WidenRight(unit, kAppPrefPageRight);
    p.Label("StaticText311", 218, 219, 123, 22, MC::MaxThread_c(), kAppPrefSystemSize, true);
    // The page step of 20 is more than the whole span from 1 to 16, so one page step goes straight
    // to an end: 6 + 20 is bounded to 16.
    p.Slider("SlMaxThread", 349, 219, 151, 23, 1, 16, 6, 1, 20);
    p.Label("STMaxThread", 512, 219, 24, 22, QStringLiteral("4"), kAppPrefSystemSize, true);
    TextRoom::WidenToHold(p.Label("StaticText301", 218, 263, 311, 62, MC::Msg_AppPref_OptGCD(), 11, true),
                          kAppPrefPageRight);
    p.Check("CBCheckUpdate", 194, 338, 335, 20, MC::CheckForUpdate(), false);
    p.Field("EFVerCheckInterval", 310, 360, 67, 22, QString(), true, kAppPrefSystemSize);
    p.Button("PushButton4", 434, 360, 95, 20, MC::CheckNow(), kAppPrefSystemSize);
    p.Label("StaticText32", 382, 364, 40, 22, MC::PerDays(), kAppPrefSystemSize, true);
    p.Label("StaticText31", 212, 365, 96, 22, MC::CheckInterval_c(), kAppPrefSystemSize, true);
    p.Label("STLastVerCheck", 212, 390, 317, 22, MC::LastUpdate(), 11, true);
    // Where reports and the version check go (none by default).
    auto* reportServer = p.Field("EFReportServer", 348, 420, 181, 22, QString(), false, kAppPrefSystemSize);
    FitCaption(p.Label("StaticText33", 194, 420, 150, 22, MC::ReportServer_c(), kAppPrefSystemSize), {reportServer});
    // Both server fields start empty. ServerFields_Open fills in the stored address and connects
    // the field only afterwards, so that filling it stores nothing.
    auto* checkServer = p.Field("EFVerCheckServer", 348, 446, 181, 22, QString(), false, kAppPrefSystemSize);
    FitCaption(p.Label("StaticText34", 194, 446, 150, 22, MC::VerCheckServer_c(), kAppPrefSystemSize), {checkServer});
}

// Below the window's bottom edge (476): never on screen.
void WinAppPref::CreateHiddenControls() {
    // The parent is the window itself, so nothing is taken off and the positions are used as
    // written.
    const AppPrefPlacer p{this, 0};
    p.Label("StaticText11", 321, 527, 215, 20, MC::AppPref_NoPreviewResource_c());
    p.Check("CheckBox7", 0, 528, 280, 20, MC::AppPref_AnimateFolderOpening(), false, false);
    p.Label("PageHigh_STThumbSize", 598, 547, 100, 44, QStringLiteral("128*128\n=64KB"), kAppPrefDefaultSize, true);
    p.Check("CheckBox1", 0, 551, 251, 20, MC::AppPref_PreviewPdf(), false);
    p.Popup("PopupMenu1", 341, 554, 250, 20,
            {MC::AppPref_PreviewRead(), MC::AppPref_PreviewReadNoSave(),
             MC::AppPref_PreviewIcon()});
    p.Check("CheckBox3", 0, 573, 291, 20, MC::AppPref_AllowResourceFork(), true, false);
    // Hidden explicitly as well: Qt does not show such a child along with its parent. The controls
    // here without this call are out of sight by their position alone and would appear in a taller
    // window.
    p.Check("PagePict_Edit_SavePhoto", 0, 598, 244, 20, MC::AppPref_WarnPhotoOverwrite(), true)
        ->setVisible(false);
    p.Label("StaticText29", 315, 598, 271, 20, MC::AppPref_NewThumbnailSize());
    p.Check("PagePict_Edit_ModifExif", 0, 622, 225, 20, MC::AppPref_FixExif(), false, false)
        ->setVisible(false);
    // The starting value agrees with the 128*128 that PageHigh_STThumbSize is created with; change
    // them together.
    p.Slider("Slider2", 342, 624, 242, 15, 64, 256, 128, 4, 16);
    p.Check("CheckBox8", 0, 646, 190, 20, MC::AppPref_AllowEditing(), true)->setVisible(false);
    p.Check("PagePict_Edit_MultiTask", 321, 665, 302, 20, MC::AppPref_EditInParallel(), false);
    p.Label("StaticText13", -27, 685, 228, 20, MC::AppPref_MemoryUse_c());
    p.Button("PushButton2", 218, 685, 90, 20, MC::AppPref_ShowDetails());
    p.Check("CheckBox11", 320, 704, 269, 20, MC::AppPref_ConvertOldPickups(), true, false)
        ->setVisible(false);
}

} // namespace kavio
