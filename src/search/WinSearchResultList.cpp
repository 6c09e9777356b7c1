/*
 * Shows search results in a borderless list for a search field and reports through OnFocus,
 * OnSelect and OnCancel. DoSearch prepares the providers' searches on the calling thread, runs
 * them on a worker and posts the results back, where UpdateList rebuilds the rows and ReplayKeys
 * applies the keys pressed meanwhile. rows_ runs parallel to the tree's top-level items, so a row
 * number means the same in both. Choosing, cancelling and a close event all end in CloseWindow,
 * which sets closed_; the methods that act test it first, since the object lives on until its
 * deferred deletion.
 */
#include "search/WinSearchResultList.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/input/KeyTranslator.h"
#include "core/util/Helpers.h"
#include "messages/MC.h"
#include "runtime/PlainText.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <utility>

namespace kavio {

const QString WinSearchResultList::kKeyCrDir = QStringLiteral("crdir");
const QString WinSearchResultList::kKeyHistory = QStringLiteral("history");
const QString WinSearchResultList::kKeySpotlight = QStringLiteral("spotlight");

namespace {

// Where a cell's text starts, in points from the cell's left edge.
constexpr int kSearchRowOffsetRole = Qt::UserRole + 1;
constexpr int kSearchTitleColumnWidth = 90;
const QColor kSearchTitleColour(0x80, 0x80, 0x80);

// Draws the rows: the group title small and grey, the item's picture before
// its name.
class SearchResultRowDelegate : public QStyledItemDelegate {
public:
    explicit SearchResultRowDelegate(WinSearchResultList* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), WinSearchResultList::kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With text and icon emptied the style draws only the background and the selection; the
        // picture and the text follow by hand below.
        opt.text.clear();
        opt.icon = QIcon();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        painter->save();
        const QRect cell = option.rect;
        QFont font = opt.font;
        QColor colour = (opt.state & QStyle::State_Selected) ? opt.palette.color(QPalette::HighlightedText)
                                                              : opt.palette.color(QPalette::Text);
        if (index.column() == 0) {
            colour = kSearchTitleColour;
            font.setPixelSize(11); // the original size in points of 1/72 inch: pixels here
        } else if (const KavioFileRef file = list_->RowFile(index.row())) {
            PaintPicture(*painter, file, cell.topLeft() + QPoint(1, 1));
        }
        // The no-result and loading rows carry no offset; the missing value reads as 0 and their
        // text starts at the cell's edge.
        const int offset = index.data(kSearchRowOffsetRole).toInt();
        const QRect textRect = cell.adjusted(offset, 0, 0, 0);
        painter->setFont(font);
        painter->setPen(colour);
        const QString shown =
            QFontMetrics(font).elidedText(PlainText::OneLine(text), Qt::ElideRight, std::max(0, textRect.width()));
        painter->drawText(textRect, int(Qt::AlignLeft | Qt::AlignVCenter), shown);
        painter->restore();
    }

private:
    // A picture's own preview when one is loaded; otherwise (folders always)
    // the system icon, drawn at the row's size without changing the icon or
    // icon size other views gave the item. Both as the item was last seen: a
    // row is painted on every scroll, and the item's disk may not answer.
    static void PaintPicture(QPainter& painter, const KavioFileRef& file, const QPoint& at) {
        const int size = std::max(8, WinSearchResultList::kRowHeight - 2);
        try {
            if (!file->LastKnownExists()) return;
            const Picture preview = file->LastKnownPermissions().folder ? nullptr : file->LastKnownPreview();
            if (preview) {
                const QImage& image = preview->Image();
                // Scaled to fit and centred: at a size of 18 an 800 by 400 image becomes 18 by 9
                // and is drawn 4 pixels down.
                const QSize shown = image.size().scaled(size, size, Qt::KeepAspectRatio);
                painter.save();
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.drawImage(QRect(at + QPoint((size - shown.width()) / 2, (size - shown.height()) / 2), shown),
                                  image);
                painter.restore();
                return;
            }
            file->PlotIcon(painter, at.x(), at.y(), size, size, 0);
        } catch (...) {
            // The item went away while it was drawn: its row shows the name only.
        }
    }

