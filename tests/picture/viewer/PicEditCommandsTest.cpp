// The picture window's edits of the current tab's picture through the menus'
// dispatch: posted to the tab's editor and run by its executor (here the
// posted tasks are held and run on the test's thread when it says so), the
// undo steps they leave, the repeat of the last action, the crop and the
// Core Image filters.
#include "ViewerFixture.h"

#include "../../app/menus/AppMenuFixture.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "coreimage/filters/ZbCoreImageSettingDialog.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "picture/edit/PicEditDialogs.h"
#include "picture/edit/TPicEditReflect.h"
#include "runtime/RuntimeException.h"
#include "runtime/menus/Menus.h"
#include "support/SyslogCapture.h"
#include "viewers/TPicEditTaskExecutor.h"

#include <QtCore/QTimer>
#include <QtGui/QTransform>

namespace kavio::viewer_test {
namespace {

using PictureViewerMng::TPicEditTaskExecutor;

// Left half red, right half blue, over a grey chequer of 5-pixel squares in
// the bottom rows, so that reflections, turns, crops and blurs show.
QImage PicEditPattern(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QColor c = x < w / 2 ? QColor(Qt::red) : QColor(Qt::blue);
            if (y >= h - 10) c = ((x / 5 + y / 5) % 2) ? QColor(Qt::white) : QColor(Qt::black);
            image.setPixel(x, y, c.rgb());
        }
    }
    return image;
}

// The pixels alone, whatever the image's format.
QImage PicEditPixels(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// The Core Image dialog of the tests: once shown it sets a radius of 4 and
// confirms, or cancels.
class PicEditAnsweringCIDialog : public ZbCoreImageSettingDialog {
public:
    explicit PicEditAnsweringCIDialog(bool ok) : ok_(ok) {}

protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override {
        filter->SetValueForKey(4.0, QStringLiteral("inputRadius"));
    }
    void showEvent(QShowEvent* event) override {
        ZbCoreImageSettingDialog::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            if (ok_) {
                RaiseUpdateFilter();
                SetAnswer(true);
            }
            hide();
        });
    }

private:
    bool ok_;
};

// The rotation dialog left with Cancel.
class PicEditCancelledTurnDialog : public PicEditTurnDialog {
public:
    void SetParmPreviewPic(const Picture&) override {}
    void ShowModal() override {}
    DictionaryRef GetSettingDict() override {
        DictionaryRef d = Dictionary::Create();
        d->SetValue(QStringLiteral("UserSelectedOK"), false);
        return d;
    }
    Picture GetPreviewOfResult() override { return nullptr; }
    void Close() override {}
};

// The filter dialog confirmed with a filter that blacks out the picture
// (the difference of each pixel with itself), applied to its input in place.
class PicEditBlackingFilterDialog : public PicEditFilterDialog {
public:
    void SetPreviewSource(const Picture&) override {}
    void ShowModal() override {}
    DictionaryRef GetSettingDict() override {
        DictionaryRef d = Dictionary::Create();
        d->SetValue(QStringLiteral("UserSelectedOK"), true);
        d->SetValue(QStringLiteral("FilterString"), QStringLiteral("1,1,1,4,0.000,"));
        return d;
    }
    Picture GetPreviewOfresult() override { return nullptr; }
    void Close() override {}
};

// An edit whose own run raises (the edit logs it and ends without result).
class PicEditRaisingEdit : public PicEditTask {
protected:
    Picture RunPictureTask(const Picture&) override { throw RuntimeException(QStringLiteral("broken edit")); }
};

// An edit whose error reaches the executor.
class PicEditRaisingRun : public PicEditTask {
public:
    Variant Run(const Variant&) override { throw RuntimeException(QStringLiteral("lost the picture")); }

protected:
    Picture RunPictureTask(const Picture& picture) override { return picture; }
};

