// QuickLookWindow: the quick preview window of KavioQuickLookMng. It shows
// one item: the picture scaled to fit (never enlarged), upright by its EXIF
// orientation, on a dark ground; an item without a readable picture shows its
// icon and its name. Escape closes it. Main thread only.
#pragma once

#include "runtime/FolderItem.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace kavio {

class QuickLookWindow : public QWidget {
    Q_OBJECT

public:
    explicit QuickLookWindow(QWidget* parent = nullptr);

    // Loads the item and sizes the window to it (within most of the screen).
    void SetItem(const FolderItem& item);
    FolderItem Item() const { return item_; }
    // True while the window shows the item's picture (not its icon).
    bool ShowsPicture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The largest size the window takes on its screen.
    QSize MaxWindowSize() const;

    FolderItem item_;
    QImage picture_;
    QImage icon_;
};

} // namespace kavio
