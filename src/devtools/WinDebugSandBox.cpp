/*
 * Runs a fixed-size window of test buttons, some acting right here and the others calling openers
 * that are registered by caption. The caption is the key throughout: CreateControls files each
 * button under it, RefreshOpeners enables buttons by it and Pressed picks the action by it. The
 * openers live in a map outside the window, so they can be registered before it exists and remain
 * after it is gone. Apart from the buttons, an event filter on the text field shows the character
 * code of each key typed there.
 */
#include "devtools/WinDebugSandBox.h"

#include "core/errors/ModMessage.h"
#include "core/input/KeyTranslator.h"
#include "core/util/DebugStopwatch.h"
#include "messages/MC.h"
#include "model/KFList.h"
#include "model/KavioFile.h"
#include "model/KavioFolder.h"
#include "picture/viewer/PictureViewerInterface.h"
#include "platform/files/BasicFileInfo.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/OpenDialog.h"
#include "runtime/PlainText.h"
#include "runtime/RuntimeStats.h"
#include "slideshow/MivoSlideshow.h"
#include "viewers/FolderViewerMng.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

// The map is built on first use, so SetOpener works however early in the program it is called.
QHash<QString, WinDebugSandBox::Opener>& sandBoxOpeners() {
    static QHash<QString, WinDebugSandBox::Opener> openers;
    return openers;
}

// The buttons that act in place rather than open a registered window.
bool SandBoxActsInPlace(const QString& caption) {
    // Keep these captions in step with the branches of Pressed and the tables in CreateControls,
    // odd spelling included. RefreshOpeners leaves these buttons alone; one missing from this list
    // would be disabled for want of an opener.
    return caption == QLatin1String("Start") || caption == QLatin1String("Stop") ||
           caption == QLatin1String("Rumtime.ObjectCount") || caption == QLatin1String("Label") ||
           caption == QLatin1String("PictureViewer") || caption == QLatin1String("SlideShow");
}

void SandBoxShowMessage(const QString& text) {
    MessageRequest request;
    request.message = text;
    request.action = QStringLiteral("OK");
    ModMessage::Msg_ShowRequest(request);
}

} // namespace

WinDebugSandBox* WinDebugSandBox::Shared() { return ImplicitInstance<WinDebugSandBox>::Get(); }
WinDebugSandBox* WinDebugSandBox::Instance() { return ImplicitInstance<WinDebugSandBox>::Open(); }

// CustomizeWindowHint drops the default decorations, so only the hints listed apply. There is no
// maximise button, in keeping with the fixed size set below.
WinDebugSandBox::WinDebugSandBox()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(MC::Bench_DebugMenu());
    setFixedSize(408, 533);
    // Must come before RefreshOpeners, which walks the buttons made here.
    CreateControls();
    RefreshOpeners();
}

// An empty opener removes the entry, and a second one for the same caption replaces the first.
void WinDebugSandBox::SetOpener(const QString& caption, Opener opener) {
    if (opener)
        sandBoxOpeners().insert(caption, std::move(opener));
    else
        sandBoxOpeners().remove(caption);
    // Buttons of an existing window follow the change at once. Without a window nothing is lost,
    // as the constructor runs RefreshOpeners itself.
    if (WinDebugSandBox* open = Instance()) open->RefreshOpeners();
}

bool WinDebugSandBox::HasOpener(const QString& caption) { return sandBoxOpeners().contains(caption); }

// Gives nullptr for a caption that has no button.
QPushButton* WinDebugSandBox::Button(const QString& caption) const { return buttons_.value(caption); }

QPushButton* WinDebugSandBox::AddButton(const QString& caption, int left, int top, int width, int height) {
    auto* button = new QPushButton(caption, this);
    button->setGeometry(left, top, width, height);
    // A click does not take the keyboard focus, so the text field goes on receiving keys.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    // Captions must be unique: a second button with the same one would replace the first here, and
    // RefreshOpeners would no longer reach the first.
    buttons_.insert(caption, button);
    // The lambda holds its own copy of the caption, because the parameter refers to a string of
    // the caller that is gone by the time of a click.
    connect(button, &QPushButton::clicked, this, [this, caption] { Pressed(caption); });
    return button;
}