class PicEditCommandsTest : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        PictureViewerSettings::SetMaxUndoCount(5);
        PictureViewerMng::detail::SetTaskPoster([this](const TaskRef& task) { posted_.push_back(task); });
    }
    void TearDown() override {
        PictureViewerMng::detail::SetTaskPoster(nullptr);
        posted_.clear();
        Menus::SetFrontWindowSource(nullptr);
        ViewerFixture::TearDown();
        ZbCoreImageSettingDialog::RegisterDialogClass(QStringLiteral("WinCIGaussianBlur"), nullptr);
        PicEditDialogs::SetTurnDialogFactory(oldTurn_);
        PicEditDialogs::SetFilterDialogFactory(oldFilter_);
    }

    KavioFileRef PatternFile(const QString& name, int w, int h) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(PicEditPattern(w, h).save(path, "PNG"));
        return KavioFile::New(FolderItem(path));
    }
    // A viewer on a 40 x 30 pattern, in front of the menus.
    VifRef Viewer(int w = 40, int h = 30) {
        VifRef vif = PictureViewerInterface::New(PatternFile(QStringLiteral("p.png"), w, h));
        UntilRead(vif);
        Front(vif);
        return vif;
    }
    void Front(const VifRef& vif) {
        WinPictureViewer* window = Window(vif);
        Menus::SetFrontWindowSource([window] { return window; });
    }
    static PictureViewerStatusRef Tab(const VifRef& vif) { return vif->Status()->GetStatus(); }
    static EditablePictureRef Img(const VifRef& vif) { return Tab(vif)->GetImg(); }
    static QImage Current(const VifRef& vif) { return Img(vif)->Picture(false)->Image(); }
    static QImage Shown(const VifRef& vif) { return Window(vif)->MView()->Image()->Image(); }
    static bool Run(const char* name) { return Menus::Dispatch(Menus::Item(QString::fromLatin1(name))); }
    static MenuItem& LastAction() { return *Menus::Item(QStringLiteral("MPicLastAction")); }
    // Runs what was posted, in order, on this thread (the worker's part),
    // then lets the redraws it asked for run.
    void RunPosted() {
        const std::vector<TaskRef> tasks = std::move(posted_);
        posted_.clear();
        for (const TaskRef& task : tasks) task->Run();
        Settle();
    }
    void UseBlurDialog(bool ok) {
        ZbCoreImageSettingDialog::RegisterDialogClass(
            QStringLiteral("WinCIGaussianBlur"), [ok] { return std::make_unique<PicEditAnsweringCIDialog>(ok); });
    }
    // The pixels of the pattern that differ from the picture, as a box.
    static QRect ChangedArea(const QImage& now, const QImage& before) {
        QRect box;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                if (now.pixel(x, y) != before.pixel(x, y)) box |= QRect(x, y, 1, 1);
        return box;
    }

    test::AppMenu menu_;
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope_{prompter_};
    std::vector<TaskRef> posted_;
    PicEditDialogs::TurnFactory oldTurn_ = PicEditDialogs::SetTurnDialogFactory(
        [] { return std::make_unique<PicEditCancelledTurnDialog>(); });
    PicEditDialogs::FilterFactory oldFilter_ = PicEditDialogs::SetFilterDialogFactory(
        [] { return std::make_unique<PicEditBlackingFilterDialog>(); });
};

TEST_F(PicEditCommandsTest, OfTwoQuickEditsOnlyTheFirstRunsAndLeavesOneShownStepAndAFreeTab) {
    const VifRef vif = Viewer();
    const QImage original = Current(vif);
    EXPECT_TRUE(Run("MPicRefH"));
    EXPECT_TRUE(Img(vif)->IsLocked()) << "locked from the post";
    EXPECT_TRUE(Run("MPicRefH"));
    ASSERT_EQ(posted_.size(), 2u);
    const auto refused = std::dynamic_pointer_cast<TPicEditTaskExecutor>(posted_[1]);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->EditTask(), nullptr);
    EXPECT_EQ(refused->GetProgress(), 0);
    EXPECT_EQ(refused->GetStates(), QString());
    EXPECT_TRUE(refused->GetIcon().isNull());
    EXPECT_EQ(Tab(vif)->GetEditor()->GetCrTask(), posted_[1]);

    RunPosted();
    // The "horizontal" reflection turns the picture upside down.
    const QImage reflected = original.mirrored(false, true);
    EXPECT_EQ(Current(vif), reflected) << "reflected once";
    EXPECT_EQ(PicEditPixels(Shown(vif)), PicEditPixels(reflected)) << "shown after the redraw";
    EXPECT_FALSE(Img(vif)->IsLocked());
    EXPECT_TRUE(Img(vif)->EnableUndo());
    EXPECT_EQ(Img(vif)->StepCount(), 2);
    EXPECT_EQ(LastAction().Tag.ObjectAs<TPicEditReflect>()->TaskName(), MC::Act_ReflectImg());

    // Edits that fail keep the picture and its steps, and free the tab at once.
    struct Case {
        const char* label;
        std::shared_ptr<PicEditTask> edit;
        QString logged;
    };
    const Case cases[] = {
        {"raised in the edit", std::make_shared<PicEditRaisingEdit>(), QStringLiteral("broken edit")},
        {"reached the executor", std::make_shared<PicEditRaisingRun>(),
         QStringLiteral("sender=EditTask.TaskName,msg=Err:lost the picture")},
    };
    for (const Case& c : cases) {
        test::SyslogCapture syslog;
        const Picture before = Img(vif)->Picture(false);
        Tab(vif)->GetEditor()->PostTask(c.edit);
        RunPosted();
        EXPECT_TRUE(syslog.Contains(c.logged)) << c.label << ": " << syslog.Lines().join('\n').toStdString();
        EXPECT_EQ(Img(vif)->Picture(false), before) << c.label;
        EXPECT_EQ(Img(vif)->StepCount(), 2) << c.label;
        EXPECT_FALSE(Img(vif)->IsLocked()) << c.label << ": free without waiting for the next post";
    }
    Run("MPicRefH");
    RunPosted();
    EXPECT_EQ(Current(vif), original) << "the next edit runs";
}

