/*
 * Turns each change of the typed text into a list of folders and keeps the selection, Result and
 * the OK button in step with it. EditField1_TextChange clears the list and starts a worker, whose
 * answer is posted back to the main thread. There ListFound fills the rows and selects the first,
 * ListBox1_Change takes it as Result, and ReplayKeys acts on the keys typed meanwhile. ShowList
 * and HideList switch the window between two heights and let AnchorSet place the controls.
 */
#include "search/HisSearchController.h"

#include "core/errors/ErrMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "platform/files/BasicFileInfo.h"
#include "runtime/SelectFolderDialog.h"
#include "search/HistorySearch.h"
#include "search/PathUtil.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <algorithm>
#include <optional>

namespace kavio {

namespace {
// Column 1's data under this role: the exact bytes of the row's path.
constexpr int kPathBytesRole = Qt::UserRole;
} // namespace

void AnchorSet::Add(QWidget* control, QRect designed, int edges) {
    items_.push_back({control, designed, edges});
    control->setGeometry(designed);
}

void AnchorSet::SetDesignedWidth(QWidget* control, int width) {
    for (Item& item : items_)
        if (item.control == control) item.designed.setWidth(width);
}

void AnchorSet::MakeRoom(int x, int dx) {
    // With x 100 and dx 30, a control designed at left 120 moves to 150 and one at 90 stays. A
    // designed width of 400 becomes 430, so Apply for a window 430 wide adds no further shift.
    if (dx <= 0) return;
    for (Item& item : items_)
        if (item.designed.left() >= x) item.designed.moveLeft(item.designed.left() + dx);
    designed_.setWidth(designed_.width() + dx);
}

void AnchorSet::Apply(QSize now) const {
    // Differences are taken from the designed size, not the last one, so repeated resizes do not
    // add up. Designed 400 wide and now 450, dw is 50: a control anchored left and right grows by
    // 50, one anchored only right moves by 50, and one without the right edge stays.
    const int dw = now.width() - designed_.width();
    const int dh = now.height() - designed_.height();
    for (const Item& item : items_) {
        QRect r = item.designed;
        if ((item.edges & Left) && (item.edges & Right))
            r.setWidth(r.width() + dw);
        else if (item.edges & Right)
            r.moveLeft(r.left() + dw);
        if ((item.edges & Top) && (item.edges & Bottom))
            r.setHeight(r.height() + dh);
        else if (item.edges & Bottom)
            r.moveTop(r.top() + dh);
        // A window much smaller than designed can make a width or height negative; normalized()
        // swaps the corners then.
        item.control->setGeometry(r.normalized());
    }
}

HisSearchController::HisSearchController(Kind kind, Controls controls) : kind_(kind), c_(controls) {
    c_.editField1->installEventFilter(this);
    connect(c_.editField1, &QLineEdit::textChanged, this, [this] { EditField1_TextChange(); });
    connect(c_.listBox1, &QTreeWidget::itemSelectionChanged, this, [this] { ListBox1_Change(); });
    connect(c_.pbOK, &QPushButton::clicked, this, [this] { PBOK_Action(); });
    connect(c_.pbCan, &QPushButton::clicked, this, [this] { PBcan_Action(); });
    connect(c_.pbBr, &QPushButton::clicked, this, [this] { PBBr_Action(); });
}

FolderItem HisSearchController::RowItem(const QTreeWidgetItem* row) {
    if (!row) return {};
    const QVariant bytes = row->data(1, kPathBytesRole);
    if (bytes.typeId() == QMetaType::QByteArray) return FolderItem::FromNativeBytes(bytes.toByteArray());
    return FolderItem::FromNativeBytes(BasicFileInfo::UnescapeShellPath(QFile::encodeName(row->text(1))));
}

void HisSearchController::ShowList() {
    c_.listBox1->show();
    c_.canvas1->show();
    // This only records the width. The Apply below puts it into effect, even when the window
    // already has the wanted height and the resize changes nothing.
    if (c_.expandedFieldWidth > 0) c_.anchors->SetDesignedWidth(c_.editField1, c_.expandedFieldWidth);
    c_.window->resize(c_.window->width(), c_.expandedHeight);
    c_.anchors->Apply(c_.window->size());
}

void HisSearchController::HideList() {
    c_.listBox1->hide();
    c_.canvas1->hide();
    if (c_.collapsedFieldWidth > 0) c_.anchors->SetDesignedWidth(c_.editField1, c_.collapsedFieldWidth);
    c_.window->resize(c_.window->width(), c_.collapsedHeight);
    c_.anchors->Apply(c_.window->size());
}

FileStat HisSearchController::RowFacts(const QTreeWidgetItem* row) const {
    // Facts are found by the row's position, so rowFacts_ has to be filled and cleared together
    // with the list. A row that is not in the list gives -1 and empty facts.
    const int index = row ? c_.listBox1->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(row)) : -1;
    return index >= 0 && size_t(index) < rowFacts_.size() ? rowFacts_[size_t(index)] : FileStat();
}