    WinSearchResultList* list_;
};

} // namespace

WinSearchResultList::WinSearchResultList(QWidget* parent, ClockFn clock)
    : BorderlessFloatWindow(parent), clock_(clock ? std::move(clock) : SystemClock()) {
    resize(kWidth, 197);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lbRes_ = new QTreeWidget(this);
    lbRes_->setObjectName(QStringLiteral("LBRes"));
    lbRes_->setColumnCount(2);
    lbRes_->setHeaderHidden(true);
    lbRes_->setRootIsDecorated(false);
    lbRes_->setIndentation(0);
    lbRes_->setItemsExpandable(false);
    lbRes_->setUniformRowHeights(true);
    lbRes_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbRes_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lbRes_->setFrameShape(QFrame::NoFrame);
    lbRes_->setFocusPolicy(Qt::NoFocus);
    lbRes_->setDragEnabled(false);
    lbRes_->setAcceptDrops(false);
    lbRes_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lbRes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not own its delegate; the list deletes it as its parent.
    lbRes_->setItemDelegate(new SearchResultRowDelegate(this));
    lbRes_->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    lbRes_->header()->setStretchLastSection(true);
    lbRes_->header()->setSectionsMovable(false);
    lbRes_->setColumnWidth(0, kSearchTitleColumnWidth);
    // Without tracking, moves arrive only while a button is held, and hovering could not select.
    // Mouse events go to the viewport, not to the tree, so the filter sits there.
    lbRes_->viewport()->setMouseTracking(true);
    lbRes_->viewport()->installEventFilter(this);
    layout->addWidget(lbRes_);
    // filling_ mutes the changes made while the rows are rebuilt; UpdateList then reports once by
    // itself.
    connect(lbRes_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!filling_) LBRes_Change();
    });

    timerCheckTimeout_ = new QTimer(this);
    timerCheckTimeout_->setInterval(1000);
    timerCheckTimeout_->setSingleShot(false);
    connect(timerCheckTimeout_, &QTimer::timeout, this, &WinSearchResultList::CheckTimeout);
    // Runs from the start, but CheckTimeout does nothing while timeoutMS_ is 0 or less. With a
    // tick each second, a time-out is noticed up to about a second late.
    timerCheckTimeout_->start();
}

WinSearchResultList::~WinSearchResultList() = default;

// ---------------------------------------------------------------- results

int64_t WinSearchResultList::TotalCount() const {
    return int64_t(KFCrDir.size() + KFHis.size() + KFSpotLight.size());
}

// The three lists read as one, in the order folder, history, spotlight. With 3 folder and 2
// history results, index 4 is KFHis[1] and index 5 is KFSpotLight[0]. TypeAtIndex must keep the
// same order, or items get the wrong group.
KavioFileRef WinSearchResultList::KFAtIndex(int64_t index) const {
    const auto c = int64_t(KFCrDir.size());
    const auto h = int64_t(KFHis.size());
    const auto s = int64_t(KFSpotLight.size());
    if (index < 0) return nullptr;
    if (index < c) return KFCrDir[size_t(index)];
    if (index < c + h) return KFHis[size_t(index - c)];
    if (index < c + h + s) return KFSpotLight[size_t(index - c - h)];
    return nullptr;
}

QString WinSearchResultList::TypeAtIndex(int64_t index) const {
    const auto c = int64_t(KFCrDir.size());
    const auto h = int64_t(KFHis.size());
    const auto s = int64_t(KFSpotLight.size());
    if (index < 0) return {};
    if (index < c) return kKeyCrDir;
    if (index < c + h) return kKeyHistory;
    if (index < c + h + s) return kKeySpotlight;
    return {};
}

QString WinSearchResultList::TypeName(const QString& key) {
    if (key == kKeyCrDir) return MC::ThisFolder();
    if (key == kKeyHistory) return MC::History();
    if (key == kKeySpotlight) return MC::ThisMac();
    return {};
}

// Rows are looked up in rows_, not through KFAtIndex: UpdateList leaves items out, so a row's
// number can be smaller than its index. The loading and no-result rows have a null file.
KavioFileRef WinSearchResultList::RowFile(int row) const {
    return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)].file : nullptr;
}