TEST_F(PicEditCommandsTest, AnEditThatChangesItsInputInPlaceIsUndoneToTheOriginalPixels) {
    const VifRef vif = Viewer();
    const QImage original = Current(vif);
    EXPECT_TRUE(Run("MPicFilterEdit"));
    RunPosted();
    EXPECT_EQ(QColor(Current(vif).pixel(0, 0)), QColor(Qt::black)) << "filtered";
    EXPECT_TRUE(Run("EditUndo"));
    EXPECT_EQ(Current(vif), original) << "the step before the filter kept its pixels";
    EXPECT_TRUE(Run("EditRedo"));
    EXPECT_EQ(QColor(Current(vif).pixel(0, 0)), QColor(Qt::black));
}

TEST_F(PicEditCommandsTest, TurnsCancelledDialogsAndRepeatsOnOtherTabs) {
    const VifRef vif = Viewer();
    const QImage original = Current(vif);
    Run("MPicTurnL");
    RunPosted();
    EXPECT_EQ(Current(vif).size(), QSize(30, 40));
    EXPECT_EQ(QColor(Current(vif).pixel(0, 0)), QColor(Qt::blue)) << "the old top-right corner is the new top-left";
    Run("MPicTurnR");
    RunPosted();
    EXPECT_EQ(Current(vif), original);
    EXPECT_EQ(Img(vif)->CrIndex(), 2) << "two steps";

    // Cancel: nothing posted, the last action still the turn right.
    EXPECT_TRUE(Run("MPicRotateWithAngle"));
    EXPECT_TRUE(posted_.empty());
    EXPECT_EQ(LastAction().Tag.ObjectAs<PicEditTask>()->TaskName(), MC::Act_TurnImg());

    // The repeat on a second tab: its own step, and a task of its own each time.
    vif->OpenTab(PatternFile(QStringLiteral("q.png"), 20, 10));
    UntilRead(vif);
    const PictureViewerStatusRef second = Tab(vif);
    EXPECT_TRUE(Run("MPicLastAction"));
    ASSERT_EQ(posted_.size(), 1u);
    const auto executor = std::dynamic_pointer_cast<TPicEditTaskExecutor>(posted_[0]);
    EXPECT_NE(executor->EditTask(), LastAction().Tag.ObjectAs<PicEditTask>()) << "a fresh copy";
    RunPosted();
    EXPECT_EQ(PicEditPixels(second->GetImg()->Picture(false)->Image()),
              PicEditPixels(PicEditPattern(20, 10).transformed(QTransform().rotate(90))));
    EXPECT_EQ(second->GetImg()->CrIndex(), 1);

    // The last action a folder window's batch stored repeats here too.
    LastAction().Tag = Variant(std::make_shared<TPicEditReflect>(nullptr, true, false)->CopyForFile());
    EXPECT_TRUE(Run("MPicLastAction"));
    RunPosted();
    const QImage turnedRight = PicEditPattern(20, 10).transformed(QTransform().rotate(90));
    EXPECT_EQ(PicEditPixels(second->GetImg()->Picture(false)->Image()), PicEditPixels(turnedRight.mirrored(false, true)));
    EXPECT_EQ(second->GetImg()->CrIndex(), 2);
}