void WinDebugSandBox::CreateControls() {
    struct Spec {
        const char* caption;
        int left, top, width, height;
    };
    // In tab order, which is also the order of creation.
    static constexpr Spec kSandBoxButtons[] = {
        {"Rect", 64, 39, 156, 22},          {"Picture", 64, 74, 156, 22},
        {"Style", 64, 111, 156, 22},        {"Report", 64, 147, 156, 22},
        {"VersionCheck", 64, 184, 156, 22}, {"PictureResizer", 64, 220, 156, 22},
        {"Tween", 64, 258, 80, 22},         {"Tween2", 147, 258, 73, 22},
        {"KFView", 64, 292, 156, 22},       {"Start", 64, 491, 80, 22},
        {"Stop", 147, 491, 73, 22},
    };
    for (const Spec& s : kSandBoxButtons) AddButton(QString::fromLatin1(s.caption), s.left, s.top, s.width, s.height);
    // Its place between two button tables is part of the order of creation; merging the tables
    // would change that order.
    auto* label1 = PlainText::NewLabel(QStringLiteral("DebugStopwatch : "), this);
    label1->setGeometry(64, 468, 125, 20);
    // The columns start at x = 64 and x = 232. "Rumtime.ObjectCount" runs to x = 249, into the
    // right column, which is free there: "Label" ends at y = 424 and the "KeyCode:" text starts at
    // 468.
    static constexpr Spec kSandBoxButtons2[] = {
        {"CoreImage", 64, 326, 156, 22},     {"Work", 64, 402, 156, 22},
        {"Rumtime.ObjectCount", 64, 436, 185, 20}, {"Attr", 64, 360, 156, 22},
        {"PictureViewer", 232, 39, 156, 22}, {"OpenPicture", 232, 74, 156, 22},
        {"SlideShow", 232, 111, 156, 22},    {"SavePanel", 232, 147, 156, 22},
        {"Alias", 232, 184, 156, 22},        {"UIRespChecker", 232, 220, 156, 22},
        {"HisSearch", 232, 258, 156, 22},    {"NSWindow", 232, 292, 156, 22},
    };
    for (const Spec& s : kSandBoxButtons2) AddButton(QString::fromLatin1(s.caption), s.left, s.top, s.width, s.height);
    auto* label2 = PlainText::NewLabel(QStringLiteral("KeyCode:"), this);
    label2->setGeometry(232, 468, 125, 20);
    textField1_ = new QLineEdit(this);
    textField1_->setGeometry(232, 491, 53, 22);
    // From here on the field's events pass through eventFilter first. It writes to lbKey_, which
    // is made just below, before any key can arrive.
    textField1_->installEventFilter(this);
    lbKey_ = PlainText::NewLabel(QStringLiteral("-"), this);
    lbKey_->setGeometry(297, 491, 91, 20);
    static constexpr Spec kSandBoxButtons3[] = {
        {"BallonWindow", 232, 326, 156, 22},
        {"CreateIcon", 232, 360, 156, 22},
        {"Label", 232, 402, 156, 22},
    };
    for (const Spec& s : kSandBoxButtons3) AddButton(QString::fromLatin1(s.caption), s.left, s.top, s.width, s.height);
}

void WinDebugSandBox::RefreshOpeners() {
    for (auto it = buttons_.constBegin(); it != buttons_.constEnd(); ++it) {
        if (SandBoxActsInPlace(it.key())) continue;
        // Works both ways: a button whose opener has been removed is disabled again.
        it.value()->setEnabled(HasOpener(it.key()));
    }
}

// The captions handled in place are tested first, so an opener registered under one of them is
// never called.
void WinDebugSandBox::Pressed(const QString& caption) {
    if (caption == QLatin1String("Start")) {
        DebugStopwatch::Start();
    } else if (caption == QLatin1String("Stop")) {
        DebugStopwatch::StopAndReport();
    } else if (caption == QLatin1String("Rumtime.ObjectCount")) {
        PushButton1_Action();
    } else if (caption == QLatin1String("Label")) {
        BevelButton25_Action();
    } else if (caption == QLatin1String("PictureViewer")) {
        BevelButton15_Action();
    } else if (caption == QLatin1String("SlideShow")) {
        BevelButton17_Action();
    } else {
        // A copy: the opener may register others.
        const Opener opener = sandBoxOpeners().value(caption);
        // A caption without an opener yields an empty one, which must not be called.
        if (opener) opener();
    }
}

// The count is read before the message is built, so showing the message cannot alter the number
// shown.
void WinDebugSandBox::PushButton1_Action() { SandBoxShowMessage(QString::number(RuntimeStats::ObjectCount())); }

void WinDebugSandBox::BevelButton25_Action() {
    const FolderItem chosen = OpenDialog().ShowModal();
    // Cancelling the dialog ends the action without a message.
    if (chosen.IsNull()) return;
    SandBoxShowMessage(QStringLiteral("Label : ") + QString::number(BasicFileInfo::FInfo_GetFileLabel(chosen)));
}

void WinDebugSandBox::BevelButton15_Action() {
    // A cancelled dialog still opens a viewer, on a file object of no item:
    // an empty picture window.
    const FolderItem chosen = OpenDialog().ShowModal();
    PictureViewerInterface::New(KavioFile::New(chosen));
}

void WinDebugSandBox::BevelButton17_Action() {
    const ViewerRef viewer = FolderViewerMng::GetFrontViewer();
    if (!viewer) {
        SandBoxShowMessage(QStringLiteral("No FolderViewer"));
        return;
    }
    const KFListRef selection = viewer->Folder()->Selection();
    // A missing list and an empty one get the same message; the pointer is tested first because
    // Count needs a list.
    if (!selection || selection->Count() == 0) {
        SandBoxShowMessage(QStringLiteral("No Img Selected"));
        return;
    }
    // The show's windows open as it is made, so it is made only once there is
    // something to show. Its settings are the class's initial values, not the
    // stored defaults; the selection goes in as it is, folders and files that
    // are no pictures included (the show passes over what it cannot draw).
    const MivoSlideshowRef show = MivoSlideshow::Create(nullptr);
    show->Settings()->SetFiles(selection);
    show->Show();
}

bool WinDebugSandBox::eventFilter(QObject* watched, QEvent* event) {
    // The type test is what makes the cast below valid, since KeyPress events are QKeyEvents.
    if (watched == textField1_ && event->type() == QEvent::KeyPress) {
        const QString key = KeyTranslator::Key(*static_cast<QKeyEvent*>(event));
        // A key that types nothing leaves the number shown.
        if (!key.isEmpty()) lbKey_->setText(QString::number(key.toUcs4().value(0)));
    }
    // The field handles the key as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace kavio
