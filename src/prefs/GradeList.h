// GradeList: a drawn one-column list of rows of equal height, each a text
// and an optional icon, at most one of them selected. The selected row is
// drawn on the list-row picture stretched over the row, its text white; the
// others have no background. A text wider than its row is drawn in a smaller
// size that holds it. A press selects the row under the mouse (its
// height alone decides) and raises Change; the list does not scroll, takes
// no keys and no focus.
//
// Rows can only be appended. ListIndex is -1 or a row, except where the
// owner assigns it directly (neither checked nor redrawn).
//
// Main thread only.
#pragma once

#include "runtime/Picture.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <vector>

namespace kavio {

class GradeList : public QWidget {
    Q_OBJECT
public:
    explicit GradeList(QWidget* parent = nullptr);

    // Height of every row in points; raised to 36 by Open when below 1.
    int64_t DefaultRowHeight = 0;
    // The selected row, -1 for none.
    int64_t ListIndex = 0;
    // Text size of the rows in points; 0 for the system's size.
    int64_t TextSize = 0;

    // The control's opening: fixes the row height, then raises Open (once).
    void RunOpen();

    void AddRow(const QString& text, const Picture& icon);
    void AddRow(const QString& text) { AddRow(text, nullptr); }
    // Nothing when index is ListIndex; else selects the row (none when out
    // of range), redraws and raises Change.
    void SelectAtIndex(int64_t index);
    int64_t Count() const { return static_cast<int64_t>(texts_.size()); }

Q_SIGNALS:
    void Open();
    void Change();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Redraw() { update(); }
    void PlotRow(int64_t row, QPainter& g, int width, int height);

    std::vector<Picture> icons_;
    QStringList texts_;
};

} // namespace kavio