TEST_F(PicEditCommandsTest, CropKeepsTheSelectedPixelsInOneStep) {
    const VifRef vif = Viewer(200, 100);
    const QImage original = Current(vif);
    EXPECT_TRUE(Run("MPicClop"));
    EXPECT_EQ(Img(vif)->StepCount(), 1) << "no selection: nothing";

    Tab(vif)->Selection = {10, 20, 100, 50};
    const PictureViewerEditorRef editor = Tab(vif)->GetEditor();
    const auto holder = std::make_shared<int>(0);
    ASSERT_TRUE(editor->EditStart(holder));
    EXPECT_TRUE(Run("MPicClop"));
    EXPECT_EQ(Current(vif).size(), QSize(200, 100)) << "locked by an edit: nothing";
    editor->EditEnd(holder, nullptr);

    EXPECT_TRUE(Run("MPicClop"));
    EXPECT_TRUE(posted_.empty()) << "made at once";
    EXPECT_EQ(Current(vif), original.copy(10, 20, 100, 50));
    EXPECT_EQ(Tab(vif)->Selection, (Coordinates::sRect{0, 0, 100, 50}));
    EXPECT_FALSE(Img(vif)->IsLocked());
    EXPECT_EQ(Shown(vif).size(), QSize(100, 50));
    EXPECT_TRUE(Run("EditUndo"));
    EXPECT_EQ(Current(vif), original);
}

TEST_F(PicEditCommandsTest, CropKeepsTheTransparencyOfThePixelsItKeeps) {
    QImage ramp(60, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ramp.setPixelColor(x, y, QColor(4 * x, 6 * y, 120, 255 - 4 * x));
    const QString path = dir.filePath(QStringLiteral("ramp.png"));
    ASSERT_TRUE(ramp.save(path, "PNG"));
    const VifRef vif = PictureViewerInterface::New(KavioFile::New(FolderItem(path)));
    UntilRead(vif);
    Front(vif);
    const QImage original = Current(vif);
    Tab(vif)->Selection = {10, 5, 40, 30};
    EXPECT_TRUE(Run("MPicClop"));
    EXPECT_EQ(Current(vif), original.copy(10, 5, 40, 30));
    EXPECT_TRUE(Img(vif)->Picture(false)->HasAlphaChannel());
}

TEST_F(PicEditCommandsTest, AGaussianBlurEditsTheSelectionOfTheCommandOnItsTabAndRepeatsOnTheNextOne) {
    const VifRef vif = Viewer(80, 80);
    const QImage original = Current(vif);
    UseBlurDialog(false);
    EXPECT_FALSE(Window(vif)->ExecCIFilter(std::make_shared<ZbCIGaussianBlur>())) << "cancelled";
    EXPECT_TRUE(posted_.empty());
    EXPECT_FALSE(LastAction().Tag.ObjectAs<PicEditTask>());

    UseBlurDialog(true);
    Tab(vif)->Selection = {10, 10, 50, 50};
    vif->Redraw();
    EXPECT_TRUE(Run("MPicCIGaussianBlur"));
    ASSERT_EQ(posted_.size(), 1u);
    const PictureViewerStatusRef first = Tab(vif);
    // Another tab comes forward before the edit runs: the first one is edited.
    vif->OpenTab(PatternFile(QStringLiteral("q.png"), 80, 80));
    UntilRead(vif);
    const PictureViewerStatusRef second = Tab(vif);
    RunPosted();
    const QImage blurred = first->GetImg()->Picture(false)->Image();
    const QRect changed = ChangedArea(blurred, original);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(QRect(10, 10, 50, 50).contains(changed)) << "only the selection";
    EXPECT_EQ(second->GetImg()->Picture(false)->Image(), original) << "the tab in front is not touched";
    EXPECT_EQ(first->GetImg()->CrIndex(), 1);
    EXPECT_FALSE(LastAction().Tag.ObjectAs<TPicEditCoreImageFilter>()->HasTargetView()) << "the last action keeps no view";

    // The repeat: the same inputs on the tab in front and its whole picture
    // (no selection there), without a dialog.
    UseBlurDialog(false);
    EXPECT_TRUE(Run("MPicLastAction"));
    RunPosted();
    const QImage repeated = second->GetImg()->Picture(false)->Image();
    const QRect everywhere = ChangedArea(repeated, original);
    EXPECT_LT(everywhere.top(), 10);
    EXPECT_GT(everywhere.bottom(), 60) << "the whole picture";
    EXPECT_EQ(second->GetImg()->CrIndex(), 1);
    EXPECT_TRUE(Run("EditUndo"));
    EXPECT_EQ(second->GetImg()->Picture(false)->Image(), original);
}

} // namespace
} // namespace kavio::viewer_test
