// Real picture windows (WinPictureViewer) over a temporary home, with
// pictures of one colour each written as PNG files. The registry is emptied
// and every viewer closed without questions after each test.
#pragma once

#include "picture/viewer/PictureViewerInterface.h"
#include "picture/viewer/PictureViewerTabBar.h"
#include "picture/viewer/PictureViewers.h"
#include "picture/viewer/WinPictureViewer.h"
#include "support/FileTreeSupport.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"
#include "viewers/PictureViewerAccess.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace kavio::viewer_test {

using VifRef = std::shared_ptr<PictureViewerInterface>;

class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        PictureViewerSettings::ResetForTesting();
        PictureViewers::Install();
    }
    void TearDown() override {
        for (int64_t i = PictureViewerMng::CountViewer() - 1; i >= 0; --i) {
            if (const PictureViewerRef viewer = PictureViewerMng::GetViewerAtIndex(i)) viewer->Close(false);
        }
        PictureViewerMng::detail::ClearRegistry();
        PictureViewerInterface::SetWindowMaker(nullptr);
        PictureViewerInterface::SetRedrawClock(nullptr);
        PictureViewerAccess::SetRegistry(nullptr);
        PictureViewerMng::SetViewerMaker(nullptr);
        Settle();
        PictureViewerSettings::ResetForTesting();
    }

    // A PNG of one colour.
    KavioFileRef PictureFile(const QString& name, int w, int h, QColor colour) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::Filled(w, h, colour).save(path, "PNG"));
        return KavioFile::New(FolderItem(path));
    }
    // Lets posted work and deferred deletes run.
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Until the current tab's picture, read on the loading worker, is shown.
    static void UntilRead(const VifRef& vif) {
        EXPECT_TRUE(test::WaitUntil([&] {
            const PictureViewerStatusRef tab = vif->Status()->GetStatus();
            return !tab || !tab->IsReading();
        })) << "the picture was not read";
        Settle();
    }
    static WinPictureViewer* Window(const VifRef& vif) { return static_cast<WinPictureViewer*>(vif->View()); }

    test::ScopedXdgHome xdg;
    QTemporaryDir dir;
    const test::ScopedTreeRemoval removal{QFile::encodeName(dir.path())}; // names that are not UTF-8
};

} // namespace kavio::viewer_test
