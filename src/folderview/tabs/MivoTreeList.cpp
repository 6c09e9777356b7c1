#include "folderview/tabs/MivoTreeList.h"

#include "core/errors/LogMng.h"
#include "core/util/NumberFormat.h"

#include <QtCore/QPointer>
#include <QtGui/QShowEvent>

namespace kavio {

MivoTreeList::MivoTreeList(QWidget* parent) : SpringListBox(parent) {
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* row) { Event_ExpandRow(RowOf(row)); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* row) { Event_CollapseRow(RowOf(row)); });
}

MivoTreeList::~MivoTreeList() {
    // Rows removed while the bases are destroyed are no collapses.
    disconnect(this, &QTreeWidget::itemExpanded, this, nullptr);
    disconnect(this, &QTreeWidget::itemCollapsed, this, nullptr);
}

// ---------------------------------------------------------------- open

void MivoTreeList::RunOpen() {
    if (opened_) return;
    opened_ = true;
    Event_Open();
}

void MivoTreeList::showEvent(QShowEvent* event) {
    SpringListBox::showEvent(event);
    RunOpen();
}

void MivoTreeList::Event_Open() {
    setRootIsDecorated(true);
    setItemsExpandable(true);
    RaiseOpen();
}

void MivoTreeList::RaiseOpen() { Q_EMIT Open(); }

// ---------------------------------------------------------------- rows

MivoTreeListItemRef MivoTreeList::TagOf(const QTreeWidgetItem* row) {
    if (!row) return nullptr;
    return row->data(0, Qt::UserRole).value<MivoTreeListItemRef>();
}

void MivoTreeList::AddItem(MivoTreeListItemRef item) {
    if (!item) item = std::make_shared<MivoTreeListItem>(QStringLiteral("NewItem"));
    auto* row = new QTreeWidgetItem(QStringList{item->Text});
    row->setChildIndicatorPolicy(item->HasChild() ? QTreeWidgetItem::ShowIndicator
                                                  : QTreeWidgetItem::DontShowIndicator);
    // The tag goes on before the row can expand: the expansion reads it.
    row->setData(0, Qt::UserRole, QVariant::fromValue(item));
    item->ChildrenCame = [list = QPointer<MivoTreeList>(this)](MivoTreeListItem& came) {
        if (list) list->ChildrenCameFor(came);
    };
    if (buildParent_) {
        buildParent_->addChild(row);
    } else {
        addTopLevelItem(row);
    }
    lastAdded_ = QPersistentModelIndex(indexFromItem(row));
    if (SaveExpanded && item->Expanded) row->setExpanded(true);
}

void MivoTreeList::AddRow(const QString& text) { AddItem(std::make_shared<MivoTreeListItem>(text)); }

void MivoTreeList::AddFolder(const QString& text) {
    auto item = std::make_shared<MivoTreeListItem>(text);
    item->SetHasChild(true);
    AddItem(item);
}

int MivoTreeList::LastIndex() const {
    return lastAdded_.isValid() ? RowOf(itemFromIndex(lastAdded_)) : -1;
}

MivoTreeListItemRef MivoTreeList::GetItemForRow(int row) const { return TagOf(RowItem(row)); }

int MivoTreeList::NewDirId() { return ++LastDIrId; }

// ---------------------------------------------------------------- expansion

void MivoTreeList::Event_ExpandRow(int row) {
    QTreeWidgetItem* rowItem = RowItem(row);
    const MivoTreeListItemRef item = TagOf(rowItem);
    if (!item) return;
    item->Expanded = true;
    const std::vector<MivoTreeListItemRef> children = item->ChildItems();
    if (children.empty()) return;
    struct Restore {
        QTreeWidgetItem*& parent;
        QTreeWidgetItem* value;
        ~Restore() { parent = value; }
    } restore{buildParent_, buildParent_};
    buildParent_ = rowItem;
    for (const MivoTreeListItemRef& child : children) AddItem(child);
}

void MivoTreeList::Event_CollapseRow(int row) {
    QTreeWidgetItem* rowItem = RowItem(row);
    const MivoTreeListItemRef item = TagOf(rowItem);
    if (!item) return; // rows of other makers keep their children
    item->Expanded = false;
    qDeleteAll(rowItem->takeChildren());
}

// ---------------------------------------------------------------- refresh