QString WinSearchResultList::RowKey(int row) const {
    return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)].key : QString();
}

// ---------------------------------------------------------------- operations

void WinSearchResultList::InitDefaultProvider(const KavioFolderRef& folder) {
    if (closed_) return;
    HistoryProvider = std::make_shared<HisSearchProvider>();
    CrDirProvider = std::make_shared<CrDirSearchProvider>(folder);
    HistoryProvider->SetMaxResult(10);
    CrDirProvider->SetMaxResult(20);
}

void WinSearchResultList::ShowAt(int x, int y, QLineEdit* field) {
    if (closed_) return;
    parentInputRef_ = field;
    move(x, y);
    Show();
    // A moment on clock_'s scale, in microseconds, not a length of time. This call starts the
    // time-out; ProlongTimeout merely moves one that is running.
    timeoutMS_ = clock_() + kTimeoutMicroseconds;
}

void WinSearchResultList::DoSearch(const QString& query) {
    if (closed_) return;
    SearchProvider::Search history;
    SearchProvider::Search crdir;
    if (HistoryProvider) {
        HistoryProvider->SetQuery(query);
        history = HistoryProvider->PrepareSearch();
    }
    if (CrDirProvider) {
        CrDirProvider->SetQuery(query);
        crdir = CrDirProvider->PrepareSearch();
    }
    // Each search outdates the ones before it: results that come back with an older serial are
    // dropped, so a slow search cannot overwrite a newer one. searching_ stays set until the
    // latest one arrives.
    const uint64_t serial = ++searchSerial_;
    searching_ = true;
    if (rows_.empty()) {
        // The first search's rows are not known yet: the list says so (a
        // row like the no-result row, which chooses nothing).
        filling_ = true;
        lbRes_->addTopLevelItem(new QTreeWidgetItem(QStringList{MC::SearchResult(), MC::Loading_r()}));
        rows_.push_back({nullptr, QString()});
        resize(kWidth, kRowHeight * 3);
        filling_ = false;
    }
    QPointer<WinSearchResultList> self(this);
    StartDetachedBackgroundThread("kavio-search", [self, serial, history = std::move(history),
                                                   crdir = std::move(crdir)] {
        // A result whose file has gone since its provider found it is left
        // out here, where asking its disk holds no window.
        const auto existing = [](KavioFileArray found) {
            std::erase_if(found, [](const KavioFileRef& item) { return !item || !item->Exists(); });
            return found;
        };
        KavioFileArray his, dir;
        try {
            if (history) his = existing(history());
            if (crdir) dir = existing(crdir());
        } catch (const std::exception& e) {
            ErrMng::LogError(QStringLiteral("WinSearchResultList"), QString::fromUtf8(e.what()));
            // Both lists are emptied, even if only one search failed. The post below still takes
            // place, so searching_ is cleared and the waiting keys are not kept for good.
            his.clear();
            dir.clear();
        }
        MainThreadCallbackExecutor::Post([self, serial, his = std::move(his), dir = std::move(dir)] {
            if (!self || self->closed_ || serial != self->searchSerial_) return;
            self->searching_ = false;
            self->KFHis = his;
            self->KFCrDir = dir;
            self->UpdateList();
            self->ReplayKeys();
        });
    });
}

