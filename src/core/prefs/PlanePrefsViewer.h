// PlanePrefsViewer: a developer window listing a settings document's name,
// version and every key with its value. PlanePrefDebugMng opens one.
#pragma once

#include <QtWidgets/QWidget>

class QTableWidget;

namespace kavio {

class PlanePrefs;

class PlanePrefsViewer : public QWidget {
    Q_OBJECT
public:
    explicit PlanePrefsViewer(QWidget* parent = nullptr);

    // Fills the list from the document (a snapshot) and shows the window. A
    // null document shows the window unchanged.
    void InitWithPPref(const PlanePrefs* doc);

    // The two-column list ("key", "value").
    QTableWidget* ListBox1() const { return list_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddRow(const QString& key, const QString& value);
    QTableWidget* list_;
};

namespace PlanePrefDebugMng {
// Opens a new viewer window on the document (one window per call); the window
// deletes itself when closed.
PlanePrefsViewer* OpenPlanePrefViewer(const PlanePrefs* doc);
} // namespace PlanePrefDebugMng

} // namespace kavio
