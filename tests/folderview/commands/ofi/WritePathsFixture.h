// The fixture of the tests that write a picture every way a user can: the
// picture viewer's Save and Save As, a batch edit, a conversion in place,
// Export Images. Pictures are read upright, the tasks run on a background
// worker of the test's own, the exporter's settings window is answered at
// once, and every quit lock is let go before the next test.
#pragma once

#include "OfiFixture.h"

#include "export/writer/KavioGraphicsExporter.h"
#include "model/ModelBackground.h"
#include "tasks/AppQuitLocker.h"
#include "tasks/TaskMng.h"
#include "viewers/PictureViewerSettings.h"

#include <memory>

namespace kavio::commands_test {

class WritePathsFixture : public OfiFixture {
public:
    void SetUp() override {
        OfiFixture::SetUp();
        PictureViewerSettings::ResetForTesting(); // pictures are read upright
        ModelBackground::SetBackGround(background);
        oldRequester_ = KavioGraphicsExporter::SetSettingsRequester(
            [](KavioGraphicsExporter&, const PictureLaterRef&, QWidget*) { return true; });
    }
    void TearDown() override {
        EXPECT_TRUE(test::WaitUntil([] { return AppQuitLocker::Count() == 0; }));
        KavioGraphicsExporter::SetSettingsRequester(oldRequester_);
        ModelBackground::SetBackGround(nullptr);
        PictureViewerSettings::ResetForTesting();
        OfiFixture::TearDown();
    }

    // The answer to the batch edit's question: overwrite, no copy.
    void AnswerOverwrite() { Answer(MessageButton::Alternate); }
    void Drain() { DrainTasks(background); }

    std::shared_ptr<TaskMng> background = TaskMng::Create(1, 5);

private:
    KavioGraphicsExporter::SettingsRequester oldRequester_;
};

} // namespace kavio::commands_test