void WinSearchResultList::UpdateList() {
    if (closed_) return;
    // Read before the rows go, so the end can tell that a selection was lost.
    const int before = ListIndex();
    filling_ = true;
    lbRes_->clear();
    rows_.clear();
    QString lastKey;
    for (int64_t i = 0; i < TotalCount(); ++i) {
        const KavioFileRef item = KFAtIndex(i);
        const QString key = TypeAtIndex(i);
        // A left-out item does not touch lastKey, so the title moves on to the group's next row.
        // Keys crdir, crdir, history give a title, an empty cell and a title.
        if (key.isEmpty() || !item || !item->LastKnownExists()) continue;
        const QString title = key != lastKey ? TypeName(key) : QString();
        lastKey = key;
        auto* row = new QTreeWidgetItem(QStringList{title, item->LastKnownDisplayName()});
        row->setData(0, kSearchRowOffsetRole, 10);
        row->setData(1, kSearchRowOffsetRole, kRowHeight + 8);
        rows_.push_back({item, key});
        lbRes_->addTopLevelItem(row);
    }
    const int added = int(rows_.size());
    if (added > 0) SelectRow(0);
    // Between 3 and 20 rows high: 1 result leaves space below it, 30 results scroll.
    resize(kWidth, int(kRowHeight * Math::BetweenInt(added, 3, 20)));
    if (added == 0) {
        lbRes_->addTopLevelItem(
            new QTreeWidgetItem(QStringList{MC::SearchResult(), QLatin1Char('(') + MC::None() + QLatin1Char(')')}));
        rows_.push_back({nullptr, QString()});
    }
    filling_ = false;
    // Reported when a row is selected now or one was before, so the handler also hears of a lost
    // selection. filling_ is already off, and this call stands in for the muted signals.
    if (before >= 0 || ListIndex() >= 0) LBRes_Change();
    ProlongTimeout();
}

int WinSearchResultList::ListIndex() const {
    const QList<QTreeWidgetItem*> selected = lbRes_->selectedItems();
    return selected.isEmpty() ? -1 : lbRes_->indexOfTopLevelItem(selected.first());
}

// A negative row clears the selection, a row past the end changes nothing. Outside a refill, a
// change made here reaches OnFocus through the tree's signal.
void WinSearchResultList::SelectRow(int row) {
    if (row < 0) {
        lbRes_->clearSelection();
        return;
    }
    QTreeWidgetItem* item = lbRes_->topLevelItem(row);
    if (!item) return;
    lbRes_->setCurrentItem(item);
    item->setSelected(true);
    lbRes_->scrollToItem(item);
}

void WinSearchResultList::ReplayKeys() {
    std::vector<Key> keys;
    // Taken out first, because a handler run by one of the keys may start a new search: the
    // remaining keys then find searching_ set and line up again, in order, for that search's rows.
    keys.swap(waitingKeys_);
    for (const Key key : keys) {
        if (closed_) return;
        switch (key) {
        case Key::Up: SelUp(); break;
        case Key::Down: SelDown(); break;
        case Key::Decide: DecideAndClose(); break;
        }
    }
}

void WinSearchResultList::SelUp() {
    if (closed_) return;
    if (searching_) {
        waitingKeys_.push_back(Key::Up);
        return;
    }
    // No wrapping at the top. With nothing selected ListIndex() is -1, so Up gives -2 and does
    // nothing, while Down in SelDown gives 0, the first row.
    const int row = ListIndex() - 1;
    if (row >= 0) SelectRow(row);
}

void WinSearchResultList::SelDown() {
    if (closed_) return;
    if (searching_) {
        waitingKeys_.push_back(Key::Down);
        return;
    }
    const int row = ListIndex() + 1;
    if (row <= lbRes_->topLevelItemCount() - 1) SelectRow(row);
}

KavioFileRef WinSearchResultList::GetSelected() const { return RowFile(ListIndex()); }

QString WinSearchResultList::GetSelectedType() const { return RowKey(ListIndex()); }

// A handler may run an event loop of its own (a modal box): the list can be
// closed inside it (its owner losing the focus, say), and Qt would delete it
// there, under this call. So while a handler runs, the deletion waits for it
// to return.
void WinSearchResultList::Run(const MivoCallbackRef& callback) {
    if (!callback) return;
    // A guard object, so the count also comes down when the handler throws. Handlers can nest: if
    // the window closes at a count of 2, the inner return brings it to 1 and only the outer one,
    // at 0, asks for the deletion.
    struct Running {
        WinSearchResultList* list;
        explicit Running(WinSearchResultList* l) : list(l) { ++list->running_; }
        ~Running() {
            if (--list->running_ == 0 && list->deleteWhenDone_) {
                list->deleteWhenDone_ = false;
                list->deleteLater();
            }
        }
    } running(this);
    callback->Execute(false);
}

