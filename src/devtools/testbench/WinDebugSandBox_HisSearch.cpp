#include "devtools/testbench/WinDebugSandBox_HisSearch.h"

#include "core/input/KeyTranslator.h"
#include "core/threads/MivoCallback.h"
#include "messages/MC.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/PlainText.h"
#include "runtime/SelectFolderDialog.h"
#include "search/IncrementalFileSearch.h"
#include "search/WinSearchResultList.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

const QString kHisSearchNone = QStringLiteral("(none)");

// "Photos(history)": the item's name and its result group.
QString HisSearchResultText(const KavioFileRef& item, const QString& type) {
    if (!item) return kHisSearchNone;
    return item->DisplayName() + QLatin1Char('(') + type + QLatin1Char(')');
}

} // namespace

WinDebugSandBox_HisSearch* WinDebugSandBox_HisSearch::Shared() {
    return ImplicitInstance<WinDebugSandBox_HisSearch>::Get();
}
WinDebugSandBox_HisSearch* WinDebugSandBox_HisSearch::Instance() {
    return ImplicitInstance<WinDebugSandBox_HisSearch>::Open();
}

WinDebugSandBox_HisSearch::WinDebugSandBox_HisSearch(ClockFn listClock) : listClock_(std::move(listClock)) {
    platformbench::SetUpBenchWindow(this, MC::DefaultFileName(), 600, 400);

    tfQuery_ = new QLineEdit(this);
    tfQuery_->setObjectName(QStringLiteral("TFQuery"));
    tfQuery_->setGeometry(334, 25, 186, 22);
    QPalette white = tfQuery_->palette();
    white.setColor(QPalette::Base, Qt::white);
    tfQuery_->setPalette(white);
    tfQuery_->installEventFilter(this);
    connect(tfQuery_, &QLineEdit::textChanged, this, [this] { TFQuery_TextChange(); });

    canvas1_ = new platformbench::BenchCanvas(this);
    canvas1_->setObjectName(QStringLiteral("Canvas1"));
    canvas1_->setGeometry(113, 12, 100, 100);

    pushButton1_ = new QPushButton(QStringLiteral("select"), this);
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setGeometry(220, 91, 80, 20);
    pushButton1_->setAutoDefault(false);
    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    lbFocus_ = PlainText::NewLabel(MC::DefaultFileName(), this);
    lbFocus_->setObjectName(QStringLiteral("LbFocus"));
    lbFocus_->setGeometry(321, 136, 199, 20);
    lbFocus_->setAutoFillBackground(true);
    lbFocus_->setTextInteractionFlags(Qt::NoTextInteraction);

    ifs_ = new IncrementalFileSearch(this);
    ifs_->setObjectName(QStringLiteral("IFS"));
    ifs_->setGeometry(92, 136, 198, 22);
    connect(ifs_, &IncrementalFileSearch::SearchFocused, this,
            [this](const KavioFileRef& item, const QString& type) { IFS_SearchFocused(item, type); });
    connect(ifs_, &IncrementalFileSearch::SearchSelected, this,
            [this](const KavioFileRef& item, const QString& type) { IFS_SearchSelected(item, type); });
    connect(ifs_, &IncrementalFileSearch::SearchCanceled, this, [this] { IFS_SearchCanceled(); });

    // Tab order as listed.
    setTabOrder(tfQuery_, pushButton1_);
    setTabOrder(pushButton1_, ifs_);
}

WinDebugSandBox_HisSearch::~WinDebugSandBox_HisSearch() {
    // A list still held goes with the window (it is a child window).
    tfQuery_->removeEventFilter(this);
}

// ---------------------------------------------------------------- TFQuery

WinSearchResultList* WinDebugSandBox_HisSearch::SearchWin() const { return searchWin_.data(); }

void WinDebugSandBox_HisSearch::OpenSearchWin() {
    searchWin_ = nullptr;
    holding_ = false;
    auto* list = new WinSearchResultList(this, listClock_);
    list->InitDefaultProvider(TargetFolder);
    list->OnFocus = MivoCallback::New(this, QStringLiteral("OnFocus"), {}, true);
    list->OnSelect = MivoCallback::New(this, QStringLiteral("OnSel"), {}, true);
    const QPoint corner = tfQuery_->mapToGlobal(QPoint(0, tfQuery_->height()));
    list->ShowAt(corner.x(), corner.y(), nullptr);
    // The bench and its field stay in front with the focus, the insertion
    // point at the end.
    show();
    raise();
    activateWindow();
    tfQuery_->setFocus(Qt::OtherFocusReason);
    tfQuery_->deselect();
    tfQuery_->setCursorPosition(int(tfQuery_->text().size()));
    searchWin_ = list;
    holding_ = true;
}

