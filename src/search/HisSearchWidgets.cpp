/*
 * Builds the text field, the two-column list and the button with one shared look; each is created
 * under its parent widget, which then owns it. NewList sizes its columns once through FitColumns,
 * which measures the viewport at the moment of the call, so the shares hold only until the list
 * changes width and FitColumns is called again.
 */
#include "search/HisSearchWidgets.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace kavio::HisSearchWidgets {

namespace {
QFont DialogFont(const QWidget* w) {
    QFont font = w->font();
    font.setPointSize(12);
    return font;
}
} // namespace

QLineEdit* NewField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("EditField1"));
    field->setFont(DialogFont(field));
    field->setFrame(true);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; }"));
    return field;
}

QTreeWidget* NewList(QWidget* parent, double firstShare) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("ListBox1"));
    list->setFont(DialogFont(list));
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDragEnabled(false);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformRowHeights(true);
    list->setTextElideMode(Qt::ElideMiddle);
    FitColumns(list, firstShare);
    return list;
}

QPushButton* NewButton(QWidget* parent, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setFont(DialogFont(button));
    // Inside a QDialog a push button is auto-default, so Return could press it; this turns that
    // off.
    button->setAutoDefault(false);
    return button;
}

void FitColumns(QTreeWidget* list, double firstShare) {
    const int width = list->viewport()->width();
    // The product is cut to whole pixels: at width 301 and share 0.5, column 0 gets 150.
    list->setColumnWidth(0, int(width * firstShare));
    list->header()->setStretchLastSection(true);
}

} // namespace kavio::HisSearchWidgets
