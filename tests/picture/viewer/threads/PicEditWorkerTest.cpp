// The picture window's edits on the picture viewers' own worker: the
// executor takes the tab's picture there and puts in the new step, and the
// redraw it asks for from there is handed to this thread.
#include "picture/viewer/ViewerFixture.h"

#include "folderview/panels/single/MivoImgViewEdit.h"

namespace kavio::viewer_test {
namespace {

using PicEditWorkerTest = ViewerFixture;

TEST_F(PicEditWorkerTest, AnEditPostedFromTheWindowRunsOnTheWorkerAndIsShownHere) {
    PictureViewerSettings::SetMaxUndoCount(3);
    const VifRef vif = PictureViewerInterface::New(PictureFile(QStringLiteral("a.png"), 40, 30, Qt::red));
    const EditablePictureRef img = vif->Status()->GetStatus()->GetImg();
    EXPECT_TRUE(Window(vif)->_MPicTurnR_Action());
    ASSERT_TRUE(test::WaitUntil([&img] { return !img->IsLocked() && img->CrIndex() == 1; }));
    EXPECT_EQ(img->Picture(false)->Image().size(), QSize(30, 40));
    MivoImgViewEdit* view = Window(vif)->MView();
    EXPECT_TRUE(test::WaitUntil([view] { return view->Image() && view->Image()->Width() == 30; }))
        << "the worker's redraw reached the window";
}

} // namespace
} // namespace kavio::viewer_test
