/*
 * Keeps a vector of rows in step with the folder's item count and paints them through a delegate
 * that calls back into the list. The model reads rows_ directly, so UpdateList resizes rows_ only
 * between the model's begin and end calls. Each paint first reports the visible rows and which of
 * their icons are out of date, then draws the icons already cached; TakeIcon stores a finished
 * icon and repaints its row. The style is read at the first show and sets the row height from
 * which layout, text position and icon edge derive.
 */
#include "widgets/lists/KavioFolderListbox.h"

#include "core/errors/LogMng.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/imaging/PictureFactory.h"
#include "runtime/PlainText.h"
#include "style/KavioStyle.h"
#include "style/KavioStyleGraphics.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QScrollBar>
#include <cmath>

namespace kavio {

// Rows without data of their own: the list box paints them.
class KavioFolderListbox::RowModel : public QAbstractListModel {
public:
    explicit RowModel(KavioFolderListbox* list) : QAbstractListModel(list), list_(list) {}

    // A flat list: rows hang under the invalid root index, and a row itself has no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : list_->RowCount(); }
    QVariant data(const QModelIndex& index, int role) const override {
        // Screen readers get the same text as the display role. It is the text of the last paint,
        // so a row not painted yet gives an empty string.
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return QVariant();
        return list_->CellText(index.row());
    }

