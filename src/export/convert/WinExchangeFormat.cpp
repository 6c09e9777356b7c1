/*
 * Shows a conversion job's settings in a fixed-size modal dialog and writes each choice straight
 * into that job. SetParent binds the job and fills the controls from it, so it comes before
 * ShowModalFor, which runs the dialog until it is closed. Format, extension and folder changes
 * reach the job as they are made, and Cancel does not undo them. Execute depends on a writable
 * destination, which is asked again at the click.
 */
#include "export/convert/WinExchangeFormat.h"

#include "core/errors/ModMessage.h"
#include "export/convert/ImgFormatExchanger.h"
#include "export/types/FileTypeMng.h"
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"
#include "model/KavioFolder.h"
#include "model/KavioFolderMng.h"
#include "platform/files/BasicFileInfo.h"
#include "runtime/PlainText.h"
#include "runtime/SelectFolderDialog.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

namespace kavio {

namespace {

// One entry of the format popup: the text shown, and the type code kept as the item's data for
// SetFormat and findData.
struct FormatRow {
    const char* text;
    const char* tag;
};
constexpr FormatRow kFormatRows[] = {{"JPEG", "JPEG"}, {"TIFF", "TIFF"}, {"PNG", "PNGf"}, {"BMP", "BMPf"}};

constexpr int kCellWidth = 150;
constexpr int kCellHeight = 42;
constexpr int kCellPictureSize = 36;
constexpr double kCellScale = 2.0;

QLabel* Caption(QWidget* parent, const QString& text, Qt::Alignment align) {
    auto* label = PlainText::NewLabel(text, parent);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

} // namespace

WinExchangeFormat::WinExchangeFormat(QWidget* parent) : QDialog(parent) {
    setWindowTitle(MC::Export());
    // A title bar with a minimise button only: no close, no zoom.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    CreateControls();
    PlaceControls(true);
}

WinExchangeFormat::~WinExchangeFormat() = default;

void WinExchangeFormat::CreateControls() {
    lbFiles_ = new QTreeWidget(this);
    lbFiles_->setColumnCount(2);
    lbFiles_->setHeaderLabels({MC::FileName(), MC::CurrentType()});
    lbFiles_->setRootIsDecorated(false);
    lbFiles_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbFiles_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lbFiles_->header()->setStretchLastSection(true);
    // 60% of the list's 346 pixels, 207 in whole numbers; the last column stretches over the rest.
    lbFiles_->setColumnWidth(0, 346 * 60 / 100);
    separator1_ = new QFrame(this);
    separator1_->setFrameShape(QFrame::HLine);
    separator1_->setFrameShadow(QFrame::Sunken);
    pushButton3_ = new QPushButton(MC::Execute(), this);
    pushButton3_->setDefault(true);
    pushButton4_ = new QPushButton(MC::Cancel(), this);
    // An autoDefault button becomes the default one when it gets the focus; with that off, Enter
    // keeps meaning Execute.
    pushButton4_->setAutoDefault(false);
    staticText1_ = Caption(this, MC::NewType_c(), Qt::AlignRight);
    popFormat_ = new QComboBox(this);
    staticText2_ = Caption(this, MC::Extension_c(), Qt::AlignRight);
    pushButton5_ = new QPushButton(MC::Setting_r(), this);
    pushButton5_->setAutoDefault(false);
    stFileCount_ = Caption(this, MC::TargetItem_c(), Qt::AlignLeft);
    // A plain label has no signal for a press, so eventFilter turns one on it into folding or
    // unfolding the list.
    stFileCount_->installEventFilter(this);
    dtList_ = new QToolButton(this);
    dtList_->setCheckable(true);
    dtList_->setChecked(true);
    dtList_->setArrowType(Qt::DownArrow);
    dtList_->setAutoRaise(true);
    dtList_->setFocusPolicy(Qt::NoFocus);
    staticText3_ = Caption(this, MC::SaveDir_c(), Qt::AlignRight);
    canLocation_ = PlainText::NewLabel(QString(), this);
    canLocation_->setFocusPolicy(Qt::NoFocus);
    pushButton6_ = new QPushButton(MC::Change_r(), this);
    pushButton6_->setAutoDefault(false);
    efEx_ = new QLineEdit(this);
    PopFormat_Open();

    connect(pushButton3_, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(pushButton4_, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    connect(popFormat_, &QComboBox::currentIndexChanged, this, [this] { PopFormat_Change(); });
    connect(pushButton5_, &QPushButton::clicked, this, [this] { PushButton5_Action(); });
    connect(dtList_, &QToolButton::toggled, this, [this] { DTList_Action(); });
    connect(pushButton6_, &QPushButton::clicked, this, [this] { PushButton6_Action(); });
    connect(efEx_, &QLineEdit::textChanged, this, [this] { EFEx_TextChange(); });
}

// Positions are absolute ones of the open layout plus dy, so repeated calls do not add up. The
// caption and the fold button above the list take no dy and stay put.
void WinExchangeFormat::PlaceControls(bool listOpen) {
    // Controls below the list keep their distance to the bottom edge.
    const int dy = listOpen ? 0 : -kListHeight;
    lbFiles_->setGeometry(20, 38, 346, kListHeight);
    lbFiles_->setVisible(listOpen);
    separator1_->setGeometry(-1, 342 + dy, kWidth, 4);
    pushButton3_->setGeometry(286, 358 + dy, 80, 20);
    pushButton4_->setGeometry(194, 358 + dy, 80, 20);
    staticText1_->setGeometry(20, 220 + dy, 75, 20);
    popFormat_->setGeometry(101, 217 + dy, 150, 20);
    staticText2_->setGeometry(20, 252 + dy, 75, 20);
    pushButton5_->setGeometry(286, 217 + dy, 80, 20);
    stFileCount_->setGeometry(40, 14, 221, 20);
    dtList_->setGeometry(20, 17, 12, 12);
    staticText3_->setGeometry(20, 283 + dy, 75, 20);
    canLocation_->setGeometry(101, 283 + dy, kCellWidth, kCellHeight);
    pushButton6_->setGeometry(286, 303 + dy, 80, 20);
    efEx_->setGeometry(101, 249 + dy, 62, 22);
    dtList_->setArrowType(listOpen ? Qt::DownArrow : Qt::RightArrow);
    setFixedSize(kWidth, kOpenHeight + dy);
}

void WinExchangeFormat::PopFormat_Open() {
    // Clearing, adding the first item and setting the index can emit currentIndexChanged; blocked,
    // a refill does not reset the job's format.
    const QSignalBlocker block(popFormat_);
    popFormat_->clear();
    for (const FormatRow& row : kFormatRows)
        popFormat_->addItem(QString::fromLatin1(row.text), QString::fromLatin1(row.tag));
    popFormat_->setCurrentIndex(0);
}

void WinExchangeFormat::SetParent(ImgFormatExchanger* exchanger) {
    // Set before the controls are filled, since their handlers write to the job through it. Null
    // only detaches: the controls keep what they show.
    exchanger_ = exchanger;
    if (!exchanger_) return;
    lbFiles_->clear();
    const int n = exchanger_->Count();
    stFileCount_->setText(MC::LabelAndValue(MC::TargetItem_c(), MC::FillCount(MC::NItems(), MC::NItems_One(), n)));
    for (int i = 0; i < n; ++i) {
        const FolderItem file = exchanger_->GetFileAtIndex(i);
        auto* row = new QTreeWidgetItem(
            lbFiles_, QStringList{PlainText::OneLine(KavioFile::New(file)->DisplayName()), FileTypeMng::GetImgFileMacType(file.NativePath())});
        Q_UNUSED(row);
    }
    // A new job's "JPEG" is row 0, already current after PopFormat_Open, so no signal would come
    // and the handler is called directly; "PNGf" is row 2 and goes through the signal. Either way
    // SetFormat runs again and replaces the job's writer and extension. A code outside the table
    // gives -1 and leaves the popup alone.
    const int match = popFormat_->findData(exchanger_->GetFormat());
    if (match >= 0) {
        if (popFormat_->currentIndex() == match) PopFormat_Change(); // handled as a choice all the same
        else popFormat_->setCurrentIndex(match);
    }
    efEx_->setText(exchanger_->GetExtension());
    const FolderItem location = exchanger_->GetLocation();
    if (!BasicFileInfo::CheckBasicalFileErr(location)) ShowLocation(location);
    userRes_ = false;
    UpdateExecute();
}

bool WinExchangeFormat::ShowModalFor(QWidget* parent) {
    QWidget* previous = parentWidget();
    // Passing the flags keeps this a window: setParent with the parent alone would clear them and
    // embed the dialog in the parent.
    if (parent != previous) setParent(parent, windowFlags());
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    UpdateExecute(); // the destination may have gone since the window was last shown
    exec();
    return userRes_;
}

bool WinExchangeFormat::HasDestination() const {
    return exchanger_ && ImgFormatExchanger::IsWritableFolder(exchanger_->GetLocation());
}

void WinExchangeFormat::UpdateExecute() { pushButton3_->setEnabled(HasDestination()); }

void WinExchangeFormat::TellCannotUseDir(const FolderItem& folder) {
    ModMessage::Msg_ShowMessage(MC::Msg_ExchangeFormat_CannotUseDir(),
                                MC::FillMsg(MC::Msg_FileAction_CannotWriteDir(), {folder.DisplayName()}), MC::OK(),
                                QString(), 2);
}

void WinExchangeFormat::ShowLocation(const FolderItem& folder) {
    // Drawn as a cell from what is known of it: its disk is asked on a worker.
    const KavioFolder::OpenedLater later;
    // The local above lives to the end of the function, so it spans both making the object and
    // drawing it. A step that gives nothing returns early and leaves the former picture in place.
    const KavioFolderRef object = KavioFolderMng::NewKavioFolder(folder, nullptr);
    if (!object) return;
    object->SetSelect(true);
    const KavioFileViewPtr view = KavioFileView::Of(*object);
    if (!view) return;
    view->SetImgSize(kCellPictureSize);
    const Picture cell = view->GetImgView(object, kCellWidth, kCellHeight, kCellScale);
    if (!cell) return;
    locationPicture_ = cell;
    QPixmap pixmap = QPixmap::fromImage(cell->Image());
    // At a ratio of 2, an image of 300 x 84 pixels takes 150 x 42 on the label, the size
    // PlaceControls gives it.
    pixmap.setDevicePixelRatio(kCellScale);
    canLocation_->setPixmap(pixmap);
}

// ---- handlers

void WinExchangeFormat::PopFormat_Change() {
    if (!exchanger_) return;
    // SetFormat puts the table's extension in the job, so one typed by the user is replaced. When
    // the text differs, setText sends it back to the job through EFEx_TextChange, which changes
    // nothing more.
    exchanger_->SetFormat(popFormat_->currentData().toString());
    efEx_->setText(exchanger_->GetExtension());
}

void WinExchangeFormat::EFEx_TextChange() {
    if (exchanger_) exchanger_->SetExtension(efEx_->text());
}

void WinExchangeFormat::PushButton5_Action() {
    if (exchanger_) exchanger_->OpenOptions();
}

void WinExchangeFormat::PushButton6_Action() {
    SelectFolderDialog chooser;
    const FolderItem chosen = chooser.ShowModal();
    if (chosen.IsNull()) return;
    if (ImgFormatExchanger::IsWritableFolder(chosen)) {
        if (!exchanger_) return;
        exchanger_->SetLocation(chosen);
        // Reads the job back instead of using the chosen folder: SetLocation asks the disk again
        // and may have kept the old folder or cleared it.
        ShowLocation(exchanger_->GetLocation());
        UpdateExecute();
        return;
    }
    TellCannotUseDir(chosen);
}

void WinExchangeFormat::DTList_Action() { PlaceControls(dtList_->isChecked()); }

bool WinExchangeFormat::STFileCount_MouseDown() {
    dtList_->toggle();
    return false;
}

bool WinExchangeFormat::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stFileCount_ && event->type() == QEvent::MouseButtonPress) {
        STFileCount_MouseDown();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void WinExchangeFormat::PushButton3_Action() {
    // The button's state dates from the last UpdateExecute, so the disk is asked again. On failure
    // the window stays open; with no location at all there is no folder to name, hence no message.
    if (!HasDestination()) {
        // Gone or locked while the window was open: nothing would be written.
        if (exchanger_ && !exchanger_->GetLocation().IsNull()) TellCannotUseDir(exchanger_->GetLocation());
        UpdateExecute();
        return;
    }
    // ShowModalFor returns this flag and ignores exec()'s result, so done(Accepted) alone would
    // not report the choice.
    userRes_ = true;
    hide();
    done(QDialog::Accepted);
}

void WinExchangeFormat::PushButton4_Action() {
    hide();
    done(QDialog::Rejected);
}

// Escape and QDialog's close handling come here too. PushButton4_Action ends in done(), which does
// not call reject(), so there is no loop.
void WinExchangeFormat::reject() { PushButton4_Action(); }

void WinExchangeFormat::closeEvent(QCloseEvent* event) {
    // Cleared before the base handler, which calls reject() on a visible dialog; handlers that run
    // later test the pointer and leave the job alone.
    exchanger_ = nullptr;
    QDialog::closeEvent(event);
}

} // namespace kavio
