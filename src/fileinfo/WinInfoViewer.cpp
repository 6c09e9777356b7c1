#include "fileinfo/WinInfoViewer.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/geometry/ScreenSource.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/PreviewWorker.h"
#include "fileinfo/FileInfoProps.h"
#include "fileinfo/FileInfoRead.h"
#include "fileinfo/FileInfoViewerMng.h"
#include "fileinfo/FileInfoWrites.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/BasicFileInfoExtension.h"
#include "platform/files/FileAction.h"
#include "platform/files/Refusals.h"
#include "platform/imaging/PictureFactory.h"
#include "runtime/AppQuitting.h"
#include "runtime/FloatingWindow.h"
#include "runtime/PlainText.h"
#include "runtime/menus/Menus.h"
#include "widgets/windows/WindowFront.h"
#include "widgets/windows/WindowPlacing.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringDecoder>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace kavio {

namespace {

const QString kWinInfoSender = QStringLiteral("WinInfoV");
constexpr int kWinInfoNameMax = 255;
const QColor kWinInfoExtensionGrey(128, 128, 128);
const QColor kWinInfoIconFrame(204, 204, 204);

// The icon canvas: paints the picture it is given, scaled into its area.
class WinInfoIconCanvas : public QWidget {
public:
    explicit WinInfoIconCanvas(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }
    void SetPicture(Picture picture) {
        picture_ = std::move(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!picture_) return;
        QPainter g(this);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage& image = picture_->Image();
        if (image.width() == width() && image.height() == height())
            g.drawImage(QPoint(0, 0), image);
        else
            g.drawImage(rect(), image);
    }

private:
    Picture picture_;
};

// The leading number of a geometry field; 0 when there is none.
double WinInfoLeadingNumber(const QString& field) {
    const QString text = field.trimmed();
    int end = 0;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+'))) ++end;
    while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.'))) ++end;
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    return ok ? value : 0;
}

// The close key (the Close command's, Ctrl+W) or Escape: keys that close
// this window, where the menu bar's Close would close the window behind it.
bool WinInfoIsCloseKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Escape && modifiers == Qt::NoModifier) return true;
    if (key.matches(QKeySequence::Close)) return true;
    return Menus::IsShortcutOf(QStringLiteral("FileClose"), key);
}

bool WinInfoIsUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

QTreeWidget* WinInfoNewList(QWidget* page, const QString& name) {
    auto* list = new QTreeWidget(page);
    list->setObjectName(name);
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    list->header()->setStretchLastSection(true);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    list->setUniformRowHeights(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(list);
    return list;
}

} // namespace

