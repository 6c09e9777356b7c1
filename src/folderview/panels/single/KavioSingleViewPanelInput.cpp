// The single-picture panel's input: clicks on the overlay buttons, the
// cursor over them, the typed selection size and the keys.
#include "folderview/panels/single/KavioSingleViewPanel.h"

#include "core/errors/ModMessage.h"
#include "core/input/KeyTranslator.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "viewers/ViewerCommandHooks.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>

namespace kavio {

namespace {

constexpr ushort kReturn = 13, kDelete = 8, kLeft = 28, kRight = 29, kUp = 30, kDown = 31;

// The leading decimal number of a typed text, truncated; 0 when it has none.
int64_t LeadingInteger(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return 0;
    const double value = m.captured(0).trimmed().toDouble();
    if (!(value > -9.0e18 && value < 9.0e18)) return 0;
    return int64_t(value);
}

} // namespace

// ---------------------------------------------------------------- mouse

bool KavioSingleViewPanel::MouseDown(int64_t x, int64_t y) {
    setFocus(Qt::MouseFocusReason);
    const MivoImgViewButtonRef hit = toolButtons_.ButtonAt(x, y);
    if (!hit || !viewer_) return false;
    for (int id = 0; id < kButtonCount; ++id)
        if (ButtonOf(ButtonId(id)) == hit) return ButtonClicked(ButtonId(id));
    return false;
}

bool KavioSingleViewPanel::ButtonClicked(ButtonId id) {
    switch (id) {
    case kOpen: return ClickOpen();
    case kOpenInEditWindow: ViewerCommandHooks::ViewerOFI_Open(viewer_, false); return true;
    case kBackToList: BackToList(); return true;
    case kPrevious: MoveTo(firstNum_ - 1); return true;
    case kNext: MoveTo(firstNum_ + 1); return true;
    case kCopy: return ClickCopy();
    case kButtonCount: break;
    }
    return false;
}

namespace {

void OpenInSingleView(const ViewerRef& viewer, const FolderItem& folder) {
    viewer->Open(KavioFolderMng::NewKavioFolderForWindow(folder));
    if (const ViewerStatusRef status = viewer->Status()->GetStatus()) status->SingleView = true;
}

} // namespace

bool KavioSingleViewPanel::ClickOpen() {
    // A folder, or a link leading to one, as last seen.
    if (!lastF_ || !lastF_->LastKnownExists() || !lastF_->LastKnownPermissions().folder) return false;
    const FolderItem item = lastF_->LastKnownTrueItem();
    const ViewerRef viewer = viewer_; // opening may hand the panel another controller
    if (!lastF_->LastKnownIsAlias()) {
        OpenInSingleView(viewer, item);
        return true;
    }
    // A link: the window opens its target, which a worker finds (a disk that
    // does not answer holds the worker alone). The answer for a window
    // closed, or showing another folder, meanwhile is dropped.
    // The folder shown goes back whole to the main thread, where it is let go.
    StartDetachedBackgroundThread("kavio-open-link", [viewer = std::weak_ptr(viewer), shown = viewer->Folder(),
                                                      item]() mutable {
        FolderItem target;
        try {
            target = item.ResolveAlias();
        } catch (const std::exception&) {
            // Nothing to open: the click does nothing, as on a link gone.
        }
        MainThreadCallbackExecutor::Post([viewer = std::move(viewer), shown = std::move(shown), target] {
            const ViewerRef window = viewer.lock();
            if (!window || window->IsClosed() || window->Folder() != shown || target.IsNull()) return;
            OpenInSingleView(window, target);
        });
    });
    return true;
}

bool KavioSingleViewPanel::ClickCopy() {
    if (const Picture selected = SelectionImage())
        QGuiApplication::clipboard()->setImage(selected->Image());
    return true;
}

void KavioSingleViewPanel::BackToList() {
    const ViewerRef viewer = viewer_;
    ViewerCommandHooks::ViewerOFI_SetViewType(viewer, QString());
    viewer->Redraw();
}

void KavioSingleViewPanel::MoveTo(int64_t num) {
    const ViewerRef viewer = viewer_;
    viewer->SelectAtNum(num, false, true);
    viewer->Redraw(true);
}

void KavioSingleViewPanel::UpdateCursor() {
    const sPoint p = PointerInView();
    if (!MouseButtonDown() && toolButtons_.ButtonAt(p.x, p.y)) {
        ApplyCursor(Cursor::kFingerPointer);
        return;
    }
    MivoImgViewEdit::UpdateCursor();
}

int64_t KavioSingleViewPanel::InputValue(const QString& kind, int64_t value) {
    QString message;
    if (kind == QLatin1String("w")) message = MC::SelectionWidth();
    else if (kind == QLatin1String("h")) message = MC::SelectionHeight();
    else return 0;
    const QString answer =
        ModMessage::Msg_GetUserInputValue(QString::number(value), message, QStringLiteral("px"), window());
    return LeadingInteger(answer);
}

// ---------------------------------------------------------------- keys

void KavioSingleViewPanel::keyPressEvent(QKeyEvent* event) {
    // Accepted whatever the handler answers: an ignored key would travel to
    // the window, which hands its keys to the panel again.
    event->accept();
    const QString key = KeyTranslator::Key(*event);
    if (key.isEmpty()) return;
    // Command and Shift as the event reports them, for this key only.
    struct Restore {
        std::optional<Qt::KeyboardModifiers>& held;
        ~Restore() { held.reset(); }
    } restore{keyModifiers_};
    keyModifiers_ = event->modifiers();
    PostKeyEvent(key);
}

void KavioSingleViewPanel::inputMethodEvent(QInputMethodEvent* event) {
    event->accept();
    for (const QString& key : KeyTranslator::Keys(*event)) PostKeyEvent(key);
}

bool KavioSingleViewPanel::CommandDown() const {
    return keyModifiers_ ? keyModifiers_->testFlag(Qt::ControlModifier) : CommandKey();
}

bool KavioSingleViewPanel::ShiftDown() const {
    return keyModifiers_ ? keyModifiers_->testFlag(Qt::ShiftModifier) : ShiftKey();
}

bool KavioSingleViewPanel::PostKeyEvent(const QString& key) {
    if (key.isEmpty()) return false;
    const ushort k = key.size() == 1 ? key.at(0).unicode() : 0;
    if (k == kReturn && viewer_) ViewerCommandHooks::ViewerOFI_Open(viewer_, false);
    if (k >= kLeft && k <= kDown) {
        if (CommandDown() && !ShiftDown()) {
            if (viewer_) CommandArrow(k);
        } else {
            int64_t target = 0;
            if ((k == kLeft || k == kUp) && firstNum_ > 1) target = firstNum_ - 1;
            if ((k == kRight || k == kDown) && firstNum_ < Count()) target = firstNum_ + 1;
            if (target > 0) {
                if (viewer_) {
                    const ViewerRef viewer = viewer_;
                    if (viewer->SelectAtNum(target, false, true)) viewer->Redraw(true);
                }
                return true;
            }
        }
    }
    if (k == kDelete) {
        if (CommandDown()) {
            if (viewer_) ViewerCommandHooks::RunCommand(ViewerCommandHooks::ViewerCommand::TrashAll, viewer_);
        } else if (viewer_) {
            BackToList();
        }
    }
    if (key == QLatin1String(" ") || key == QString(QChar(0x3000))) {
        if (viewer_) ViewerCommandHooks::RunCommand(ViewerCommandHooks::ViewerCommand::QuickLook, viewer_);
    }
    return false;
}

// Command with an arrow: Left (and Up, where the folder has a parent) back
// to the grid, Right forward in the history, Down opens the selection.
bool KavioSingleViewPanel::CommandArrow(int key) {
    const ViewerRef viewer = viewer_;
    switch (key) {
    case kLeft: BackToList(); return true;
    case kRight: return viewer->History_Prev();
    case kUp:
        if (!CommandUpGoesBack()) return false;
        BackToList();
        return true;
    case kDown: ViewerCommandHooks::ViewerOFI_Open(viewer, false); return true;
    default: return false;
    }
}

bool KavioSingleViewPanel::CommandUpGoesBack() {
    const KavioFolderRef folder = CrFolder();
    if (!folder->LastKnownExists() || dynamic_cast<KavioPickUpFolder*>(folder.get())) return false;
    return !folder->LastKnownTrueItem().Parent().IsNull();
}

} // namespace kavio
