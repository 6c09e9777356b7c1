/*
 * Shows compile errors in a three-column table. InitWithScript splits the source into lines and
 * AddErr takes the text of each row from them, so it has to run before the first AddErr. The size
 * of the list and its columns is set by hand whenever the window is resized.
 */
#include "scripting/KSErrListWindow.h"

#include "messages/MC.h"
#include "runtime/script/ScriptLines.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

namespace kavio {

namespace {

// The QPointer turns null when the window is deleted, which WA_DeleteOnClose brings about, so a
// deleted window is not handed out again.
QPointer<KSErrListWindow>& SharedWindow() {
    static QPointer<KSErrListWindow> window;
    return window;
}

} // namespace

KSErrListWindow* KSErrListWindow::Shared() {
    QPointer<KSErrListWindow>& window = SharedWindow();
    if (!window) {
        window = new KSErrListWindow();
        window->show();
    }
    return window;
}

KSErrListWindow* KSErrListWindow::Instance() { return SharedWindow(); }

KSErrListWindow::KSErrListWindow() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MC::ScriptCompileErrors());
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(400, 300);
    list_ = new QTreeWidget(this);
    list_->setGeometry(0, 0, 400, 300);
    list_->setColumnCount(3);
    list_->setHeaderLabels({MC::ScriptErrLineNumber(), MC::ScriptErrLine(), MC::ScriptErrError()});
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setDragDropMode(QAbstractItemView::NoDragDrop);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->header()->setSectionResizeMode(QHeaderView::Fixed);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    FitColumns();
}

void KSErrListWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The list must get its new size first, as FitColumns reads the width from it.
    list_->setGeometry(rect());
    FitColumns();
}

// 15%, 35% and 50% of the list's width (its own: the viewport is laid out
// only later).
void KSErrListWindow::FitColumns() {
    const int width = list_->contentsRect().width();
    list_->setColumnWidth(0, width * 15 / 100);
    list_->setColumnWidth(1, width * 35 / 100);
    // The last column takes the rest, so rounding leaves no gap: 398 gives 59, 139 and 200.
    list_->setColumnWidth(2, width - width * 15 / 100 - width * 35 / 100);
}

void KSErrListWindow::InitWithScript(const QString& source) {
    list_->clear();
    scr_ = script::SplitScriptLines(source);
}

QString KSErrListWindow::MessageFor(int64_t code) {
    return code > 0 ? MC::TextOf(QStringLiteral("ScriptErrList_%1").arg(code)) : QString();
}

// A line outside the source still gets its row, with the number but no text. The range is checked
// on the 64-bit value, before the cast.
void KSErrListWindow::AddErr(int64_t line, int64_t code) {
    const QString text = line >= 0 && line < scr_.size() ? scr_.at(qsizetype(line)) : QString();
    // Made with the list as parent, the item is appended to it and owned by it; clear() deletes
    // it.
    auto* row = new QTreeWidgetItem(list_);
    row->setText(0, QString::number(line));
    row->setText(1, text);
    row->setText(2, MessageFor(code));
}

} // namespace kavio