WinInfoViewer::WinInfoViewer()
    : QWidget(nullptr, Qt::Tool), writes_(std::make_unique<FileInfoWrites>()),
      worker_(std::make_unique<PreviewWorker>(PreviewWorker::Priority::kUserWaits)) {
    setObjectName(QStringLiteral("WinInfoViewer"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setMinimumSize(200, 250);
    setMaximumSize(400, 800);
    resize(kLayoutWidth, kLayoutHeight);
    setWindowTitle(QString());
    // A palette beside the folder windows: showing it leaves the keyboard
    // where it was, and it stays above them.
    setAttribute(Qt::WA_ShowWithoutActivating);
    FloatingWindow::Keep(this);
    CreateControls();
    LayoutControls();
    // The quit takes the window down with the application without closing
    // or deleting it: its read is ended here, or one the disk still holds
    // would run on, unowned, into the end of the process (where the image
    // readers it uses are already unloaded).
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { StopReading(); });
}

void WinInfoViewer::StopReading() {
    ticket_.reset();
    worker_->Close();
}

WinInfoViewer::~WinInfoViewer() { StopReading(); }

void WinInfoViewer::CreateControls() {
    canIcon_ = new WinInfoIconCanvas(this);
    canIcon_->setObjectName(QStringLiteral("CanIcon"));

    stAlias_ = PlainText::NewLabel(MC::AliasInfo(), this);
    stAlias_->setObjectName(QStringLiteral("STAlias"));
    stAlias_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont aliasFont = stAlias_->font();
    aliasFont.setPixelSize(11);
    aliasFont.setBold(true);
    aliasFont.setItalic(true);
    stAlias_->setFont(aliasFont);
    QPalette aliasPalette = stAlias_->palette();
    aliasPalette.setColor(QPalette::WindowText, QColor(102, 102, 102));
    stAlias_->setPalette(aliasPalette);
    stAlias_->hide();

    efName_ = new QTextEdit(this);
    efName_->setObjectName(QStringLiteral("EFName"));
    efName_->setAcceptRichText(false);
    efName_->setLineWrapMode(QTextEdit::NoWrap);
    efName_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    efName_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    efName_->setTabChangesFocus(true);
    efName_->document()->setDocumentMargin(1);
    efName_->installEventFilter(this);
    connect(efName_, &QTextEdit::textChanged, this, [this] {
        // One line of at most 255 characters: a pasted line break or the
        // characters past the limit are taken out again.
        const QString text = efName_->toPlainText();
        QString clean = text;
        clean.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar(0x2029), QLatin1Char(' '));
        if (clean.size() > kWinInfoNameMax) clean.truncate(kWinInfoNameMax);
        if (clean == text) return;
        const QSignalBlocker block(efName_);
        QTextCursor cursor = efName_->textCursor();
        const int at = std::min(cursor.position(), int(clean.size()));
        efName_->setPlainText(clean);
        cursor = efName_->textCursor();
        cursor.setPosition(at);
        efName_->setTextCursor(cursor);
    });

    cbHideEx_ = new QCheckBox(MC::HideExtension(), this);
    cbHideEx_->setObjectName(QStringLiteral("CBHideEx"));
    QFont small = cbHideEx_->font();
    small.setPixelSize(12);
    cbHideEx_->setFont(small);
    connect(cbHideEx_, &QCheckBox::toggled, this, [this] { CBHideEx_Action(); });

    tabMain_ = new QTabWidget(this);
    tabMain_->setObjectName(QStringLiteral("TabMain"));
    auto* basicPage = new QWidget;
    auto* imagePage = new QWidget;
    tabMain_->addTab(basicPage, MC::BasicInfo());
    tabMain_->addTab(imagePage, MC::ImgInfo());
    lbPropB_ = WinInfoNewList(basicPage, QStringLiteral("LBPropB"));
    lbPropB_->setRootIsDecorated(false);
    lbProp_ = WinInfoNewList(imagePage, QStringLiteral("LBProp"));
    // The image list is hierarchical: groups expand into their entries.
    lbProp_->setRootIsDecorated(true);
    for (QTreeWidget* list : {lbPropB_, lbProp_}) {
        // The columns share the width 40 : 60 whenever the list is resized.
        list->viewport()->installEventFilter(this);
        connect(list, &QTreeWidget::itemExpanded, this, [this, list](QTreeWidgetItem* row) {
            LBProp_ExpandRow(list, row);
        });
        connect(list, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* row) {
            // Collapsing removes the children; expanding lists them anew.
            for (QTreeWidgetItem* child : row->takeChildren()) {
                std::vector<const QTreeWidgetItem*> gone{child};
                while (!gone.empty()) {
                    const QTreeWidgetItem* item = gone.back();
                    gone.pop_back();
                    groups_.erase(item);
                    for (int i = 0; i < item->childCount(); ++i) gone.push_back(item->child(i));
                }
                delete child;
            }
        });
    }
    tabMain_->setCurrentIndex(0);

    stComment_ = PlainText::NewLabel(MC::Comment_c(), this);
    stComment_->setObjectName(QStringLiteral("STCommentLabel"));
    stComment_->setFont(small);
    stComment_->setEnabled(false);

    efComment_ = new QPlainTextEdit(this);
    efComment_->setObjectName(QStringLiteral("EFComment"));
    efComment_->setFont(small);
    efComment_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(efComment_, &QPlainTextEdit::textChanged, this, [this] {
        if (!filling_) commentEdited_ = true;
        EFComment_TextChange();
    });
}

