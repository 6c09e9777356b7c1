// MivoTreeList: the spring-loaded list box (SpringListBox) as a lazily filled
// tree. Every row stands for one MivoTreeListItem; the rows of an item's
// children exist only while its row is expanded: expanding a row adds a row
// per item of the item's ChildItems() below it, collapsing removes those rows
// (the child objects stay with their parent). Each item's Expanded follows
// its row; with SaveExpanded an item added while marked Expanded opens at
// once, so the tree re-opens as deep as its items remember.
//
// Row model: the item of a row sits in its column-0 data under Qt::UserRole
// (the row's tag); rows added by other means carry none, are passed over by
// UpdateList and give none from GetItemForRow. A row is a folder row when its
// item's HasChild is true when it is added.
//
// Children that come later (an item reads them on a worker and tells
// ChildrenCame) are shown when the item's row is open: its rows below are
// rebuilt as UpdateList rebuilds them, and Event_ChildrenCame follows. A
// selection that a rebuild could bring back only part of the way (the rows
// on its way were still being read) goes on down as they come, while that
// row stays selected; a rebuild of a row above it meanwhile keeps the whole
// way.
//
// UpdateList walks the rows once: it refreshes every caption that differs
// from its item's Text (letter case counts), and rebuilds every expanded row
// whose item reports expired children (collapse, expand), then goes on with
// the row after the rebuilt ones. A pass longer than 10 ms is written to the
// developer log under "MivoTreeList".
//
// Open: the control opens once, on its first show or when its owner calls
// Open(); the list becomes a tree and Open is raised (through RaiseOpen, which
// a subclass replaces to do its own opening first).
//
// Main thread only. Nothing is caught except in GetItemForRow: a failure of
// an item's ChildItems or IsChildExpired reaches the caller.
#pragma once

#include "folderview/tabs/MivoTreeListItem.h"
#include "folderview/tabs/SpringListBox.h"

namespace kavio {

class MivoTreeList : public SpringListBox {
    Q_OBJECT
public:
    explicit MivoTreeList(QWidget* parent = nullptr);
    ~MivoTreeList() override;

    // When true, an item added while marked Expanded gets its row expanded at
    // once (its children's rows below it, as deep as they are marked).
    bool SaveExpanded = false;

    // Opens the control now when it has not opened yet.
    void RunOpen();
    bool IsOpened() const { return opened_; }

    // Adds one row for item at the end of the rows being built (the children
    // of the row being expanded, else the top level); none adds a plain row
    // captioned "NewItem" for a new item.
    virtual void AddItem(MivoTreeListItemRef item);
    // A new plain item with that caption, added.
    virtual void AddRow(const QString& text);
    // A new folder item with that caption, added.
    virtual void AddFolder(const QString& text);
    // The row of the last AddItem, -1 when it no longer shows.
    int LastIndex() const;
    // The item of a row; none out of range or for a row without an item.
    virtual MivoTreeListItemRef GetItemForRow(int row) const;
    // The item a row carries (none for none).
    static MivoTreeListItemRef TagOf(const QTreeWidgetItem* row);
    // One refresh pass over the rows (see above).
    virtual void UpdateList();
    // The same for the selected row alone: rebuilt when it is expanded and
    // its item reports expired children, the selection staying on it and
    // nobody told of a change; the other rows are left as they are.
    void UpdateSelectedRow();
    // 1, 2, 3 ... per list, never reused.
    int NewDirId();

Q_SIGNALS:
    void Open();

protected:
    // The control's opening: the list becomes a tree, then RaiseOpen.
    virtual void Event_Open();
    virtual void RaiseOpen();
    virtual void Event_ExpandRow(int row);
    virtual void Event_CollapseRow(int row);
    // The open row's children came later and were shown.
    virtual void Event_ChildrenCame(int) {}

    void showEvent(QShowEvent* event) override;

private:
    // The rows that show below a row.
    static int ShowingBelow(const QTreeWidgetItem* row);
    // The captions from below row down to below (none when below is not
    // under row), and the selection put back along them after a rebuild.
    static QStringList CaptionsDownTo(const QTreeWidgetItem* row, const QTreeWidgetItem* below);
    void Reselect(QTreeWidgetItem* row, const QStringList& way);
    // The rows below an open row made anew, the selection among them kept
    // by its captions (with the rest of a way still waiting below it),
    // nobody told of a change.
    void Rebuild(QTreeWidgetItem* row);
    void ChildrenCameFor(MivoTreeListItem& item);

    int LastDIrId = 0;
    bool opened_ = false;
    QTreeWidgetItem* buildParent_ = nullptr; // the row being expanded
    QPersistentModelIndex lastAdded_;
    // A reselection after a rebuild that waits for this row's children.
    QPersistentModelIndex reselectAt_;
    QStringList reselectRest_;
};

} // namespace kavio