// Return pressed during a search waits for the rows it was meant for; a click goes straight to
// DecideNow, as it names a row already on screen.
void WinSearchResultList::DecideAndClose() {
    if (closed_) return;
    if (searching_) {
        waitingKeys_.push_back(Key::Decide);
        return;
    }
    DecideNow();
}

void WinSearchResultList::DecideNow() {
    if (closed_) return;
    timeoutMS_ = 0; // the choice is made: the time-out no longer cancels
    // The handler runs while the list is still open. GetSelected() may be null in it, as on the
    // no-result row. If the handler closes the list itself, CloseWindow below returns at once.
    Run(OnSelect);
    CloseWindow();
}

void WinSearchResultList::CancelAndClose() {
    if (closed_) return;
    timeoutMS_ = 0;
    Run(OnCancel);
    CloseWindow();
}

void WinSearchResultList::CloseWindow() {
    if (closed_) return;
    // Set before anything else, so a call that comes back during hide() stops at the test above
    // and the deletion is requested once.
    closed_ = true;
    timerCheckTimeout_->stop();
    LogMng::AddToLog(QStringLiteral("WinSearchResultList.Close"), QStringLiteral("Search Closed"));
    hide();
    if (running_ > 0) {
        deleteWhenDone_ = true;
    } else {
        deleteLater();
    }
}

// ---------------------------------------------------------------- time-out

void WinSearchResultList::ProlongTimeout() {
    // A deadline of 0 stays 0, so activity after a choice or a cancel cannot start the time-out
    // again.
    if (timeoutMS_ > 0) timeoutMS_ = clock_() + kTimeoutMicroseconds;
}

void WinSearchResultList::CheckTimeout() {
    if (closed_ || timeoutMS_ <= 0) return;
    if (clock_() > timeoutMS_) CancelAndClose();
}

// ---------------------------------------------------------------- events

void WinSearchResultList::LBRes_Change() {
    if (closed_) return;
    Run(OnFocus);
    ProlongTimeout();
}

void WinSearchResultList::LBRes_MouseMove(const QPoint& at) {
    if (closed_) return;
    const QModelIndex index = lbRes_->indexAt(at);
    // Below the last row this is -1, which clears the selection. A move within the selected row is
    // ignored, so OnFocus is not repeated for each pixel.
    const int row = index.isValid() ? index.row() : -1;
    if (row >= -1 && row <= lbRes_->topLevelItemCount() - 1 && row != ListIndex()) SelectRow(row);
}

bool WinSearchResultList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbRes_->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            LBRes_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton && lbRes_->indexAt(press->position().toPoint()).isValid()) {
                // The clicked row is the one chosen, even when no move came first.
                LBRes_MouseMove(press->position().toPoint());
                DecideNow();
                // The press ends here: the list is closed by now, and the tree must not act on it.
                // The object itself is still there, as its deletion waits for the event loop.
                return true;
            }
        }
    }
    return BorderlessFloatWindow::eventFilter(watched, event);
}

void WinSearchResultList::Event_Activate() {
    if (closed_) return;
    // Only the first activation is handed back to the field; a later one is taken as choosing the
    // selected row, if that row has a file.
    if (!isFirstActivated_) {
        // The list took the focus: give it back to the search field.
        if (parentInputRef_ && parentInputRef_->window()) {
            QWidget* window = parentInputRef_->window();
            window->show();
            window->raise();
            window->activateWindow();
        }
        isFirstActivated_ = true;
        return;
    }
    if (RowFile(ListIndex())) DecideNow();
}

void WinSearchResultList::changeEvent(QEvent* event) {
    BorderlessFloatWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}

void WinSearchResultList::keyPressEvent(QKeyEvent* event) {
    if (KeyTranslator::Key(*event) == QString(QChar(KeyTranslator::kReturn))) DecideAndClose();
    BorderlessFloatWindow::keyPressEvent(event);
}

void WinSearchResultList::closeEvent(QCloseEvent* event) {
    BorderlessFloatWindow::closeEvent(event);
    // A close event by itself runs neither OnSelect nor OnCancel.
    CloseWindow();
}

} // namespace kavio
