// Shared by the playback tests: shows on a fake window clock (the fades),
// windows that count their refreshes, play lists of made-up files and of
// real pictures, and the step that ends a window's fade.
#pragma once

#include "folderview/tabs/WindowTransparentAnimater.h"
#include "folderview/tabs/ZbExWinMng.h"
#include "slideshow/MivoSlideshow.h"
#include "slideshow/MivoSlideView.h"
#include "slideshow/WinMivoSlideShow.h"
#include "slideshow/WinMivoSlideshowController.h"
#include "support/TestSupport.h"
#include "widgets/tween/MivoTweenContainer.h"

#include <QtCore/QCoreApplication>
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

inline KFListRef MadeUpFiles(int n) {
    auto list = std::make_shared<KFList>();
    for (int i = 0; i < n; ++i) list->AddFile(KavioFile::New(FolderItem(QStringLiteral("/nowhere/p%1.jpg").arg(i))));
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

    // Moves the view's clock on and runs one tick of its animation.
    void TickView(double ms) {
        viewUs += ms * 1000;
        if (view)
            if (auto* t = view->SlideView()->findChild<MivoTweenContainer*>()) t->Event_Action();
    }

    ScopedXdgHome xdg;
    double fadeUs = 10'000'000;
    double viewUs = 1'000'000;
    QPointer<CountingView> view;
    QPointer<CountingPanel> panel;
    std::vector<MivoSlideshowRef> shows;
};

} // namespace kavio::test
