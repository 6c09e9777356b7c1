#include "app/shell/TestGrab.h"

#include "app/shell/FsGuardHook.h"
#include "core/prefs/SpFolders.h"

#include "devtools/UIBlockingRecorder.h"
#include "folderview/panels/KavioFileView.h"
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "folderview/tabs/FolderViewerTabItem.h"
#include "folderview/tabs/MivoTabBar.h"
#include "folderview/toolbar/ToolBarView.h"
#include "folderview/window/ViewerBaseWindow.h"
#include "folderview/window/ViewerContentsUpdater.h"
#include "model/KavioFolder.h"
#include "picture/viewer/WinPictureViewer.h"
#include "runtime/menus/MenuItem.h"
#include "runtime/menus/Menus.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/PictureViewerMng.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeView>

namespace kavio::TestGrab {

namespace {

// An item's name as the program last knew it: the probe and the screenshots'
// reports ask no disk (one that hangs would hold the journey's own tools),
// where the item's DisplayName looks whether it is still there.
QString KnownName(const KavioFile& file) {
    const FolderItem known = file.LastKnownItem();
    return known.IsNull() ? QString() : SpFolders::DisplayNameOf(known);
}

constexpr int kTickMs = 100;
// The probe's account of the main thread: a tick every 10 ms, a minute of
// them between two answers.
constexpr int kBlockingPeriodMs = 10;
constexpr int kBlockingCount = 6000;
constexpr int kLimitMs = 60000;
// Ticks the window must stay complete before the picture: the last cells'
// repaints come after their previews.
constexpr int kSettleTicks = 5;

// The front folder window when its visible cells are all drawn as they will
// stay: with their previews, or once their preview tasks ended (a file that
// is not a picture shows its icon).
ViewerBaseWindow* CompleteFrontWindow() {
    const ViewerRef viewer = FolderViewerMng::GetFrontViewer();
    if (!viewer) return nullptr;
    auto* window = qobject_cast<ViewerBaseWindow*>(viewer->ViewerWindow());
    if (!window || !window->isVisible()) return nullptr;
    const ViewerContentsUpdater* updater = window->Updater();
    const KavioFolderRef folder = viewer->Folder();
    if (!updater || !folder || updater->IsLoading()) return nullptr;
    const MivoRange& range = updater->LastRange();
    const int count = folder->Count();
    if (count == 0 || range.EndPos < range.StartPos) return nullptr;
    // A finished task has drawn what its cell keeps: a preview, or for a file
    // that is no picture the icon its preview gave (or none at all).
    QSet<QByteArray> finished;
    for (const TLoadFilePreviewRef& task : updater->LastTasks())
        if (task && task->IsFinished()) finished.insert(task->ParamItem().PathBytes());
    for (int64_t n = std::max<int64_t>(1, range.StartPos); n <= std::min<int64_t>(count, range.EndPos); ++n) {
        const KavioFileRef file = folder->GetContentsAtNum(int(n));
        if (file && !file->IsPreviewLoaded() && !finished.contains(file->LastKnownItem().PathBytes()))
            return nullptr;
    }
    return window;
}

// The front picture window once its picture is on show, read whole.
WinPictureViewer* CompletePictureWindow() {
    const PictureViewerRef viewer = PictureViewerMng::GetFrontViewer();
    if (!viewer) return nullptr;
    auto* window = qobject_cast<WinPictureViewer*>(viewer->ViewerWindow());
    if (!window || !window->isVisible() || !window->MView()->Image()) return nullptr;
    // Not while the picture is read: the view shows only part of it.
    if (const PictureViewerStatusRef tab = window->CurrentStatus(); tab && tab->IsReading()) return nullptr;
    return window;
}

void Save(QWidget* window, const QMenuBar* menuBar, const QString& path) {
    window->grab().toImage().save(path, "PNG");
    QFile report(path + QStringLiteral(".txt"));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QString text = QStringLiteral("title=") + window->windowTitle() + QLatin1Char('\n');
    if (const ViewerRef viewer = qobject_cast<ViewerBaseWindow*>(window) ? FolderViewerMng::GetFrontViewer() : nullptr)
        if (const KavioFolderRef folder = viewer->Folder())
            text += QStringLiteral("folder=") + folder->LastKnownItem().NativePath() + QLatin1Char('\n');
    if (const auto* tabs = window->findChild<MivoTabBar*>())
        for (const MivoTabItemRef& tab : tabs->GetTabArr()) {
            // The title a folder tab draws: its folder's name, else its own.
            const auto* folderTab = dynamic_cast<const FolderViewerTabItem*>(tab.get());
            const KavioFileRef target = folderTab ? folderTab->TargetKF() : nullptr;
            text += QStringLiteral("tab=") + (target ? KnownName(*target) : tab->Title) + QLatin1Char('\n');
        }
    // The menu titles the window shows, and the members of the Picture
    // menu's plug-in list.
    if (const QMenuBar* bar = menuBar)
        for (const QAction* title : bar->actions()) text += QStringLiteral("menu=") + title->text() + QLatin1Char('\n');
    if (const MenuItem* plugins = Menus::Item(QStringLiteral("MPicPlugin")))
        for (int64_t i = 0; i < plugins->Count(); ++i)
            if (const MenuItem* item = plugins->Child(i); item && item->Index >= 1)
                text += QStringLiteral("plugin=") + item->Caption() + QLatin1Char('\n');
    report.write(text.toUtf8());
}

// ---- the journeys' probe

constexpr int kProbeTickMs = 100;
// Rows of one list or table written at most: enough for any dialog.
constexpr int kProbeMaxRows = 400;

QString ProbeRect(const QWidget* widget) {
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("@%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(widget->width()).arg(widget->height());
}

// One line, whatever the text holds.
QString ProbeFlat(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// One row and, in a tree, the rows of its expanded children below it, while
// the budget of rows lasts.
void ProbeRow(const QAbstractItemView* view, const QModelIndex& index, int& budget, QString& out) {
    if (budget <= 0) return;
    --budget;
    const QAbstractItemModel* model = view->model();
    QStringList cells;
    for (int column = 0; column < model->columnCount(index.parent()); ++column)
        cells << ProbeFlat(model->index(index.row(), column, index.parent()).data(Qt::DisplayRole).toString());
    const QRect box = view->visualRect(index);
    const QPoint at = view->viewport()->mapToGlobal(box.topLeft());
    out += QStringLiteral("  item=%1@%2,%3,%4,%5\n")
               .arg(cells.join(QLatin1Char('\t')))
               .arg(at.x())
               .arg(at.y())
               .arg(box.width())
               .arg(box.height());
    const auto* tree = qobject_cast<const QTreeView*>(view);
    if (!tree || !tree->isExpanded(index)) return;
    for (int row = 0; row < model->rowCount(index) && budget > 0; ++row)
        ProbeRow(view, model->index(row, 0, index), budget, out);
}

void ProbeItems(const QAbstractItemView* view, QString& out) {
    const QAbstractItemModel* model = view->model();
    if (!model) return;
    // The rows of the top level and, in a tree, those shown below expanded
    // rows, in the order they show: enough for the lists, tables and the
    // folder tree.
    int budget = kProbeMaxRows;
    for (int row = 0; row < model->rowCount() && budget > 0; ++row) ProbeRow(view, model->index(row, 0), budget, out);
}

// The selected rows of a list: the row a drag over it highlights, too.
void ProbeChosen(const QAbstractItemView* view, QString& out) {
    const QItemSelectionModel* selection = view->selectionModel();
    if (!selection) return;
    for (const QModelIndex& index : selection->selectedRows()) {
        const QRect box = view->visualRect(index);
        const QPoint at = view->viewport()->mapToGlobal(box.topLeft());
        out += QStringLiteral("  chosen=%1@%2,%3,%4,%5\n")
                   .arg(ProbeFlat(index.data(Qt::DisplayRole).toString()))
                   .arg(at.x())
                   .arg(at.y())
                   .arg(box.width())
                   .arg(box.height());
    }
}

// A toolbar: the bar itself ("toolbar=" and its number of items) and each
// item shown on it by the name of what it stands for ("tool=").
void ProbeToolBar(const ToolBarView* bar, QString& out) {
    const ToolBarDBRef& store = bar->DB();
    const QPoint origin = bar->mapToGlobal(QPoint(0, 0));
    out += QStringLiteral("  toolbar=%1@%2,%3,%4,%5\n")
               .arg(store ? int64_t(store->Items.size()) : 0)
               .arg(origin.x())
               .arg(origin.y())
               .arg(bar->width())
               .arg(bar->height());
    if (!store) return;
    for (const ToolBarItemRef& item : store->Items) {
        if (!item || !item->Visible) continue;
        const KavioFileRef target = item->GetKFItem();
        out += QStringLiteral("  tool=%1@%2,%3,%4,%5\n")
                   .arg(ProbeFlat(target ? KnownName(*target) : QString()))
                   .arg(origin.x() + bar->MarginLeftPx + item->Left)
                   .arg(origin.y())
                   .arg(item->Width)
                   .arg(std::min<int64_t>(item->Height, bar->height()));
    }
}

// The tabs of a folder or picture window's tab bar by their titles, where
// the bar lays them out ("tabitem=").
void ProbeTabItems(const MivoTabBar& bar, QString& out) {
    for (const MivoTabItemRef& tab : bar.GetTabArr()) {
        const QPoint at = bar.mapToGlobal(QPoint(tab->Left, 0));
        out += QStringLiteral("  tabitem=%1@%2,%3,%4,%5\n")
                   .arg(ProbeFlat(tab->Title))
                   .arg(at.x())
                   .arg(at.y())
                   .arg(tab->Width)
                   .arg(tab->Height);
    }
}

// The cells of a grid's last paint by their items' names ("cell="); for a
// grid without cells, the text it shows in their place ("unlisted=").
void ProbeCells(KavioFileViewPanel& grid, QString& out) {
    const int64_t count = grid.Count();
    const KavioFolderRef folder = grid.CrFolder();
    if (count == 0) {
        const QString text = folder ? KavioFileViewPanel::UnlistedText(*folder) : QString();
        if (!text.isEmpty()) out += QStringLiteral("  unlisted=%1\n").arg(ProbeFlat(text));
        return;
    }
    const QPoint origin = grid.mapToGlobal(QPoint(0, 0));
    for (int64_t n = std::max<int64_t>(1, grid.PrShowingFNum); n <= std::min(count, grid.PrShowingTNum); ++n) {
        const KavioFileRef file = folder->GetContentsAtNum(int(n));
        const KavioFileViewPtr view = file ? KavioFileView::Of(*file) : nullptr;
        if (!view) continue;
        out += QStringLiteral("  cell=%1@%2,%3,%4,%5\n")
                   .arg(ProbeFlat(KnownName(*file)))
                   .arg(origin.x() + view->Left)
                   .arg(origin.y() + view->Top)
                   .arg(view->Width)
                   .arg(view->Height);
    }
}

void ProbeAction(const char* kind, const QWidget* owner, const QAction* action, const QRect& box, QString& out) {
    QString text = action->text();
    // The caption without its mnemonic's mark: "ファイル(&F)" reads "ファイル",
    // "&File" "File".
    static const QRegularExpression bracketed(QStringLiteral("\\(&[^&]\\)$"));
    text.remove(bracketed);
    text.remove(QLatin1Char('&'));
    const QPoint at = owner->mapToGlobal(box.topLeft());
    out += QStringLiteral("  %1=%2@%3,%4,%5,%6\n")
               .arg(QLatin1String(kind))
               .arg(ProbeFlat(text))
               .arg(at.x())
               .arg(at.y())
               .arg(box.width())
               .arg(box.height());
}

void ProbeWidget(QWidget* widget, QString& out) {
    const auto line = [&](const char* kind, const QString& text) {
        out += QStringLiteral("  ") + QLatin1String(kind) + QLatin1Char('=') + ProbeFlat(text) + ProbeRect(widget) +
               QLatin1Char('\n');
    };
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (!label->text().isEmpty()) line("label", label->text());
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        line("edit", edit->text());
    } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget)) {
        line("edit", text->toPlainText());
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        line("edit", rich->toPlainText());
    } else if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
        line("check", (check->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + check->text());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        // A button that shows a picture only, by its name.
        const QString name = button->objectName();
        line("button", button->text().isEmpty() && !name.isEmpty() ? QLatin1Char('#') + name : button->text());
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        line("combo", combo->currentText());
    } else if (const auto* slider = qobject_cast<const QAbstractSlider*>(widget)) {
        if (!qobject_cast<const QScrollBar*>(widget))
            line("slider", QStringLiteral("%1 of %2..%3").arg(slider->value()).arg(slider->minimum()).arg(slider->maximum()));
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect box = tabs->tabRect(i);
            const QPoint at = tabs->mapToGlobal(box.topLeft());
            out += QStringLiteral("  tabbar=%1@%2,%3,%4,%5\n")
                       .arg(ProbeFlat(tabs->tabText(i)))
                       .arg(at.x())
                       .arg(at.y())
                       .arg(box.width())
                       .arg(box.height());
        }
    } else if (qobject_cast<const QHeaderView*>(widget)) {
        // A table's heading: its rows are the table's, written with it.
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        line("list", QLatin1String(view->metaObject()->className()));
        ProbeItems(view, out);
        ProbeChosen(view, out);
    } else if (const auto* bar = qobject_cast<const ToolBarView*>(widget)) {
        ProbeToolBar(bar, out);
    } else if (const auto* tabs = qobject_cast<const MivoTabBar*>(widget)) {
        ProbeTabItems(*tabs, out);
    } else if (auto* grid = qobject_cast<KavioFileViewPanel*>(widget)) {
        ProbeCells(*grid, out);
    } else if (const auto* bar = qobject_cast<const QMenuBar*>(widget)) {
        for (QAction* title : bar->actions()) ProbeAction("menu", bar, title, bar->actionGeometry(title), out);
    }
}

