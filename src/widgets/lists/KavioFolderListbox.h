// KavioFolderListbox: the list of one folder's items in the side bar of the
// folder window (single-picture view): one row per item with a small icon
// (the thumbnail of a picture, the desktop icon of anything else) and the
// item's name, drawn in the look of the style package
// "app.folderView.preview.list".
//
// The list keeps only as many rows as the folder has items; names are read
// when a row is painted. Icons are cached per row together with the file
// and the modification time they were made for, and made again when either
// differs. Icons are never made while painting: before each paint the list
// tells the preview service (PreviewService) its visible rows and the icon
// edge; the service makes the missing icons on its workers, drops those of
// rows scrolled past, and hands each icon back on the main thread, where the
// row is painted again. A refresh of the folder adds or removes rows at the
// end instead of rebuilding the list.
//
// It has one column and no header, border or grid lines, a vertical scroll
// bar shown only when needed, single selection and a transparent background;
// it starts hidden. The look is taken from the style when the list first
// opens (is first shown); a later theme change does not reach it.
//
// Main thread only; GetIcon runs on the preview service's workers.
#pragma once

#include "model/KavioFile.h"
#include "model/KavioFolder.h"
#include "model/previews/PreviewService.h"
#include "runtime/Picture.h"
#include "widgets/lists/SidePreviewIF.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QListView>
#include <memory>
#include <vector>

namespace kavio {

class KavioStyleGraphics;

class KavioFolderListbox : public QListView, public SidePreviewIF {
    Q_OBJECT
public:
    static constexpr const char* kPackage = "app.folderView.preview.list";

    explicit KavioFolderListbox(QWidget* parent = nullptr);
    ~KavioFolderListbox() override;

    // Makes the icon of a row of the given height: the thumbnail of a
    // picture fitted into a (height - 2) square, else the desktop icon drawn
    // into a new square picture of that size. Worker threads.
    static Picture GetIcon(const KavioFileRef& file, int rowHeight);

    // The folder shown. Writing another folder records its modification time
    // and brings the rows in line; writing the same folder does nothing, and
    // writing none empties the list.
    KavioFolderRef Folder() const { return _Folder; }
    void Folder(const KavioFolderRef& folder);
    // True when a folder is set and its modification time differs from the
    // one recorded at the last refresh.
    bool IsChanged() const;

    // SidePreviewIF.
    // Forgets the target (SetFile with none, so FileChanged is raised) and
    // accepts any file.
    bool AcceptFile(const KavioFileRef& file) override;
    KavioFileRef GetTarget() const override { return TargetEF; }
    void SetFile(const KavioFileRef& file) override;
    // Writes Folder, refreshes the rows, raises FolderChanged.
    void SetFolder(const KavioFolderRef& folder) override;
    QWidget* ViewObject() override { return this; }
    KavioFolderRef GetFolder() const override { return _Folder; }
    // Refreshes the rows when IsChanged.
    void UpdateFolder() override;

    int RowCount() const { return int(rows_.size()); }
    // Every row's height: the style's text size + 12.
    int RowHeight() const { return rowHeight_; }
    // The selected row, -1 when none; setting -1 clears the selection.
    int ListIndex() const;
    void SetListIndex(int row);
    // The text the row showed when it was last painted.
    QString CellText(int row) const;
    // The cached icon of a row (none while it is being made), and the
    // modification time it was made for.
    Picture RowIcon(int row) const;
    double RowTag(int row) const;
    QColor FillColor() const { return FillColor_; }
    QColor TextColor() const { return TextColor_; }
    // True once the look has been taken from the style.
    bool IsOpen() const { return opened_; }

Q_SIGNALS:
    void FileChanged();
    void FolderChanged();
    void Open();
    // The selection changed.
    void Change();

protected:
    // Paints the row's background: the fill colour, and on the selected row
    // a pill in the system's selection colour right of the icon. True: the
    // list paints no background of its own.
    virtual bool Event_CellBackgroundPaint(QPainter& g, int row, int column, const QRect& cell);
    // Paints the row's icon (asked for when missing) and name; the name's
    // baseline is at y. False when the row shows nothing of the folder's.
    virtual bool Event_CellTextPaint(QPainter& g, int row, int column, int x, int y, const QRect& cell);
    // Takes the look from the style, then raises Open.
    virtual void Event_Open();

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class RowModel;
    class RowDelegate;
    // One row: the text it showed last, its icon and what the icon was made for.
    struct Row {
        QString text;
        Picture icon;
        std::weak_ptr<KavioFile> iconFile;
        bool hasTag = false;
        double tag = 0; // the modification time the icon was made for
    };

    void UpdateList();
    KavioStyleGraphics& StyleGraphics();
    void PaintRow(QPainter& g, const QRect& rect, int row);
    // Tells the preview service the visible rows (before painting).
    void ShowVisibleIcons();
    // An icon the preview service made.
    void TakeIcon(const PreviewDelivery& delivery);

    KavioFolderRef _Folder;
    KavioFileRef TargetEF;
    QColor FillColor_{0, 0, 0};
    QColor TextColor_{0, 0, 0};
    std::unique_ptr<KavioStyleGraphics> SG;
    double _FolderTotalSecond = 0;
    int rowHeight_ = 12;
    QFont font_;
    bool opened_ = false;

    std::vector<Row> rows_;
    RowModel* model_ = nullptr;
    RowDelegate* delegate_ = nullptr;
    std::unique_ptr<PreviewClient> previews_;
};

} // namespace kavio
