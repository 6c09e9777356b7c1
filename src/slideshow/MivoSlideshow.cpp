/*
 * Steers one slideshow: it makes the window and the control panel, changes the position, closes
 * both and finally lists or trashes the marked pictures. Moves end in GoAtIndex, which stores the
 * index in the shared settings and calls UpdateView, so that both windows refresh from there. An
 * ending runs from Close or WindowClosed through ClosePanel to FinishSoon, which queues OnFinish.
 * The window pointers are QPointers, which turn null when a window is destroyed, so they are
 * tested before use.
 */
#include "slideshow/MivoSlideshow.h"

#include "core/errors/ErrMng.h"
#include "core/threads/BackgroundThread.h"
#include "tasks/AppQuitLocker.h"
#include "core/errors/ModMessage.h"
#include "core/input/KeyTranslator.h"
#include "core/prefs/SpFolders.h"
#include "core/threads/WaitForWorker.h"
#include "messages/MC.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "platform/files/FileAction.h"
#include "slideshow/WinMivoSlideShow.h"
#include "slideshow/WinMivoSlideshowController.h"
#include "viewers/FolderViewerMng.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

namespace kavio {

// Leaves _Settings non-null, which the other methods rely on. The caller's object is shared, not
// copied, so moves and auto-play changes write into it.
MivoSlideshow::MivoSlideshow(MivoSlideshowSettingsRef settings)
    : _Settings(settings ? std::move(settings) : std::make_shared<MivoSlideshowSettings>()) {}

MivoSlideshow::~MivoSlideshow() = default;

MivoSlideshowRef MivoSlideshow::Create(MivoSlideshowSettingsRef settings, const Windows& windows) {
    // A shared_ptr has to own the show before the windows get it, since shared_from_this needs an
    // owner. The protected constructor rules out make_shared.
    MivoSlideshowRef show(new MivoSlideshow(std::move(settings)));
    WinMivoSlideShow* view = windows.view ? windows.view() : new WinMivoSlideShow();
    view->Init(show);
    show->_View = view;
    WinMivoSlideshowController* panel = windows.panel ? windows.panel() : new WinMivoSlideshowController();
    panel->Init(show);
    show->_ContView = panel;
    // Both windows open, fading in, as soon as they are made.
    view->Show();
    panel->Show();
    return show;
}

WinMivoSlideShow* MivoSlideshow::View() const { return _View.data(); }

WinMivoSlideshowController* MivoSlideshow::ControlPanel() const { return _ContView.data(); }

void MivoSlideshow::Show() {
    WinMivoSlideShow* view = View();
    if (!view) return;
    view->SetFullScreen(_Settings->IsFullScreen);
    UpdateView();
    view->Show();
    if (WinMivoSlideshowController* panel = ControlPanel()) panel->Show();
}

void MivoSlideshow::Start() {
    _Settings->IsAutoPlay = true;
    UpdateView();
}

void MivoSlideshow::Stop() {
    _Settings->IsAutoPlay = false;
    UpdateView();
}

// With repeat one picture is enough, as the move wraps back to it. Without repeat, 3 pictures at
// index 2 give 3 < 3, so there is no next.
bool MivoSlideshow::HasNext() const {
    const int64_t n = _Settings->Files()->Count();
    if (_Settings->IsRepeat) return n > 0;
    return _Settings->ImageIndex + 1 < n;
}

bool MivoSlideshow::HasPrev() const {
    if (_Settings->IsRepeat) return _Settings->Files()->Count() > 0;
    return _Settings->ImageIndex - 1 >= 0;
}

bool MivoSlideshow::GoNext() {
    if (!HasNext()) return false;
    const int64_t n = _Settings->Files()->Count();
    // Wraps past the end: 5 pictures at index 4 give (5 + 4 + 1) % 5 = 0.
    GoAtIndex(n == 0 ? 0 : (n + _Settings->ImageIndex + 1) % n);
    return false;
}

bool MivoSlideshow::KeyDown(const QString& key) {
    if (key.isEmpty()) return false;
    switch (key.at(0).unicode()) {
    case KeyTranslator::kLeft: GoPrev(); break;
    case KeyTranslator::kReturn:
        if (_Settings->IsAutoPlay) {
            _Settings->IsAutoPlay = false;
        } else {
            // Set before the move, so that the refresh made by GoAtIndex already finds auto-play
            // on.
            _Settings->IsAutoPlay = true;
            GoNext();
        }
        break;
    case KeyTranslator::kEscape: Close(); break;
    default: GoNext(); break;
    }
    return true;
}

bool MivoSlideshow::GoPrev() {
    if (!HasPrev()) return false;
    const int64_t n = _Settings->Files()->Count();
    // Adding n keeps the dividend from going negative, because % keeps its sign in C++: 5 pictures
    // at index 0 give (5 + 0 - 1) % 5 = 4, the last one.
    GoAtIndex(n == 0 ? 0 : (n + _Settings->ImageIndex - 1) % n);
    return false;
}

bool MivoSlideshow::GoAtIndex(int64_t index) {
    if (index < 0 || index >= _Settings->Files()->Count()) return false;
    _Settings->ImageIndex = index;
    UpdateView();
    return false;
}

KavioFileRef MivoSlideshow::CurrentFile() const {
    const int64_t i = _Settings->ImageIndex;
    if (i < 0 || i >= _Settings->Files()->Count()) return nullptr;
    return _Settings->Files()->GetFileAtIndex(int(i));
}

void MivoSlideshow::UpdateView() {
    if (WinMivoSlideShow* view = View()) view->StatusChanged();
    if (WinMivoSlideshowController* panel = ControlPanel()) panel->StatusChanged();
}

bool MivoSlideshow::IsClosed() const {
    WinMivoSlideShow* view = View();
    return !view || view->IsClosed();
}

bool MivoSlideshow::Close() {
    // Held while the windows close: they drop their references to the show.
    const MivoSlideshowRef self = shared_from_this();
    WinMivoSlideShow* view = View();
    if (view && !view->IsClosed()) {
        // Cleared before close(), so that calls coming back during it find the show closed and
        // UpdateView skips the window. The local pointer is read again afterwards, so the window
        // object must outlast close().
        _View = nullptr;
        view->close();
        if (view->IsClosed()) {
            ClosePanel();
            FinishSoon();
        } else {
            // It refused, or it fades out first.
            _View = view;
        }
    }
    if (IsClosed()) {
        _View = nullptr;
        ClosePanel();
        return true;
    }
    return false;
}

// Does not queue OnFinish; that is left to WindowClosed or Close, once the window really has
// closed.
void MivoSlideshow::WindowCloseRequested(bool closesNow) {
    ClosePanel();
    if (closesNow) _View = nullptr;
}

void MivoSlideshow::WindowClosed() {
    _View = nullptr;
    ClosePanel();
    FinishSoon();
}

void MivoSlideshow::ClosePanel() {
    WinMivoSlideshowController* panel = ControlPanel();
    // Forgotten before close(), so a nested ClosePanel finds no panel and does not close it twice.
    _ContView = nullptr;
    if (panel && !panel->IsClosed()) panel->close();
}

void MivoSlideshow::FinishSoon() {
    // Both Close and WindowClosed may come here for the same ending; the flag lets only the first
    // one through.
    if (finishing_) return;
    finishing_ = true;
    // Once the window's closing has completed; the show lives until then.
    QTimer::singleShot(0, QCoreApplication::instance(), [self = shared_from_this()] {
        // Set before OnFinish, which may wait in an event loop or ask a question, so HasFinished
        // is already true while that goes on.
        self->finished_ = true;
        self->OnFinish();
    });
}

void MivoSlideshow::OnFinish() {
    const KFListRef picked = _Settings->FilesHasMark(QStringLiteral("MarkPickup"));
    const KFListRef trashed = _Settings->FilesHasMark(QStringLiteral("MarkDelete"));
    if (picked->Count() > 0) {
        const QDateTime now = now_ ? now_() : QDateTime::currentDateTime();
        const QDate d = now.date();
        const QTime t = now.time();
        // Month, day, hour and minute are padded to two digits, so that names sort by time: 7
        // March at 9:05 gives the year followed by 0307_0905.
        const QString stamp = QStringLiteral("%1%2%3_%4%5")
                                  .arg(d.year())
                                  .arg(d.month(), 2, 10, QLatin1Char('0'))
                                  .arg(d.day(), 2, 10, QLatin1Char('0'))
                                  .arg(t.hour(), 2, 10, QLatin1Char('0'))
                                  .arg(t.minute(), 2, 10, QLatin1Char('0'));
        const FolderItem folder(SpFolders::Pickups());
        const QString name = FileAction::FindName(folder, MC::SlideShow() + stamp, QStringLiteral("pickup"));
        if (name.isEmpty()) {
            // No free name: opening the bare folder would open the pick-ups folder itself.
            ErrMng::LogError(QStringLiteral("MivoSlideshow.OnFinish"), QStringLiteral("no name for the pick-up list"));
        } else if (const ViewerRef viewer = FolderViewerMng::OpenNewFolderViewer(folder.Child(name))) {
            if (const auto list = std::dynamic_pointer_cast<KavioPickUpFolder>(viewer->Folder())) {
                // The picks are looked at on a worker, once the new window's
                // list is read. A picture marked for the trash as well must
                // be listed before it goes there: the question waits for
                // the list meanwhile, painting.
                const auto listed = std::make_shared<std::atomic<bool>>(false);
                // The callback holds its own reference to the flag, because without pictures
                // marked for deletion nothing waits here and this block ends first.
                list->MoveFIntoLater(picked->GetFileList()->GetFiles(), [listed](int) { listed->store(true); });
                if (trashed->Count() > 0) WaitInEventLoopUntil([&listed] { return listed->load(); });
            }
        }
    }
    if (trashed->Count() > 0) {
        const bool ok = ModMessage::Msg_ShowMessage(MC::FillCount(MC::Msg_Slideshow_HasTashMark(), MC::Msg_Slideshow_HasTashMark_One(), trashed->Count()),
                                                    MC::Msg_Slideshow_TrashMarkedFiles(), MC::OK(), MC::Cancel(), 1);
        if (ok) {
            // Moved on a worker: a disk that does not answer holds the move,
            // not the program.
            // The move holds the quit until it is done.
            StartDetachedBackgroundThread("kavio-slide-trash", [items = trashed->GetFileList()->GetFiles(),
                                                                quitLock = AppQuitLocker::Create()] {
                // Runs on the worker with captured values only and no reference back to the show.
                // A code other than Done is logged, not shown to the user.
                if (const int code = FileAction::MoveFilesToTrash(items); code != FileAction::Done)
                    ErrMng::LogError(QStringLiteral("MivoSlideshow.OnFinish"),
                                     QStringLiteral("not every marked file went to the trash (code %1)").arg(code));
            });
        }
    }
}

} // namespace kavio