void HisSearchController::EditField1_TextChange() {
    QTreeWidget* list = c_.listBox1;
    // An emptied selection has its effects before the rows go.
    if (!list->selectedItems().isEmpty()) list->clearSelection();
    {
        // Keeps clear() from running ListBox1_Change a second time for rows that are going away.
        const QSignalBlocker quiet(list);
        list->clear();
    }
    rowFacts_.clear();

    // What the search needs is taken here (the history's entries, the base
    // folder); the search itself asks the disk, on a worker.
    const QString text = c_.editField1->text();
    std::function<QList<FolderItem>()> found;
    // In the modal dialog a "/" has no special meaning and the text goes to the history search
    // like any other.
    if (kind_ == Kind::Sheet && text.contains(QLatin1Char('/'))) {
        found = [base = BaseDir, text] { return PathUtil::SearchRelativeItems(base, text); };
    } else {
        found = [paths = HistorySearch::Shared()->SearchLater(text, QStringLiteral("auto"))] {
            QList<FolderItem> items;
            for (const QByteArray& path : paths()) items.append(FolderItem::FromNativeBytes(path));
            return items;
        };
    }
    // If "a" starts search 1 and "ab" search 2, the answer of 1 finds searchSerial_ at 2 and is
    // dropped, while searching_ stays true until 2 answers.
    const uint64_t serial = ++searchSerial_;
    searching_ = true;
    // The dialog may be gone before the worker answers. The pointer turns null with the controller
    // and is tested only in the posted callback, on the main thread.
    QPointer<HisSearchController> self(this);
    StartDetachedBackgroundThread("kavio-search", [self, serial, found = std::move(found)] {
        // Each item is looked at once: the facts list it or leave it out, and
        // stay with its row.
        std::optional<std::vector<FoundRow>> rows;
        try {
            const QList<FolderItem> items = found();
            rows.emplace();
            for (const FolderItem& item : items) {
                const FileStat facts = item.IsNull() ? FileStat() : item.Stat(StatLinks::Follow);
                rows->push_back({item, facts});
            }
        } catch (const std::exception& e) {
            ErrMng::LogError(QStringLiteral("HisSearchController"), QString::fromUtf8(e.what()));
        }
        MainThreadCallbackExecutor::Post([self, serial, rows = std::move(rows)] {
            if (!self || serial != self->searchSerial_) return;
            // Has to come before ReplayKeys, which does nothing while searching_ is set. The rows
            // are listed in between so that the waiting keys have something to act on.
            self->searching_ = false;
            self->ListFound(rows ? *rows : std::vector<FoundRow>());
            self->ReplayKeys();
        });
    });
}

void HisSearchController::ListFound(const std::vector<FoundRow>& found) {
    QTreeWidget* list = c_.listBox1;
    if (found.empty()) {
        HideList();
        return;
    }
    for (const FoundRow& one : found) {
        // Skipped before a row is made, so the list and rowFacts_ keep the same length and order.
        if (!one.facts.exists) continue;
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, one.item.DisplayName());
        row->setText(1, one.item.ShellPath());
        row->setData(1, kPathBytesRole, one.item.PathBytes());
        rowFacts_.push_back(one.facts);
    }
    ShowList();
    // Selecting runs ListBox1_Change, which reads RowFacts, so it waits until the facts of the
    // rows are stored.
    if (list->topLevelItemCount() > 0) SelectRow(0);
}

void HisSearchController::SelectRow(int index) {
    QTreeWidgetItem* row = c_.listBox1->topLevelItem(index);
    if (!row) return;
    c_.listBox1->setCurrentItem(row);
    row->setSelected(true);
    c_.listBox1->scrollToItem(row);
}

