// The controls both go-to-folder dialogs are built of, made in the look
// their windows share.
#pragma once

#include <QtCore/QString>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace kavio::HisSearchWidgets {

// The single-line field: white, black text, bordered, no focus ring.
QLineEdit* NewField(QWidget* parent);
// The two-column list without a header, one row selectable, scrolled
// vertically only when needed; column 0 takes `firstShare` of its width.
QTreeWidget* NewList(QWidget* parent, double firstShare);
QPushButton* NewButton(QWidget* parent, const QString& caption);
// Sets the list's columns to their shares of its present width.
void FitColumns(QTreeWidget* list, double firstShare);

} // namespace kavio::HisSearchWidgets