    // The begin and end calls are protected in the base class; these wrappers let the list put its
    // change of rows_ between them.
    void Insert(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void EndInsert() { endInsertRows(); }
    void Remove(int first, int last) { beginRemoveRows(QModelIndex(), first, last); }
    void EndRemove() { endRemoveRows(); }

private:
    KavioFolderListbox* list_;
};

class KavioFolderListbox::RowDelegate : public QAbstractItemDelegate {
public:
    explicit RowDelegate(KavioFolderListbox* list) : QAbstractItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The option's selection state is not used; the background painter asks ListIndex instead.
        list_->PaintRow(*painter, option.rect, index.row());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(list_->viewport()->width(), list_->RowHeight());
    }

private:
    KavioFolderListbox* list_;
};

namespace {
const QString kSender = QStringLiteral("KavioFolderListBox");
} // namespace

KavioFolderListbox::KavioFolderListbox(QWidget* parent) : QListView(parent) {
    // The service deals in icon edges while GetIcon takes a row height and subtracts 2. For a row
    // height of 24 the list asks for edge 22, this lambda passes 24, and GetIcon makes a 22 pixel
    // icon.
    previews_ = PreviewService::Shared().NewClient(
        [this](const PreviewDelivery& delivery) { TakeIcon(delivery); },
        [](const KavioFileRef& file, int edge) { return GetIcon(file, edge + 2); });
    model_ = new RowModel(this);
    delegate_ = new RowDelegate(this);
    setModel(model_);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // A transparent background: only the rows are painted.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would stay on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Q_EMIT Change(); });
    // An explicit hide keeps the list hidden when its parent is shown, until someone shows the
    // list itself.
    hide();
}

// The delivery callback captures this, so the client is closed while the list's members still
// exist.
KavioFolderListbox::~KavioFolderListbox() { previews_->Close(); }

Picture KavioFolderListbox::GetIcon(const KavioFileRef& file, int rowHeight) {
    const int s = rowHeight - 2;
    if (!file || s < 1) return nullptr;
    if (BasicFileInfo::FInfo_IsImageFile(file->GetFolderItem())) {
        // An image file that yields no preview falls through to the drawn icon below.
        if (Picture preview = file->Preview(s, s, true)) return preview;
    }
    Picture icon = imaging::NewPicture(s, s, 32, 1, 1);
    QPainter g(&icon->Image());
    file->PlotIcon(g, 0, 0, s, s, 0);
    return icon;
}

KavioStyleGraphics& KavioFolderListbox::StyleGraphics() {
    if (!SG) SG = std::make_unique<KavioStyleGraphics>(QString::fromLatin1(kPackage));
    return *SG;
}

void KavioFolderListbox::showEvent(QShowEvent* event) {
    if (!opened_) {
        // Set before the call, so that a show event raised from an Open handler does not take the
        // look a second time.
        opened_ = true;
        Event_Open();
    }
    QListView::showEvent(event);
}

void KavioFolderListbox::Event_Open() {
    // Without a style the colours stay black, the font keeps the default point size and the rows
    // become 12 high.
    const KavioStyleRef style = StyleGraphics().Style();
    int textSize = 0;
    QString textFont;
    if (style) {
        FillColor_ = style->PropColor(QStringLiteral("fillColor")).ToQColor();
        textSize = int(style->PropInteger(QStringLiteral("textSize")));
        textFont = style->PropString(QStringLiteral("textFont"));
        TextColor_ = style->PropColor(QStringLiteral("textColor")).ToQColor();
    }
    // The fill and the text are painted opaque whatever alpha the style gives; only the area
    // outside the rows shows through.
    FillColor_.setAlpha(255);
    TextColor_.setAlpha(255);
    QFont font(KavioStyleGraphics::FontFamily(textFont));
    if (textSize > 0) {
        font.setPointSize(textSize);
    } else {
        font.setPointSizeF(QFont().pointSizeF());
    }
    font_ = font;
    setFont(font);
    // Text size 12 gives rows of 24 and icons of 22. The lower bound of 1 catches a negative text
    // size such as -20.
    rowHeight_ = std::max(1, textSize + 12);
    // Rows laid out earlier still have the old height, and the delegate's size hint must be asked
    // for again.
    doItemsLayout();
    Q_EMIT Open();
}

// --- folder and target

void KavioFolderListbox::Folder(const KavioFolderRef& folder) {
    if (folder == _Folder) return;
    _Folder = folder;
    _FolderTotalSecond = folder ? folder->GetLastUpdateTime() : 0;
    UpdateList();
}

bool KavioFolderListbox::IsChanged() const {
    if (!_Folder) return false;
    return _Folder->GetLastUpdateTime() != _FolderTotalSecond;
}

void KavioFolderListbox::SetFolder(const KavioFolderRef& folder) {
    Folder(folder);
    // Folder returns early when this folder is already shown; this call then still brings the rows
    // in line.
    UpdateList();
    Q_EMIT FolderChanged();
}

void KavioFolderListbox::UpdateFolder() {
    if (IsChanged()) UpdateList();
}

void KavioFolderListbox::SetFile(const KavioFileRef& file) {
    TargetEF = file;
    Q_EMIT FileChanged();
}

bool KavioFolderListbox::AcceptFile(const KavioFileRef&) {
    SetFile(nullptr);
    return true;
}

// --- rows

void KavioFolderListbox::UpdateList() {
    LogMng::AddToLog(kSender, QStringLiteral("Update List"));
    const int n = _Folder ? _Folder->Count() : 0;
    if (n <= 0) {
        if (!rows_.empty()) {
            model_->Remove(0, int(rows_.size()) - 1);
            rows_.clear();
            previews_->Reset();
            model_->EndRemove();
        }
        return;
    }
    // Rows are matched by position, not by file. Going from 5 rows to 8 items inserts rows 5 to 7,
    // and going from 8 to 5 removes rows 5 to 7. The rows that stay keep their cached icon, even
    // if another file has moved into their place; the file check when painting keeps a wrong icon
    // off the screen.
    const int have = int(rows_.size());
    if (have > n) {
        model_->Remove(n, have - 1);
        rows_.resize(size_t(n));
        previews_->Reset(); // rows added later ask again
        model_->EndRemove();
    } else if (have < n) {
        model_->Insert(have, n - 1);
        rows_.resize(size_t(n));
        model_->EndInsert();
    }
    // IsChanged compares with this stamp, so UpdateFolder does nothing more until the folder's
    // time differs again.
    _FolderTotalSecond = _Folder->GetLastUpdateTime();
}

int KavioFolderListbox::ListIndex() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void KavioFolderListbox::SetListIndex(int row) {
    // Any row outside the list clears the selection, not just -1.
    if (row < 0 || row >= RowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    // Moves the current index along with the selection, so that the arrow keys go on from this
    // row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString KavioFolderListbox::CellText(int row) const {
    return row >= 0 && row < RowCount() ? rows_[size_t(row)].text : QString();
}

Picture KavioFolderListbox::RowIcon(int row) const {
    return row >= 0 && row < RowCount() ? rows_[size_t(row)].icon : nullptr;
}

double KavioFolderListbox::RowTag(int row) const {
    // 0.0 stands for no such row as well as for a row without an icon yet.
    return row >= 0 && row < RowCount() && rows_[size_t(row)].hasTag ? rows_[size_t(row)].tag : 0.0;
}

// --- painting

void KavioFolderListbox::PaintRow(QPainter& g, const QRect& rect, int row) {
    g.save();
    // From here the row's top left is (0, 0), which is the coordinate system both paint events
    // get.
    g.translate(rect.topLeft());
    const QRect cell(0, 0, rect.width(), rect.height());
    g.setClipRect(cell);
    Event_CellBackgroundPaint(g, row, 0, cell);
    // The name's baseline, centred in the row.
    const QFontMetrics metrics(font_);
    // For height 24, ascent 11 and descent 3 the baseline is (24 + 11 - 3) / 2 = 16: the text runs
    // from 5 to 19, with 5 free above and below.
    const int baseline = (cell.height() + metrics.ascent() - metrics.descent()) / 2;
    Event_CellTextPaint(g, row, 0, 2 * rowHeight_ + 1, baseline, cell);
    g.restore();
}

bool KavioFolderListbox::Event_CellBackgroundPaint(QPainter& g, int row, int, const QRect& cell) {
    g.fillRect(cell, FillColor_);
    if (row == ListIndex()) {
        // With row height 24 and a cell 200 wide, the pill runs from x 28 to 196; the icon ends at
        // 23 and the name starts at 49, inside the pill.
        const int left = rowHeight_ + 4;
        const int width = cell.width() - left - 4;
        const int height = cell.height() - 2;
        if (width > 0 && height > 0) {
            g.save();
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(Qt::NoPen);
            g.setBrush(palette().color(QPalette::Active, QPalette::Highlight));
            // Corner arcs as wide and high as the pill: half circles at the ends.
            g.drawRoundedRect(QRectF(left, 1, width, height), height / 2.0, height / 2.0);
            g.restore();
        }
    }
    return true;
}

bool KavioFolderListbox::Event_CellTextPaint(QPainter& g, int row, int, int x, int y, const QRect& cell) {
    if (row < 0 || row >= RowCount()) return false;
    Row& r = rows_[size_t(row)];
    g.setFont(font_);
    // The folder counts its items from 1, the list its rows from 0.
    const KavioFileRef file = _Folder ? _Folder->GetContentsAtNum(row + 1) : nullptr;
    if (!file) {
        // The folder may have fewer items than the list has rows until the next UpdateList;
        // CellText must not go on giving the old name.
        r.text.clear();
        return false;
    }
    // As the folder's listing saw it: a paint asks the disk nothing.
    r.text = file->LastKnownDisplayName();

    // The icon of this very file, also while a newer one is being made.
    if (r.icon && r.iconFile.lock() == file) g.drawImage(QPoint(1, 1), r.icon->Image());

    g.setPen(TextColor_);
    const int width = cell.width() - x - 1;
    if (width > 0) {
        // Only the drawn string is flattened and shortened; r.text keeps the full name for
        // CellText and accessibility.
        const QString shown = QFontMetrics(font_).elidedText(PlainText::OneLine(r.text), Qt::ElideRight, width);
        g.drawText(QPoint(x, y), shown);
    }
    return true;
}

// --- icons off the paint path

void KavioFolderListbox::paintEvent(QPaintEvent* event) {
    ShowVisibleIcons();
    QListView::paintEvent(event);
}

void KavioFolderListbox::ShowVisibleIcons() {
    if (!_Folder || rows_.empty()) {
        // A last row below the first makes the range empty.
        previews_->SetVisibleRange(0, -1);
        return;
    }
    const QModelIndex top = indexAt(QPoint(0, 0));
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    const int first = top.isValid() ? top.row() : 0;
    // No row lies at the bottom edge when the list is shorter than the viewport; the last row then
    // ends the range.
    const int last = bottom.isValid() ? bottom.row() : RowCount() - 1;
    KavioFolder& folder = *_Folder;
    previews_->ShowItems(
        [this, &folder](int row) {
            const KavioFileRef file = folder.GetContentsAtNum(row + 1);
            if (!file) return file;
            // Asked only when the row's icon is not of this file at this time.
            const Row& r = rows_[size_t(row)];
            if (r.icon && r.iconFile.lock() == file && r.hasTag && r.tag == file->GetLastUpdateTime()) return KavioFileRef();
            return file;
        },
        first, std::min(last, RowCount() - 1), rowHeight_ - 2);
}

void KavioFolderListbox::TakeIcon(const PreviewDelivery& delivery) {
    // Rows may have been removed since the icon was asked for. A delivery without a picture leaves
    // the row's present icon in place.
    if (delivery.key < 0 || delivery.key >= RowCount() || !delivery.picture) return;
    Row& r = rows_[size_t(delivery.key)];
    r.icon = delivery.picture;
    // File and stamp are stored with the picture so that the next paint can tell whether it still
    // fits. If the row shows another file by then, the picture is not drawn and a new one is asked
    // for.
    r.iconFile = delivery.file;
    r.tag = delivery.stamp;
    r.hasTag = true;
    viewport()->update(visualRect(model_->index(delivery.key, 0)));
}

} // namespace kavio