void WinInfoViewer::LayoutControls() {
    const int dw = width() - kLayoutWidth, dh = height() - kLayoutHeight;
    canIcon_->setGeometry(7, 7, kIconSize, kIconSize);
    stAlias_->setGeometry(155 + dw, 7, 152, 15);
    efName_->setGeometry(83, 27, 224 + dw, 21);
    cbHideEx_->setGeometry(81, 52, 127, 20);
    tabMain_->setGeometry(0, 83, kLayoutWidth + dw, 210 + dh);
    stComment_->setGeometry(7, 296 + dh, 152, 15);
    efComment_->setGeometry(7, 315 + dh, 300 + dw, 57);
}

// ---------------------------------------------------------------- placing

void WinInfoViewer::ComeForward() {
    // A window shown without activating asks the window manager not to
    // focus it when it maps: this once it is shown as any window is.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    WindowFront::ShowInFront(this);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
}

void WinInfoViewer::Init(const QString& geometry) {
    if (!geometry.isEmpty()) {
        const QStringList fields = geometry.split(QLatin1Char('/'));
        auto field = [&fields](int n) { return n <= fields.size() ? WinInfoLeadingNumber(fields[n - 1]) : 0.0; };
        const Coordinates::sRect screen = Screens::Main().frame;
        const double left = std::max(20.0, std::min(double(screen.w) - 200, field(1)));
        const double top = std::max(0.0, std::min(double(screen.h) - 200, field(2)));
        const double width = std::max(220.0, std::min(400.0, field(4)));
        move(int(left), int(top));
        resize(int(width), kLayoutHeight);
        // Those bounds still let the window reach past the screen's right or
        // bottom edge, or under a panel: it comes back wholly on the screen,
        // its frame included.
        WindowPlacing::KeepOnScreenOnceFramed(this);
    }
    inited_ = true;
    LogMng::AddToLog(kWinInfoSender, QStringLiteral("初期化が完了しました"));
}

void WinInfoViewer::SavePrefs() {
    FileInfoViewerMng::FInfoViewer_SavePrefs(QStringLiteral("%1/%2/%3/%4").arg(x()).arg(y()).arg(height()).arg(width()));
}

void WinInfoViewer::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (inited_ && !closed_) SavePrefs();
}

void WinInfoViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutControls();
    if (inited_ && !closed_) SavePrefs();
}

// ---------------------------------------------------------------- contents

Picture WinInfoViewer::MakeIcon(const FileInfoRead::Icon& icon) const {
    if (icon.thumbnail) return icon.thumbnail;
    Picture picture = imaging::NewPicture(kIconSize, kIconSize, 32, 1, 1);
    QImage& image = picture->Image();
    const int side = int(std::min(image.width(), image.height()) * 0.75);
    const int x = int((image.width() - side) * 0.5), y = int((image.height() - side) * 0.5);
    QPainter g(&image);
    g.drawImage(QPoint(x, y), CocoaLibMod::NSWorkSpace::sharedWorkspace().iconImageFromFacts(icon.desktop, side));
    g.setPen(QPen(kWinInfoIconFrame, 1));
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, image.width() - 1, image.height() - 1);
    return picture;
}

void WinInfoViewer::SetInfo(const KavioFileRef& file) {
    ChangeComment();
    if (!inited_ || !file) return;
    // The same item: what is shown stays (a read of it under way goes on).
    const FolderItem item = file->LastKnownItem();
    if (item == targetF_) return;
    targetF_ = item;
    icon_.reset();
    iconPending_ = true;
    ShowLoading();
    Read(file, item, true);
}

