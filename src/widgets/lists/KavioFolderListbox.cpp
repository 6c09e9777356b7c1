#include "widgets/lists/KavioFolderListbox.h"

#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/imaging/PictureFactory.h"
#include "style/KavioStyle.h"
#include "style/KavioStyleGraphics.h"
#include "tasks/Task.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QScrollBar>
#include <cmath>
#include <mutex>

namespace kavio {

// Shared with the icon loads. The owner field is for the main thread only.
struct KavioFolderListbox::Loads {
    struct Done {
        int row = 0;
        uint64_t request = 0;
        Picture icon;
    };

    std::mutex mutex; // guards done
    std::vector<Done> done;
    std::atomic<bool> alive{true};
    std::atomic<uint64_t> nextRequest{0};

    KavioFolderListbox* owner = nullptr; // main thread only
};

// Rows without data of their own: the list box paints them.
class KavioFolderListbox::RowModel : public QAbstractListModel {
public:
    explicit RowModel(KavioFolderListbox* list) : QAbstractListModel(list), list_(list) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : list_->RowCount(); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return QVariant();
        return list_->CellText(index.row());
    }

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

KavioFolderListbox::KavioFolderListbox(QWidget* parent) : QListView(parent), loads_(std::make_shared<Loads>()) {
    loads_->owner = this;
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
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Q_EMIT Change(); });
    hide();
}

KavioFolderListbox::~KavioFolderListbox() {
    loads_->owner = nullptr;
    loads_->alive.store(false);
}

std::shared_ptr<TaskMng> KavioFolderListbox::IconLoader() {
    static std::mutex mutex;
    static std::shared_ptr<TaskMng> manager;
    std::lock_guard lock(mutex);
    if (!manager) manager = TaskMng::Create(2, 1);
    return manager;
}

Picture KavioFolderListbox::GetIcon(const KavioFileRef& file, int rowHeight) {
    const int s = rowHeight - 2;
    if (!file || s < 1) return nullptr;
    if (BasicFileInfo::FInfo_IsImageFile(file->GetFolderItem())) {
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
        opened_ = true;
        Event_Open();
    }
    QListView::showEvent(event);
}

void KavioFolderListbox::Event_Open() {
    const KavioStyleRef style = StyleGraphics().Style();
    int textSize = 0;
    QString textFont;
    if (style) {
        FillColor_ = style->PropColor(QStringLiteral("fillColor")).ToQColor();
        textSize = int(style->PropInteger(QStringLiteral("textSize")));
        textFont = style->PropString(QStringLiteral("textFont"));
        TextColor_ = style->PropColor(QStringLiteral("textColor")).ToQColor();
    }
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
    rowHeight_ = std::max(1, textSize + 12);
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
            model_->EndRemove();
        }
        return;
    }
    const int have = int(rows_.size());
    if (have > n) {
        model_->Remove(n, have - 1);
        rows_.resize(size_t(n));
        model_->EndRemove();
    } else if (have < n) {
        model_->Insert(have, n - 1);
        rows_.resize(size_t(n));
        model_->EndInsert();
    }
    _FolderTotalSecond = _Folder->GetLastUpdateTime();
}

int KavioFolderListbox::ListIndex() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void KavioFolderListbox::SetListIndex(int row) {
    if (row < 0 || row >= RowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString KavioFolderListbox::CellText(int row) const {
    return row >= 0 && row < RowCount() ? rows_[size_t(row)].text : QString();
}

Picture KavioFolderListbox::RowIcon(int row) const {
    return row >= 0 && row < RowCount() ? rows_[size_t(row)].icon : nullptr;
}

double KavioFolderListbox::RowTag(int row) const {
    return row >= 0 && row < RowCount() && rows_[size_t(row)].hasTag ? rows_[size_t(row)].tag : 0.0;
}

// --- painting

void KavioFolderListbox::PaintRow(QPainter& g, const QRect& rect, int row) {
    g.save();
    g.translate(rect.topLeft());
    const QRect cell(0, 0, rect.width(), rect.height());
    g.setClipRect(cell);
    Event_CellBackgroundPaint(g, row, 0, cell);
    // The name's baseline, centred in the row.
    const QFontMetrics metrics(font_);
    const int baseline = (cell.height() + metrics.ascent() - metrics.descent()) / 2;
    Event_CellTextPaint(g, row, 0, 2 * rowHeight_ + 1, baseline, cell);
    g.restore();
}

bool KavioFolderListbox::Event_CellBackgroundPaint(QPainter& g, int row, int, const QRect& cell) {
    g.fillRect(cell, FillColor_);
    if (row == ListIndex()) {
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
    const KavioFileRef file = _Folder ? _Folder->GetContentsAtNum(row + 1) : nullptr;
    if (!file) {
        r.text.clear();
        return false;
    }
    r.text = file->DisplayName();

    const double time = file->GetLastUpdateTime();
    const bool sameFile = r.icon && r.iconFile.lock() == file;
    if (!sameFile || !r.hasTag || r.tag != time) RequestIcon(row, file, time);
    // The icon of this very file, also while a newer one is being made.
    if (sameFile) g.drawImage(QPoint(1, 1), r.icon->Image());

    g.setPen(TextColor_);
    const int width = cell.width() - x - 1;
    if (width > 0) {
        const QString shown = QFontMetrics(font_).elidedText(r.text, Qt::ElideRight, width);
        g.drawText(QPoint(x, y), shown);
    }
    return true;
}

// --- icons off the paint path

void KavioFolderListbox::RequestIcon(int row, const KavioFileRef& file, double time) {
    Row& r = rows_[size_t(row)];
    if (r.pending && r.pendingTag == time && r.pendingFile.lock() == file) return;
    const uint64_t request = ++loads_->nextRequest;
    r.pending = true;
    r.pendingFile = file;
    r.pendingTag = time;
    r.pendingRequest = request;

    const std::shared_ptr<Loads> loads = loads_;
    const int height = rowHeight_;
    IconLoader()->AddTask(std::make_shared<TCall>(
        [loads, row, request, file, height] {
            if (!loads->alive.load()) return;
            Loads::Done done{row, request, GetIcon(file, height)};
            {
                std::lock_guard lock(loads->mutex);
                loads->done.push_back(std::move(done));
            }
            MainThreadCallbackExecutor::Post([loads] {
                if (loads->owner) loads->owner->TakeIcons();
            });
        },
        QString()));
}

void KavioFolderListbox::TakeIcons() {
    std::vector<Loads::Done> done;
    {
        std::lock_guard lock(loads_->mutex);
        done.swap(loads_->done);
    }
    for (Loads::Done& d : done) {
        if (d.row >= RowCount()) continue;
        Row& r = rows_[size_t(d.row)];
        // Superseded by a newer request, or the row was removed meanwhile.
        if (!r.pending || r.pendingRequest != d.request) continue;
        r.pending = false;
        if (!d.icon) continue;
        r.icon = std::move(d.icon);
        r.iconFile = r.pendingFile;
        r.tag = r.pendingTag;
        r.hasTag = true;
        viewport()->update(visualRect(model_->index(d.row, 0)));
    }
}

} // namespace kavio