int MivoTreeList::ShowingBelow(const QTreeWidgetItem* row) {
    if (!row->isExpanded()) return 0;
    int count = row->childCount();
    for (int i = 0; i < row->childCount(); ++i) count += ShowingBelow(row->child(i));
    return count;
}

QStringList MivoTreeList::CaptionsDownTo(const QTreeWidgetItem* row, const QTreeWidgetItem* below) {
    QStringList way;
    for (const QTreeWidgetItem* at = below; at; at = at->parent()) {
        if (at == row) return way;
        way.prepend(at->text(0));
    }
    return {}; // not below the row
}

void MivoTreeList::Reselect(QTreeWidgetItem* row, const QStringList& way) {
    reselectAt_ = QPersistentModelIndex();
    reselectRest_.clear();
    QTreeWidgetItem* at = row;
    for (int depth = 0; depth < way.size(); ++depth) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < at->childCount() && !next; ++i) {
            if (at->child(i)->text(0) == way[depth]) next = at->child(i);
        }
        if (!next) {
            // Gone, or not come yet: the nearest row still there stays
            // selected, and the way goes on should the row's children come.
            if (at->childCount() == 0) {
                reselectAt_ = QPersistentModelIndex(indexFromItem(at));
                reselectRest_ = way.mid(depth);
            }
            break;
        }
        at = next;
        if (depth + 1 < way.size()) at->setExpanded(true);
    }
    setCurrentItem(at);
}

void MivoTreeList::UpdateSelectedRow() {
    QTreeWidgetItem* rowItem = selectedItems().value(0);
    const MivoTreeListItemRef item = TagOf(rowItem);
    if (!item || !rowItem->isExpanded() || !item->IsChildExpired()) return;
    RunQuietly([&] {
        rowItem->setExpanded(false);
        rowItem->setExpanded(true);
        setCurrentItem(rowItem);
    });
}

void MivoTreeList::Rebuild(QTreeWidgetItem* rowItem) {
    QTreeWidgetItem* selected = selectedItems().value(0);
    QStringList way = CaptionsDownTo(rowItem, selected);
    // A selection still waiting to go on down from the selected row keeps
    // the rest of its way: the rows it waits on are made anew here, and
    // without the rest it would stop on the row it reached so far.
    const bool waiting = selected && reselectAt_.isValid() && itemFromIndex(reselectAt_) == selected;
    if (waiting && (selected == rowItem || !way.isEmpty())) way += reselectRest_;
    RunQuietly([&] {
        rowItem->setExpanded(false);
        rowItem->setExpanded(true);
        if (!way.isEmpty()) Reselect(rowItem, way);
    });
}

void MivoTreeList::ChildrenCameFor(MivoTreeListItem& item) {
    for (int row = 0; row < ListCount(); ++row) {
        QTreeWidgetItem* rowItem = RowItem(row);
        if (TagOf(rowItem).get() != &item) continue;
        // A row not open shows the children when it opens.
        if (rowItem->isExpanded()) {
            // A selection waiting on this row goes on down (unless another
            // row was chosen meanwhile).
            Rebuild(rowItem);
            Event_ChildrenCame(row);
        }
        return;
    }
}

void MivoTreeList::UpdateList() {
    const double start = Clock()();
    for (int row = 0; row < ListCount(); ++row) {
        QTreeWidgetItem* rowItem = RowItem(row);
        const MivoTreeListItemRef item = TagOf(rowItem);
        if (!item) continue;
        if (rowItem->text(0) != item->Text) rowItem->setText(0, item->Text);
        if (rowItem->isExpanded() && item->IsChildExpired()) {
            // The rows below are made anew. The selected row among them comes
            // back by its captions, with the rows opened on its way, and the
            // window is not told of a change: a folder that gained an entry
            // must not move the selection onto a neighbour.
            Rebuild(rowItem);
            row += ShowingBelow(rowItem); // the rebuilt rows are new: go on after them
        }
    }
    const double took = Clock()() - start;
    if (took > 10000.0) {
        LogMng::AddToLog(QStringLiteral("MivoTreeList"),
                         QStringLiteral("Update:") + FormatNumber(took / 1000.0, QStringLiteral("####.0")) +
                             QStringLiteral("ms"));
    }
}

} // namespace kavio
