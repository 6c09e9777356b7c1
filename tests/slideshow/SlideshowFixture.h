// Shared by the playback tests: shows on a fake window clock (the fades),
// windows that count their refreshes, play lists of made-up files and of
// real pictures, and the step that ends a window's fade.
#pragma once

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "folderview/tabs/WindowTransparentAnimater.h"
#include "folderview/tabs/ZbExWinMng.h"
#include "SlideViewSettle.h"
#include "slideshow/MivoSlideshow.h"
#include "slideshow/MivoSlideView.h"
#include "slideshow/WinMivoSlideShow.h"
#include "slideshow/WinMivoSlideshowController.h"
#include "support/TestSupport.h"
#include "widgets/tween/MivoTweenContainer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace kavio::test {

class CountingView : public WinMivoSlideShow {
public:
    int refreshes = 0;
    bool refuse = false;
    void StatusChanged() override {
        ++refreshes;
        WinMivoSlideShow::StatusChanged();
    }

protected:
    bool Event_CancelClose() override { return refuse || WinMivoSlideShow::Event_CancelClose(); }
};

class CountingPanel : public WinMivoSlideshowController {
public:
    int refreshes = 0;
    void StatusChanged() override {
        ++refreshes;
        WinMivoSlideshowController::StatusChanged();
    }
};

// A play list of n small files that are no real pictures (a file object
// needs its item on disk), in a folder kept until the program ends.
inline KFListRef MadeUpFiles(int n) {
    static QTemporaryDir folder;
    auto list = std::make_shared<KFList>();
    for (int i = 0; i < n; ++i) {
        const QString path = folder.filePath(QStringLiteral("p%1.jpg").arg(i));
        if (!QFile::exists(path)) WriteAll(path, "made up");
        list->AddFile(KavioFile::New(FolderItem(path)));
    }
    return list;
}

class SlideshowFixture : public ::testing::Test {
public:
    void SetUp() override {
        ZbExWinMng::ResetForTesting();
        ZbExWinMng::SetClock([this] { return fadeUs; });
        ZbExWinMng::SetAlphaSink([](QWidget*, double) {});
    }
    void TearDown() override {
        for (const MivoSlideshowRef& s : shows)
            if (s) s->Close();
        EndFades();
        ZbExWinMng::ResetForTesting();
        ZbExWinMng::SetClock(nullptr);
        ZbExWinMng::SetAlphaSink(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A show of the list with counting windows, not full screen.
    MivoSlideshowRef Make(KFListRef files, bool repeat = false) {
        auto settings = std::make_shared<MivoSlideshowSettings>();
        settings->IsRepeat = repeat;
        settings->IsFullScreen = false;
        settings->SetFiles(std::move(files));
        MivoSlideshow::Windows w;
        w.view = [this] {
            view = new CountingView();
            view->SetPrefetch(false);
            view->SlideView()->SetClock([this] { return viewUs; });
            return view;
        };
        w.panel = [this] { return panel = new CountingPanel(); };
        MivoSlideshowRef show = MivoSlideshow::Create(settings, w);
        shows.push_back(show);
        return show;
    }

    // Runs every running fade to its end (closing what fades out).
    void EndFades() {
        for (int i = 0; i < 4; ++i) {
            fadeUs += 2'000'000;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (WindowTransparentAnimater* a = ZbExWinMng::RunningAnimator(w)) a->OnAction();
        }
        QCoreApplication::processEvents();
    }

    // Lets the view make the slide it waits for (on a worker).
    void SettleView() {
        if (view) {
            EXPECT_TRUE(SettleSlideView(*view->SlideView()));
        }
    }

    // Moves the view's clock on and runs one tick of its animation, once the
    // slide it waits for has been made.
    void TickView(double ms) {
        SettleView();
        viewUs += ms * 1000;
        if (view)
            if (auto* t = view->SlideView()->findChild<MivoTweenContainer*>()) t->Event_Action();
    }

    ScopedXdgHome xdg;
    // A question nobody prepared an answer for (the end of a show left with
    // marks) is cancelled rather than shown.
    ModMessage::ScopedPrompter quiet{std::make_shared<ScriptedPrompter>()};
    double fadeUs = 10'000'000;
    double viewUs = 1'000'000;
    QPointer<CountingView> view;
    QPointer<CountingPanel> panel;
    std::vector<MivoSlideshowRef> shows;
};

} // namespace kavio::test