void HisSearchController::ReplayKeys() {
    // Tab can change the text and so start a new search, which ends this loop and leaves the later
    // keys waiting. For Down, Tab, Down with the first row selected, the second row is chosen and
    // completed, and the last Down acts on the new search's rows.
    while (!searching_ && !waitingKeys_.empty()) {
        const int key = waitingKeys_.front();
        waitingKeys_.erase(waitingKeys_.begin());
        if (key == Qt::Key_Return) {
            // Return is the last key acted on: it either ends the dialog or, with OK disabled,
            // does nothing, and what was typed after it is dropped.
            waitingKeys_.clear();
            if (c_.pbOK->isEnabled()) PBOK_Action();
            return;
        }
        EditField1_KeyDown(key);
    }
}

bool HisSearchController::EditField1_KeyDown(int key) {
    if (searching_) {
        // The rows these keys act on are not there yet.
        const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down;
        const bool waits = key == Qt::Key_Return || arrow || (key == Qt::Key_Tab && kind_ == Kind::Sheet);
        if (waits) waitingKeys_.push_back(key);
        // Return is consumed in both kinds, so it cannot press OK before the rows are there. The
        // modal dialog's arrows are remembered but still reach the field, and its Tab does not
        // wait at all.
        return key == Qt::Key_Return || (waits && kind_ == Kind::Sheet);
    }
    QTreeWidget* list = c_.listBox1;
    const int count = list->topLevelItemCount();
    if (count == 0) return false;
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    const int index = selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.first());
    switch (key) {
    case Qt::Key_Up:
        // The index is held within the list: of 5 rows, Up from 0 stays at 0 and Down from 4 stays
        // at 4. With nothing selected the index is -1, and both keys choose row 0.
        SelectRow(std::max(0, std::min(count - 1, index - 1)));
        return kind_ == Kind::Sheet;
    case Qt::Key_Down:
        SelectRow(std::max(0, std::min(count - 1, index + 1)));
        return kind_ == Kind::Sheet;
    case Qt::Key_Tab: {
        // The modal dialog's Tab moves the focus.
        if (kind_ != Kind::Sheet || index < 0) return false;
        // The path and facts are read before setText, because a changed text runs
        // EditField1_TextChange at once, which deletes this row.
        QString text = selected.first()->text(1);
        if (RowFacts(selected.first()).isFolder) text += QLatin1Char('/');
        c_.editField1->setText(text);
        c_.editField1->setCursorPosition(int(text.size()));
        return true;
    }
    default:
        return false;
    }
}

void HisSearchController::ListBox1_Change() {
    // Off until a usable row is confirmed, so the early returns below leave OK disabled.
    c_.pbOK->setEnabled(false);
    const QList<QTreeWidgetItem*> selected = c_.listBox1->selectedItems();
    if (selected.isEmpty()) {
        c_.canvas1->hide();
        if (ClearPreview) ClearPreview();
        return;
    }
    c_.canvas1->show();
    QTreeWidgetItem* row = selected.first();
    // A row is listed only for an item its search saw there.
    const FolderItem item = RowItem(row);
    if (item.IsNull() || !RowFacts(row).exists) return;
    if (kind_ == Kind::Modal && Result && Result.PathBytes() == item.PathBytes()) {
        c_.pbOK->setEnabled(true);
        return;
    }
    Result = item;
    c_.pbOK->setEnabled(true);
    if (PreviewRow) PreviewRow(item, row);
}

void HisSearchController::PBOK_Action() { c_.window->done(QDialog::Accepted); }

void HisSearchController::PBcan_Action() {
    // Selecting a row has already set Result, so it is cleared before the dialog ends.
    Result = FolderItem();
    c_.window->done(QDialog::Rejected);
}

void HisSearchController::PBBr_Action() {
    SelectFolderDialog chooser;
    const FolderItem chosen = chooser.ShowModal();
    // A chooser closed without a choice leaves this dialog open and Result unchanged.
    if (chosen.IsNull()) return;
    Result = chosen;
    c_.window->done(QDialog::Accepted);
}

bool HisSearchController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == c_.editField1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys can carry the keypad modifier, so it does not count as a shortcut. With Ctrl,
        // Alt or Meta held, the field handles the key itself.
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) return false;
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Tab)
            return EditField1_KeyDown(key->key());
        // Return while the rows are still coming waits for them (the OK
        // button takes it otherwise).
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && searching_)
            return EditField1_KeyDown(Qt::Key_Return);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kavio