void WinInfoViewer::UpdateInfo() {
    if (!inited_) return;
    if (targetF_.IsNull()) {
        DelInfo();
        return;
    }
    Read(nullptr, targetF_, false);
}

bool WinInfoViewer::IsReading() const { return worker_->Busy(); }

bool WinInfoViewer::IsWriting() const { return answersToCome_ > 0 || writes_->Busy(); }

struct WinInfoViewer::ReadTicket {
    WinInfoViewer* window;
};

void WinInfoViewer::Read(const KavioFileRef& file, const FolderItem& item, bool retarget) {
    ticket_ = std::make_shared<ReadTicket>(ReadTicket{this});
    // The worker never touches the window: only the fills, on the main
    // thread while this read is the window's latest, do. A new item's icon
    // may take a decode: it comes after the fields.
    const std::weak_ptr<ReadTicket> ticket = ticket_;
    // A refresh that comes before the new item's icon did reads the icon in
    // its place: the refresh stops that read.
    const bool withIcon = iconPending_;
    worker_->Request([ticket, file, item, retarget, withIcon](PreviewStop& stop) -> PreviewWorker::Show {
        auto facts = std::make_shared<FileInfoRead::Facts>(FileInfoRead::Read(file, item, stop.Flag()));
        if (stop.Requested()) return nullptr;
        auto fill = [ticket, facts, retarget] {
            if (const std::shared_ptr<ReadTicket> held = ticket.lock()) held->window->Fill(*facts, retarget);
        };
        if (!withIcon || !facts->exists || facts->failed) return fill;
        MainThreadCallbackExecutor::Post(fill);
        auto icon = std::make_shared<FileInfoRead::Icon>(FileInfoRead::ReadIcon(facts->item, stop.Flag()));
        if (stop.Requested()) return nullptr;
        return [ticket, icon] {
            if (const std::shared_ptr<ReadTicket> held = ticket.lock()) held->window->ShowIcon(*icon);
        };
    });
}

void WinInfoViewer::ShowIcon(const FileInfoRead::Icon& icon) {
    iconPending_ = false;
    icon_ = MakeIcon(icon);
    static_cast<WinInfoIconCanvas*>(canIcon_)->SetPicture(icon_);
}

void WinInfoViewer::ShowLoading() {
    loading_ = true;
    filling_ = true;
    struct FillingEnd {
        bool& flag;
        ~FillingEnd() { flag = false; }
    } fillingEnd{filling_};
    // What is known without asking the disk: the name.
    setWindowTitle(PlainText::WindowTitle(MC::FillMsg(MC::InfoOf(), targetF_.DisplayName())));
    lastRenameText_.clear();
    renamedByReturn_ = false;
    nameSelStart_ = -1;
    nameSelLength_ = 0;
    {
        const QSignalBlocker block(efName_);
        efName_->setPlainText(targetF_.Name());
    }
    efName_->setEnabled(false);
    cbHideEx_->setEnabled(false);
    stAlias_->hide();
    static_cast<WinInfoIconCanvas*>(canIcon_)->SetPicture(imaging::NewPicture(32, 32, 32, 1, 1));
    efComment_->setReadOnly(true);
    if (!efComment_->toPlainText().isEmpty()) efComment_->clear();
    commentEdited_ = false;
    metadata_.reset();
    imageProperties_.reset();
    for (QTreeWidget* list : {lbPropB_, lbProp_}) {
        groups_.clear();
        list->clear();
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, MC::Loading_r());
        row->setDisabled(true);
    }
}