// A menu's items with where they lie: "action=" for an item that can be
// chosen, "disabled=" for one that cannot.
void ProbeMenu(const QMenu* menu, QString& out) {
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isVisible())
            ProbeAction(action->isEnabled() ? "action" : "disabled", menu, action, menu->actionGeometry(action), out);
}

// The widget that a drag over the program's windows is over now, as the
// drags' own events tell: the drag-enter and drag-move events go to it (and
// to its parents while it ignores them).
class DragWatcher : public QObject {
public:
    using QObject::QObject;
    QPointer<QWidget> over;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (auto* widget = qobject_cast<QWidget*>(receiver)) over = widget;
            break;
        case QEvent::DragLeave:
        case QEvent::Drop:
            over.clear();
            break;
        default:
            break;
        }
        return false;
    }
};

DragWatcher* Watcher() {
    static QPointer<DragWatcher> watcher;
    if (!watcher) {
        watcher = new DragWatcher(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
    }
    return watcher;
}

// "dragover=" with the class of the widget a drag is over (a scroll area's
// for its viewport), when it lies in this window.
void ProbeDragOver(const QWidget* window, QString& out) {
    const QWidget* over = Watcher()->over;
    if (!over || over->window() != window) return;
    if (over->objectName() == QLatin1String("qt_scrollarea_viewport") && over->parentWidget())
        over = over->parentWidget();
    out += QStringLiteral("  dragover=") + QLatin1String(over->metaObject()->className()) + ProbeRect(over) +
           QLatin1Char('\n');
}

QString ProbeWindows() {
    QString out;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        out += QStringLiteral("window=") + ProbeFlat(window->windowTitle()) + QLatin1Char('\n');
        out += QStringLiteral("  class=") + QLatin1String(window->metaObject()->className()) + QLatin1Char('\n');
        out += QStringLiteral("  geometry=") + ProbeRect(window).mid(1) + QLatin1Char('\n');
        // The X window, where the server says the window stands (the place
        // above is the program's idea of it, which lags behind the window
        // manager's placing).
        if (const WId id = window->internalWinId()) out += QStringLiteral("  xid=%1\n").arg(id);
        if (window->isActiveWindow()) out += QStringLiteral("  active=1\n");
        // The control that has the keys in this window.
        if (const QWidget* focus = window->focusWidget())
            out += QStringLiteral("  focus=") + QLatin1String(focus->metaObject()->className()) + ProbeRect(focus) +
                   QLatin1Char('\n');
        if (const ViewerRef viewer = FolderViewerMng::ViewerMng_GetViewerFromWindow(window)) {
            if (const KavioFolderRef folder = viewer->Folder())
                out += QStringLiteral("  folder=") + folder->LastKnownItem().NativePath() + QLatin1Char('\n');
            if (const auto* tabs = window->findChild<MivoTabBar*>())
                for (const MivoTabItemRef& tab : tabs->GetTabArr()) {
                    const auto* folderTab = dynamic_cast<const FolderViewerTabItem*>(tab.get());
                    const KavioFileRef target = folderTab ? folderTab->TargetKF() : nullptr;
                    out += QStringLiteral("  tab=") + (target ? KnownName(*target) : tab->Title) +
                           QLatin1Char('\n');
                }
            if (const KFListRef selection = viewer->Selection())
                for (int i = 0; i < selection->Count(); ++i)
                    if (const KavioFileRef file = selection->GetFileAtIndex(i))
                        out += QStringLiteral("  selected=") + KnownName(*file) + QLatin1Char('\n');
        }
        // The size of the picture a picture window's view shows (a stand-in
        // is smaller than the picture itself).
        if (const auto* pictureWindow = qobject_cast<const WinPictureViewer*>(window))
            if (const Picture& shown = pictureWindow->MView()->Image())
                out += QStringLiteral("  picture=%1x%2\n").arg(shown->Width()).arg(shown->Height());
        // A drag started in this window and not dropped yet.
        if (!window->findChildren<QDrag*>().isEmpty()) out += QStringLiteral("  dragging=1\n");
        ProbeDragOver(window, out);
        if (const auto* menu = qobject_cast<const QMenu*>(window)) ProbeMenu(menu, out);
        // A dialog parented to the window is a window of its own, written
        // in its own block: its widgets are not the window's.
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->window() == window && child->isVisibleTo(window)) ProbeWidget(child, out);
    }
    return out;
}

} // namespace

