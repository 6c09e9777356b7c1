// Fixture of the TLoadPreview tests: a temporary home and folder of small
// JPEG files, the thumbnail bridge ready, a reload manager without progress
// window, and runs of a task on a worker while the main thread serves it.
#pragma once

#include "folderview/panels/TLoadPreview.h"

#include "model/KavioFolderMng.h"
#include "model/ModelBackground.h"
#include "model/ModelTestUtil.h"
#include "support/TestSupport.h"
#include "tasks/TaskMng.h"
#include "viewers/FolderViewerMng.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kavio::test {

class LoadPreviewFixture : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ModelBackground::SetBackGround(TaskMng::Create(1, 5));
        FolderViewerMng::ResetForTesting();
        FolderViewerMng::SetShouldLoadPDF(true);
        // Plain cell views, whatever an earlier case of this program left:
        // the panels' own views mark themselves changed when made.
        KavioFileViewBase::SetFactory(nullptr);
    }
    void TearDown() override {
        const auto manager = ModelBackground::BackGround();
        WaitUntil([&] { return !manager->IsRunning() && !manager->IsActive(); }, 10000);
        ModelBackground::SetBackGround(nullptr);
        FolderViewerMng::ResetForTesting();
        KavioFileViewBase::SetFactory(nullptr);
        ModelFixture::TearDown();
    }

    // Small JPEG files of the names, in the test folder.
    void Pictures(const QStringList& names) {
        for (const QString& name : names) {
            QImage image(48, 32, QImage::Format_RGB32);
            image.fill(QColor(40 * (names.indexOf(name) % 6), 90, 160));
            ASSERT_TRUE(image.save(dir_.filePath(name), "JPEG"));
        }
    }
    // "01.jpg" .. the count.
    void NumberedPictures(int count) {
        QStringList names;
        for (int i = 1; i <= count; ++i) names << QStringLiteral("%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        Pictures(names);
    }
    KavioFolderRef Folder() const { return KavioFolderMng::NewKavioFolderForMainView(FolderItem(dir_.path())); }

    // Runs the task on a worker thread while the main thread serves the
    // hand-offs it asks for.
    static void RunOnWorker(Task& task) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            task.Run();
            done.store(true);
        });
        WaitUntil([&] { return done.load(); }, 30000);
        worker.join();
    }
    // Which items (1-based) have a cached preview.
    static QList<int> Loaded(KavioFolder& folder) {
        QList<int> out;
        for (int i = 1; i <= folder.Count(); ++i)
            if (folder.GetContentsAtNum(i)->IsPreviewLoaded()) out << i;
        return out;
    }
    // Which items' cells were marked to be drawn again (the marks taken).
    static QList<int> Marked(KavioFolder& folder) {
        QList<int> out;
        for (int i = 1; i <= folder.Count(); ++i)
            if (folder.GetContentsAtNum(i)->FileView()->TakeChanged()) out << i;
        return out;
    }

};

} // namespace kavio::test