void WinInfoViewer::Fill(const FileInfoRead::Facts& facts, bool retarget) {
    // A refresh read before the rename waiting for its answer may find the
    // old name gone: the rename's answer tells where the item is.
    if (renaming_ && !retarget) {
        refreshDropped_ = true;
        return;
    }
    const bool wasLoading = std::exchange(loading_, false);
    if (facts.failed) ErrMng::LogError(kWinInfoSender, QStringLiteral("WinInfoViewer:Update"));
    if (!facts.failed && !facts.exists) {
        if (!retarget) {
            DelInfo();
            return;
        }
        // Gone before it was shown: hidden, still open; a later target of
        // the same path is read anew.
        targetF_ = FolderItem();
        hide();
        return;
    }
    using Step = FileInfoRead::Step;
    try {
        filling_ = true;
        struct FillingEnd {
            bool& flag;
            ~FillingEnd() { flag = false; }
        } fillingEnd{filling_};

        if (facts.reached >= Step::kItem) {
            targetF_ = facts.item;
            extensionVisible_ = facts.extensionVisible;
            setWindowTitle(PlainText::WindowTitle(MC::FillMsg(MC::InfoOf(), targetF_.DisplayName())));
            FillName();
            // What the system lets the user change of the item: its name as
            // its folder allows (and the sticky rule), its comment and hidden
            // extension (user attributes) as its own write permission does.
            const PermissionBits::Credentials& who = PermissionBits::Current();
            if (ItemPermissions::Rename(facts.permissions.folder, facts.permissions.item, who) !=
                ItemPermissions::Refusal::None)
                efName_->setEnabled(false);
            const bool attributes =
                ItemPermissions::SetAttributes(facts.permissions.item, who) == ItemPermissions::Refusal::None;
            cbHideEx_->setEnabled(attributes);
            efComment_->setReadOnly(!attributes);
            // The box follows the item; its handler finds the two agreeing.
            const bool hidden = !extensionVisible_;
            if (cbHideEx_->isChecked() != hidden) cbHideEx_->setChecked(hidden);
            stAlias_->setVisible(facts.alias);
            // A new item's icon comes after its fields (ShowIcon).
            if (!icon_) icon_ = imaging::NewPicture(32, 32, 32, 1, 1);
            static_cast<WinInfoIconCanvas*>(canIcon_)->SetPicture(icon_);
        }
        // What the user typed stays: its write may still be waiting, and a
        // refresh may have read the comment before it.
        if (facts.reached >= Step::kComment && !(commentEdited_ && !retarget)) {
            if (efComment_->toPlainText() != facts.comment) efComment_->setPlainText(facts.comment);
            commentEdited_ = false;
        }
        // Lists the read did not reach keep their rows, or lose the
        // loading row of a new item.
        if (facts.reached >= Step::kMetadata) {
            metadata_ = facts.metadata;
            ListProp(nullptr, lbPropB_);
        } else if (wasLoading) {
            lbPropB_->clear();
        }
        if (facts.reached >= Step::kImageProperties) {
            imageProperties_ = facts.imageProperties;
            ListProp(nullptr, lbProp_);
        } else if (wasLoading) {
            lbProp_->clear();
        }
    } catch (...) {
        ErrMng::LogError(kWinInfoSender, QStringLiteral("WinInfoViewer:Update"));
    }
}

void WinInfoViewer::FillName() {
    lastRenameText_.clear();
    renamedByReturn_ = false;
    const QString name = targetF_.Name();
    const QString shown = targetF_.DisplayName();
    const QString ext = BasicFileInfo::FInfo_GetNameExtension(name);
    const QString body = BasicFileInfo::FInfo_GetNameBody(name);
    const bool other = name.compare(shown, Qt::CaseInsensitive) != 0 && body.compare(shown, Qt::CaseInsensitive) != 0;
    // A name that is not UTF-8 shows decoded but cannot be typed back.
    const bool editable = !other && WinInfoIsUtf8(targetF_.NameBytes());
    {
        const QSignalBlocker block(efName_);
        // The new text takes the cursor's format: the grey of an extension
        // the cursor stood after would colour the whole name.
        efName_->setCurrentCharFormat(QTextCharFormat());
        efName_->setPlainText(other ? shown : name);
    }
    efName_->setEnabled(editable);
    nameSelStart_ = -1;
    nameSelLength_ = 0;
    if (!other && !ext.isEmpty() && !extensionVisible_) {
        nameSelStart_ = int(body.size());
        nameSelLength_ = int(ext.size()) + 1;
        QTextCursor cursor(efName_->document());
        cursor.setPosition(nameSelStart_);
        cursor.setPosition(nameSelStart_ + nameSelLength_, QTextCursor::KeepAnchor);
        QTextCharFormat grey;
        grey.setForeground(kWinInfoExtensionGrey);
        const QSignalBlocker block(efName_);
        cursor.mergeCharFormat(grey);
    }
    ShowNameSelection(efName_->hasFocus());
}