void WinDebugSandBox_HisSearch::DropSearchWin() {
    WinSearchResultList* list = searchWin_.data();
    searchWin_ = nullptr;
    holding_ = false;
    // Closing hides the list and deletes it once control is back in the
    // event loop, so a list inside its own call is never pulled away.
    if (list) list->close();
}

void WinDebugSandBox_HisSearch::TFQuery_TextChange() {
    if (!holding_ || !searchWin_ || searchWin_->IsClosed()) OpenSearchWin();
    searchWin_->DoSearch(tfQuery_->text());
}

bool WinDebugSandBox_HisSearch::TFQuery_KeyDown(const QString& key) {
    if (!holding_ || key.size() != 1) return false;
    WinSearchResultList* list = searchWin_.data();
    switch (key.at(0).unicode()) {
    case KeyTranslator::kUp:
        if (list) list->SelUp();
        return true;
    case KeyTranslator::kDown:
        if (list) list->SelDown();
        return true;
    case KeyTranslator::kReturn:
        if (list) list->DecideAndClose();
        return true;
    default: return false;
    }
}

void WinDebugSandBox_HisSearch::TFQuery_LostFocus() {
    if (!holding_) return;
    // The list is shown without activation and refuses the focus; where the
    // platform activates it all the same, the field loses nothing to it: the
    // bench comes back to the front and the list stays.
    if (searchWin_ && QApplication::activeWindow() == searchWin_.data()) {
        activateWindow();
        return;
    }
    DropSearchWin();
}

void WinDebugSandBox_HisSearch::TFQuery_Close() {
    if (holding_) DropSearchWin();
}

void WinDebugSandBox_HisSearch::OnFocus() {
    if (!searchWin_) return;
    const KavioFileRef item = searchWin_->GetSelected();
    lbFocus_->setText(item ? item->DisplayName() : kHisSearchNone);
}

void WinDebugSandBox_HisSearch::OnSel() {
    if (!searchWin_) return;
    const KavioFileRef item = searchWin_->GetSelected();
    // Closed here, inside the list's own choice, which closes it again to no
    // effect; it is deleted once control is back in the event loop.
    DropSearchWin();
    if (item) ShowBoxLater(item->DisplayName() + QStringLiteral(" selected"));
}

void WinDebugSandBox_HisSearch::ShowBoxLater(const QString& text) {
    // A modal box runs an event loop of its own, which may delete a list
    // closed meanwhile (a lost focus, its time-out) while that list is still
    // inside the call that reached us: the box waits until the call is over.
    QTimer::singleShot(0, this, [text] { platformbench::ShowBenchMessage(text); });
}

bool WinDebugSandBox_HisSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tfQuery_) {
        if (event->type() == QEvent::KeyPress) {
            const QString key = KeyTranslator::Key(*static_cast<QKeyEvent*>(event));
            if (!key.isEmpty() && TFQuery_KeyDown(key)) return true;
        } else if (event->type() == QEvent::FocusOut) {
            TFQuery_LostFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WinDebugSandBox_HisSearch::closeEvent(QCloseEvent* event) {
    TFQuery_Close();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- "select"

void WinDebugSandBox_HisSearch::PushButton1_Action() {
    SelectFolderDialog dialog;
    const FolderItem folder = dialog.ShowModal();
    if (folder.IsNull()) return;
    TargetFolder = KavioFolder::New(folder);
    TargetFolder->IconSize = 80;
    canvas1_->SetBackdrop(TargetFolder->Icon(true));
    ifs_->TargetFolder = TargetFolder;
}

// ---------------------------------------------------------------- IFS

void WinDebugSandBox_HisSearch::IFS_SearchFocused(const KavioFileRef& item, const QString& type) {
    lbFocus_->setText(HisSearchResultText(item, type));
}

void WinDebugSandBox_HisSearch::IFS_SearchSelected(const KavioFileRef& item, const QString& type) {
    ShowBoxLater(HisSearchResultText(item, type));
}

void WinDebugSandBox_HisSearch::IFS_SearchCanceled() { ShowBoxLater(QStringLiteral("Canceled!")); }

} // namespace kavio
