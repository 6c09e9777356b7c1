/*
 * Shows a settings document as a read-only table in a window. OpenPlanePrefViewer creates the
 * window, and InitWithPPref refills the table through AddRow. The rows hold copies of the texts,
 * so later changes to the document do not appear until InitWithPPref is called again.
 */
#include "core/prefs/PlanePrefsViewer.h"

#include "core/prefs/PlanePrefs.h"
#include "messages/MC.h"
#include "runtime/PlainText.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>

namespace kavio {

PlanePrefsViewer::PlanePrefsViewer(QWidget* parent) : QWidget(parent, Qt::Window), list_(new QTableWidget(this)) {
    setWindowTitle(MC::UntitledPpref());
    resize(439, 311);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    // Matches resizeEvent at the starting size: 311 - 13 = 298.
    list_->setGeometry(0, -1, 439, 298);
    list_->setColumnCount(2);
    list_->setHorizontalHeaderLabels({QStringLiteral("key"), QStringLiteral("value")});
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void PlanePrefsViewer::AddRow(const QString& key, const QString& value) {
    // The count before the insertion is the index of the new last row. The table takes ownership
    // of both items.
    const int row = list_->rowCount();
    list_->insertRow(row);
    list_->setItem(row, 0, new QTableWidgetItem(key));
    list_->setItem(row, 1, new QTableWidgetItem(value));
}

void PlanePrefsViewer::InitWithPPref(const PlanePrefs* doc) {
    if (doc) {
        // Drops the rows of an earlier call, so that a second document replaces the first; the
        // column headers stay.
        list_->setRowCount(0);
        AddRow(QStringLiteral("Name"), doc->Name());
        AddRow(QStringLiteral("Version"), QString::number(doc->Version()));
        for (int64_t i = 0; i < doc->Count(); ++i) {
            const QString key = doc->GetKeyAtIndex(i);
            AddRow(key, doc->GetPrefForKey(key));
        }
        // Titled by its file's name, without asking the disk again: the
        // document was read from it.
        const FolderItem file = doc->PrefFile();
        // A document without a file leaves the present title standing.
        if (!file.IsNull()) setWindowTitle(PlainText::WindowTitle(file.Name()));
    }
    show();
}

void PlanePrefsViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The list keeps its margins to all four sides.
    list_->setGeometry(0, -1, width(), height() - 13);
}

namespace PlanePrefDebugMng {
PlanePrefsViewer* OpenPlanePrefViewer(const PlanePrefs* doc) {
    auto* viewer = new PlanePrefsViewer();
    // The window has no parent to delete it. The returned pointer is therefore dead once the
    // window has been closed and deleted.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->InitWithPPref(doc);
    return viewer;
}
} // namespace PlanePrefDebugMng

} // namespace kavio
