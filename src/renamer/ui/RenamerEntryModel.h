// The rows of the rename file-list window: row i is entry i of the job,
// never sorted, with its present and new names; the first column carries no
// text (its icon is painted by RenamerRowIconDelegate) and the tool tip of a
// row lists its problems. Refresh takes the job's count at once, so that
// 100,000 entries refresh in one step; names are read from the entries as
// the rows are drawn. Main thread only.
#pragma once

#include "renamer/job/Renamer.h"

#include <QtCore/QAbstractTableModel>
#include <QtWidgets/QStyledItemDelegate>

namespace kavio {

class RenamerEntryModel : public QAbstractTableModel {
public:
    explicit RenamerEntryModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Rebuilds every row from the job (none for no job).
    void Refresh(const RenamerRef& job);
    RenamerEntryRef EntryAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RenamerRef job_;
    int rows_ = 0;
};

// Paints the 16-pixel icon of the row's worst severity in column 0: at its
// own size, centred across the cell, at the cell's top.
class RenamerRowIconDelegate : public QStyledItemDelegate {
public:
    explicit RenamerRowIconDelegate(RenamerEntryModel* model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), model_(model) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    RenamerEntryModel* model_;
};

} // namespace kavio
