/*
 * Shows a rename job as a flat table of three columns: an icon cell, the present name and the new
 * name. Refresh stores the job and its row count under a model reset; after that data and the icon
 * delegate fetch entries through EntryAt as cells are drawn. The count is fixed until the next
 * Refresh, so a job whose entries were added or removed needs another one.
 */
#include "renamer/ui/RenamerEntryModel.h"

#include "renamer/ui/RenamerIcons.h"
#include "runtime/PlainText.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtGui/QPainter>
#include <algorithm>
#include <cstdint>

namespace kavio {

void RenamerEntryModel::Refresh(const RenamerRef& job) {
    beginResetModel();
    job_ = job;
    // Qt counts rows in int, so a larger job is cut at 2,147,483,647 rows.
    rows_ = job ? int(std::min<int64_t>(job->Count(), INT32_MAX)) : 0;
    endResetModel();
}

RenamerEntryRef RenamerEntryModel::EntryAt(int row) const {
    // The check uses the count taken by Refresh. An invalid index has row -1 and ends here as
    // well, so data needs no check of its own.
    if (!job_ || row < 0 || row >= rows_) return nullptr;
    return job_->GetEntryAtIndex(row);
}

int RenamerEntryModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : rows_;
}

int RenamerEntryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant RenamerEntryModel::data(const QModelIndex& index, int role) const {
    const RenamerEntryRef entry = EntryAt(index.row());
    if (!entry) return {};
    if (role == Qt::DisplayRole) {
        // Names are kept as bytes as the file system has them; decodeName turns them into text for
        // display only.
        if (index.column() == 1) return QFile::decodeName(entry->GetOrgName());
        if (index.column() == 2) return QFile::decodeName(entry->GetNewName());
        return {};
    }
    // Does not look at the column, so the tip appears over the whole row; without problems there
    // is none.
    if (role == Qt::ToolTipRole && entry->CountError() > 0) {
        QStringList problems;
        for (int64_t i = 0; i < entry->CountError(); ++i) problems << entry->GetError(i)->Msg();
        return PlainText::ToolTip(problems.join('\n'));
    }
    return {};
}

QVariant RenamerEntryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kHeads[] = {"エラー", "適用前", "適用後"};
    return section >= 0 && section < 3 ? QString::fromUtf8(kHeads[section]) : QVariant();
}

void RenamerRowIconDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // The base class paints the background and selection first; in the other order they would
    // cover the icon.
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != 0) return;
    const RenamerEntryRef entry = model_->EntryAt(index.row());
    if (!entry) return;
    const QPixmap icon = RenamerIcons::ToPixmap(RenamerIcons::SmallIcon(entry->WorstType()));
    if (icon.isNull()) return;
    // In a cell 40 wide, a 16-pixel icon starts 12 pixels from the left edge.
    painter->drawPixmap(option.rect.left() + (option.rect.width() - icon.width()) / 2, option.rect.top(), icon);
}

} // namespace kavio
