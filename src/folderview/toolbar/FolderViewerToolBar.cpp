/*
 * Joins the toolbar to the shared store, the theme and the window's controller. Event_Open
 * prepares the bar in a fixed order: the window's handler, the child list, the label styles, then
 * the store and the first drawing. Event_ItemSelected later uses the controller that SetInterface
 * stored, and falls back to the application's document entry without one.
 */
#include "folderview/toolbar/FolderViewerToolBar.h"

#include "core/errors/ErrMng.h"
#include "model/KavioFolderMng.h"
#include "style/FittingFont.h"
#include "style/KavioStyle.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersHooks.h"

#include <QtWidgets/QLabel>

namespace kavio {

FolderViewerToolBar::FolderViewerToolBar(QWidget* parent) : ToolBarView(parent) {}

FolderViewerToolBar::~FolderViewerToolBar() = default;

void FolderViewerToolBar::SetInterface(const ViewerRef& viewer) { viewer_ = viewer; }

void FolderViewerToolBar::Event_Open() {
    Q_EMIT Open();
    childConts_.clear();
    // Collected after the signal, so controls that a directly connected handler adds are included;
    // grandchildren are not.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) childConts_.append(child);
    StyleLabels();
    const ToolBarStoreRef store = FolderViewerMng::ToolBarDB();
    const auto db = std::dynamic_pointer_cast<ToolBarDB>(store);
    // A missing store passes silently; only one of another type is logged. In both cases db is
    // null and the bar is attached to nothing.
    if (store && !db)
        ErrMng::LogError(QStringLiteral("FolderViewerToolBar"), QStringLiteral("Open: the toolbar store is no ToolBarDB"));
    SetTargetDB(db);
    Redraw();
}

void FolderViewerToolBar::StyleLabels() {
    const KavioStyleRef style = KavioStyle::StyleForPackage(QString::fromLatin1(kStylePackage));
    const QColor colour = style->PropColor(QStringLiteral("textColor")).ToQColor();
    const QString family = style->PropString(QStringLiteral("textFont"));
    const int64_t size = style->PropInteger(QStringLiteral("textSize"));
    for (const QPointer<QWidget>& child : childConts_) {
        auto* label = qobject_cast<QLabel*>(child.data());
        // Skips children that are no labels as well as those deleted since they were collected,
        // because the cast of a null pointer is null.
        if (!label) continue;
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
        QFont font = label->font();
        if (!family.isEmpty()) font.setFamily(family);
        if (size > 0) font.setPointSize(int(size));
        // Comes last because the fitting has to start from the family and size chosen above.
        label->setFont(FittingFont(font, label->text(), label->width()));
    }
}

void FolderViewerToolBar::Event_Paint(QPainter&) { lastPaintedWidth_ = width(); }

void FolderViewerToolBar::Event_ItemSelected(const KavioFileRef& target, const FolderItem& file, const FileStat& facts) {
    if (!target || !facts.exists) return;
    if (facts.isFolder && FolderViewerMng::ViewerMng_IsFolderCanOpenViewer(file, facts) && viewer_) {
        viewer_->Open(KavioFolderMng::NewKavioFolderForWindow(file));
        return;
    }
    KavioViewersHooks::OpenDocument(file);
}

} // namespace kavio