// The kept range is selected while the field has the focus; without it the
// selection is hidden (the grey of the extension shows).
void WinInfoViewer::ShowNameSelection(bool shown) {
    QTextCursor cursor = efName_->textCursor();
    if (shown && nameSelStart_ >= 0) {
        cursor.setPosition(nameSelStart_);
        cursor.setPosition(nameSelStart_ + nameSelLength_, QTextCursor::KeepAnchor);
    } else {
        cursor.clearSelection();
    }
    efName_->setTextCursor(cursor);
}

void WinInfoViewer::DelInfo() { close(); }

void WinInfoViewer::ChangeComment() {
    // Only what the user typed is written: after a failed refresh the field
    // may still hold another item's comment.
    if (!commentEdited_ || targetF_.IsNull()) return;
    writes_->Comment(targetF_, efComment_->toPlainText());
}

// ---------------------------------------------------------------- property lists

DictionaryRef WinInfoViewer::GetPropsForListBox(QTreeWidget* list) {
    if (list == lbProp_) return imageProperties_;
    if (list == lbPropB_) return metadata_;
    return nullptr;
}

void WinInfoViewer::ListProp(const DictionaryRef& dictionary, QTreeWidget* list, QTreeWidgetItem* parent) {
    if (!list) return;
    DictionaryRef data = dictionary;
    if (!data) {
        data = GetPropsForListBox(list);
        for (auto it = groups_.begin(); it != groups_.end();)
            it = it->first->treeWidget() == list ? groups_.erase(it) : std::next(it);
        list->clear();
        if (!data) return;
    }
    auto add = [list, parent](const QString& name, const QString& value) {
        auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(list);
        row->setText(0, name);
        row->setText(1, value);
        row->setToolTip(1, PlainText::ToolTip(value));
        return row;
    };
    const std::vector<Variant> keys = data->Keys();
    for (const Variant& key : keys) {
        const Variant value = data->Value(key);
        if (!value.DictionaryValue()) add(key.StringValue(), FileInfoProps::ValueText(value));
    }
    for (const Variant& key : keys) {
        const DictionaryRef nested = data->Value(key).DictionaryValue();
        if (!nested) continue;
        QTreeWidgetItem* row = add(FileInfoProps::GroupTitle(key.StringValue()), QString());
        QFont bold = row->font(0);
        bold.setBold(true);
        row->setFont(0, bold);
        row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        groups_[row] = nested;
    }
}

void WinInfoViewer::LBProp_ExpandRow(QTreeWidget* list, QTreeWidgetItem* row) {
    const auto found = groups_.find(row);
    if (found == groups_.end() || !found->second) return;
    if (row->childCount() > 0) return; // already listed
    ListProp(found->second, list, row);
}

// ---------------------------------------------------------------- edits

void WinInfoViewer::CBHideEx_Action() {
    if (targetF_.IsNull() || loading_ || filling_) return;
    const bool checked = cbHideEx_->isChecked();
    if (extensionVisible_ != checked) return; // they agree
    // Taken as written: a toggle back while it waits is written after it.
    // The refresh once it is written shows what the item holds (also when
    // the write failed).
    extensionVisible_ = !checked;
    ++answersToCome_;
    writes_->ExtensionVisible(targetF_, !checked, [this](bool) {
        --answersToCome_;
        if (!closed_) UpdateInfo();
    });
}