void StartProbeIfAsked() {
    const QString path = qEnvironmentVariable("KAVIO_TEST_PROBE");
    if (path.isEmpty()) return;
    Watcher();
    auto* blocking = new UIBlockingRecorder(QCoreApplication::instance());
    blocking->Start(kBlockingPeriodMs, kBlockingCount);
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [path, blocking] {
        const QString ask = path + QStringLiteral(".ask");
        if (!QFile::exists(ask)) return;
        // A block that has just ended counts in this answer even when this
        // timer comes before the recorder's late tick.
        blocking->Event_Action();
        // What the windows show is asked as the program has it; the calls
        // that makes are the probe's, not the program's.
        const FsGuardHook::Unwatched probing;
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(QStringLiteral("longest_block=%1\n").arg(qRound(blocking->LongestMs())).toUtf8());
            out.write(ProbeWindows().toUtf8());
            out.commit();
        }
        blocking->Start(kBlockingPeriodMs, kBlockingCount);
        QFile::remove(ask);
    });
    timer->start(kProbeTickMs);
}

void StartIfAsked(std::function<void()> quit) {
    const QString path = qEnvironmentVariable("KAVIO_TEST_GRAB");
    if (path.isEmpty()) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto settled = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, settled, path, quit] {
        // A picture window opened from the documents goes first.
        WinPictureViewer* picture = CompletePictureWindow();
        ViewerBaseWindow* window = picture ? nullptr : CompleteFrontWindow();
        *settled = window || picture ? *settled + 1 : 0;
        if ((window || picture) && *settled >= kSettleTicks) {
            timer->stop();
            if (picture)
                Save(picture, picture->WindowMenuBar(), path);
            else
                Save(window, window->WindowMenuBar(), path);
            quit();
        } else if (clock->elapsed() > kLimitMs) {
            timer->stop();
            quit();
        }
    });
    timer->start(kTickMs);
}

} // namespace kavio::TestGrab