void WinInfoViewer::EFComment_TextChange() {
    if (targetF_.IsNull() || !commentEdited_) return;
    // A write that fails leaves the comment as it was; the next change
    // tries again.
    writes_->Comment(targetF_, efComment_->toPlainText());
}

void WinInfoViewer::Rename(const QString& name) {
    // The field keeps the name typed, read-only until the rename answers.
    const FolderItem item = targetF_;
    renaming_ = true;
    efName_->setReadOnly(true);
    ++answersToCome_;
    writes_->Rename(item, name, [this, item](int code, const FolderItem& renamed) {
        --answersToCome_;
        renaming_ = false;
        efName_->setReadOnly(false);
        if (code == FileAction::Done && !renamed.IsNull() && targetF_ == item) targetF_ = renamed;
        // A refresh dropped meanwhile, or one under way that may find the
        // old name gone, reads the item where it is now.
        if (!closed_ && (std::exchange(refreshDropped_, false) || IsReading())) UpdateInfo();
    });
}

void WinInfoViewer::EFName_KeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    if (targetF_.IsNull() || !efName_->isEnabled() || renaming_) return;
    const QString text = efName_->toPlainText();
    Rename(text);
    lastRenameText_ = text;
    renamedByReturn_ = true;
}

void WinInfoViewer::EFName_LostFocus() {
    if (!efName_->isEnabled() || targetF_.IsNull() || renaming_) return;
    const QString text = efName_->toPlainText();
    // The name Return just asked for may have become a free variant of it:
    // leaving the field does not rename once more.
    if (renamedByReturn_ && text == lastRenameText_) return;
    if (targetF_.Name().compare(text, Qt::CaseInsensitive) == 0) return;
    Rename(text);
}

bool WinInfoViewer::event(QEvent* event) {
    // The override reaches the window when the control with the focus does
    // not want the key for itself; taking it keeps the menu bar's shortcut
    // (which would close the window behind) from the key, and closes this
    // window then, before a control that takes any key (a list's search)
    // gets the key press.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        if (WinInfoIsCloseKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            if (!closed_) close();
            return true;
        }
    }
    return QWidget::event(event);
}

bool WinInfoViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        for (QTreeWidget* list : {lbPropB_, lbProp_})
            if (watched == list->viewport()) list->setColumnWidth(0, list->viewport()->width() * 2 / 5);
    }
    if (watched == efName_) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                EFName_KeyDown(key);
                return true; // one line: no line break goes in
            }
            break;
        }
        case QEvent::FocusIn: ShowNameSelection(true); break;
        case QEvent::FocusOut: {
            const QTextCursor cursor = efName_->textCursor();
            if (cursor.hasSelection()) {
                nameSelStart_ = cursor.selectionStart();
                nameSelLength_ = cursor.selectionEnd() - cursor.selectionStart();
            }
            EFName_LostFocus();
            if (!closed_) ShowNameSelection(false);
            break;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- closing

bool WinInfoViewer::Event_CancelClose(bool appQuitting) {
    if (appQuitting || isClosing_) return false;
    isClosing_ = true;
    // The owner forgets the window and stores "False"; this close request
    // then goes on as the one real close.
    FileInfoViewerMng::FInfoViewer_SetVisible(false);
    return false;
}

void WinInfoViewer::Event_Close() {
    ChangeComment();
    SavePrefs();
}

void WinInfoViewer::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    if (Event_CancelClose(AppQuitting::IsQuitting())) {
        event->ignore();
        return;
    }
    if (!closeHandled_) {
        closeHandled_ = true;
        Event_Close();
    }
    // A read that answers later is dropped.
    StopReading();
    closed_ = true;
    event->accept();
    deleteLater();
}

} // namespace kavio
