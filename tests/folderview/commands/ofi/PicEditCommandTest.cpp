// One picture edit applied to the selected picture files: the order of the
// dialogs and the question, what each answer queues, and the files decoded
// back after a real background manager ran the batch.
#include "OfiFixture.h"
#include "support/MainThreadFsCalls.h"

#include "app/menus/AppMenuFixture.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "coreimage/filters/ZbCoreImageSettingDialog.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "model/ModelBackground.h"
#include "picture/edit/PicEditDialogs.h"
#include "picture/edit/PictureResizer.h"
#include "picture/edit/TPicEditResizer.h"
#include "picture/edit/TPicEditTurn.h"
#include "runtime/menus/Menus.h"
#include "support/MainThreadFsCalls.h"
#include "tasks/TaskMng.h"

#include "../../../platform/imaging/ImagingFixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <utility>
#include <sys/stat.h>

namespace kavio::commands_test {
namespace {

// The resize dialog as the edit drives it: answers OK (with the resizer)
// or Cancel, and notes the picture it was shown with.
class PicEditTestResizeDialog : public PicEditSettingExecutable {
public:
    PicEditTestResizeDialog(std::shared_ptr<DispatchLog> log, bool ok, PictureResizer resizer)
        : log_(std::move(log)), ok_(ok), resizer_(resizer) {}
    bool IsUserAnserOk() override { return ok_; }
    QString SigName() override { return PicEditDialogs::PictureResizer(); }
    DictionaryRef GetSettingDict() override {
        DictionaryRef d = Dictionary::Create();
        d->SetValue(QStringLiteral("Resizer"), Variant::FromBytes(resizer_.Archive()));
        return d;
    }
    void ShowWithPreviwPicture(const Picture& picture, QWidget*) override {
        log_->order << (picture ? QStringLiteral("resize %1x%2").arg(picture->Width()).arg(picture->Height())
                                : QStringLiteral("resize nil"));
    }
    void CloseSetting() override {}

private:
    std::shared_ptr<DispatchLog> log_;
    bool ok_;
    PictureResizer resizer_;
};

// A Core Image dialog that takes saturation 0 and confirms as soon as it shows.
class PicEditTestGreyDialog : public ZbCoreImageSettingDialog {
protected:
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override {
        filter->SetValueForKey(0.0, QStringLiteral("inputSaturation"));
    }
    void showEvent(QShowEvent* event) override {
        ZbCoreImageSettingDialog::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            RaiseUpdateFilter();
            SetAnswer(true);
            hide();
        });
    }
};

// An edit whose copies come out empty.
class PicEditUncopyable : public PicEditTask {
public:
    TaskRef CopyForFile() const override { return nullptr; }

protected:
    Picture RunPictureTask(const Picture& picture) override { return picture; }
};

class PicEditCommandTest : public OfiFixture {
protected:
    void SetUp() override {
        OfiFixture::SetUp();
        ModelBackground::SetBackGround(background);
        oldRequester_ = KavioGraphicsExporter::SetSettingsRequester(
            [this](KavioGraphicsExporter& writer, const PictureLaterRef&, QWidget*) {
                const QString type = writer.OutputFileType();
                dispatch->order << QStringLiteral("writer ") + type;
                return type.compare(cancelWriter, Qt::CaseInsensitive) != 0;
            });
        oldResize_ = PicEditDialogs::SetSettingDialogFactory(PicEditDialogs::PictureResizer(), [this] {
            return std::make_unique<PicEditTestResizeDialog>(dispatch, resizeOk,
                                                             PictureResizer(50, 50, PictureResizer::Stretch,
                                                                            PictureResizer::Percent,
                                                                            PictureResizer::None));
        });
    }
    void TearDown() override {
        PicEditDialogs::SetSettingDialogFactory(PicEditDialogs::PictureResizer(), oldResize_);
        KavioGraphicsExporter::SetSettingsRequester(oldRequester_);
        ModelBackground::SetBackGround(nullptr);
        OfiFixture::TearDown();
    }

    // A folder of 40 × 30 pictures (JPEG for ".jpg", PNG for ".png", the
    // name as text for anything else), a viewer on it with `selected` selected.
    ViewerInterfaceRef Setup(const QStringList& files, const QStringList& selected,
                             const std::vector<QColor>& colours = {}, const QString& where = QStringLiteral("pics")) {
        dir = MakeDir(where);
        for (int i = 0; i < files.size(); ++i) {
            const QString& name = files[i];
            const QString path = Path(name);
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(i < int(colours.size()) ? colours[size_t(i)] : QColor(Qt::darkCyan));
            image.setPixelColor(0, 0, Qt::white); // a corner that shows the turn
            if (name.endsWith(QStringLiteral(".jpg"))) EXPECT_TRUE(image.save(path, "JPEG", 95));
            else if (name.endsWith(QStringLiteral(".png"))) EXPECT_TRUE(image.save(path, "PNG"));
            else EXPECT_TRUE(test::WriteAll(path, name.toUtf8()));
        }
        folder = KavioFolderMng::NewKavioFolderForMainView(dir);
        ViewerInterfaceRef viewer = ViewerOn(folder);
        Select(folder, selected);
        return viewer;
    }
    QString Path(const QString& name) const { return dir.NativePath() + QLatin1Char('/') + name; }
    QStringList Names() const { return QDir(dir.NativePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QSize SizeOf(const QString& name) const { return QImageReader(Path(name)).size(); }
    QByteArray FormatOf(const QString& name) const { return QImageReader(Path(name)).format(); }
    void Drain() { DrainTasks(background); }
    static std::shared_ptr<PicEditTask> TurnRight() { return std::make_shared<TPicEditTurn>(nullptr, true); }
    static std::shared_ptr<PicEditTask> Repeat() {
        return Menus::Item(QStringLiteral("MPicLastAction"))->Tag.ObjectAs<PicEditTask>();
    }

    test::AppMenu menu;
    std::shared_ptr<TaskMng> background = TaskMng::Create(1, 5);
    FolderItem dir;
    KavioFolderRef folder;
    bool resizeOk = true;
    QString cancelWriter; // the writer type whose settings dialog is cancelled

private:
    KavioGraphicsExporter::SettingsRequester oldRequester_;
    PicEditDialogs::SettingFactory oldResize_;
};

TEST_F(PicEditCommandTest, NothingToEditAsksNothing) {
    const ViewerInterfaceRef viewer = Setup({QStringLiteral("a.png")}, {});
    EXPECT_FALSE(OFI::ViewerOFI_PostPicEditTask(viewer, TurnRight(), false)) << "empty selection";
    Select(folder, {QStringLiteral("a.png")});
    EXPECT_FALSE(OFI::ViewerOFI_PostPicEditTask(nullptr, TurnRight(), false));
    EXPECT_FALSE(OFI::ViewerOFI_PostPicEditTask(viewer, nullptr, false));
    EXPECT_FALSE(OFI::ViewerOFI_PostPicEditTask(viewer, std::make_shared<PicEditUncopyable>(), false))
        << "an edit that cannot be copied";
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(dispatch->order.isEmpty());
    EXPECT_EQ(Repeat(), nullptr);
    EXPECT_TRUE(ViewerOFIOperations::IsThere(ViewerOFIOperations::Defaults().PostPicEditTask));
}

TEST_F(PicEditCommandTest, TurnRightAsksFirstThenOneWriterAndTurnsEveryFile) {
    const QStringList files{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")};
    const ViewerInterfaceRef viewer = Setup(files, files);
    Answer(MessageButton::Alternate);
    const auto edit = TurnRight();
    ASSERT_TRUE(OFI::ViewerOFI_PostPicEditTask(viewer, edit, false));
    EXPECT_EQ(dispatch->order, (QStringList{"message", "writer JPEG"}));
    ASSERT_EQ(Messages().size(), 1u);
    const MessageRequest q = Messages()[0];
    EXPECT_EQ(q.message, MC::Msg_ActionCantnotUndo());
    EXPECT_EQ(q.explanation, MC::FillMsg(MC::Msg_ViewerOFI_ActionCannotUndoDet_q(), MC::Act_TurnImg()));
    EXPECT_EQ(q.action, MC::CopyAndEdit());
    EXPECT_EQ(q.cancel, MC::Cancel()) << "Escape and the close box must not overwrite";
    EXPECT_EQ(q.alternate, MC::OverWrite());
    EXPECT_EQ(q.kind, 2);
    Drain();
    EXPECT_EQ(Names(), files) << "no backups";
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(SizeOf(name), QSize(30, 40));
        EXPECT_EQ(FormatOf(name), "jpeg");
        // Clockwise: the white top-left corner is now top-right.
        EXPECT_GT(qGray(QImage(Path(name)).pixel(29, 0)), 200);
    }
    const auto repeat = Repeat();
    ASSERT_NE(repeat, nullptr);
    EXPECT_NE(repeat.get(), edit.get()) << "the repeat item holds a copy";
    EXPECT_EQ(repeat->TaskName(), MC::Act_TurnImg());
}

TEST_F(PicEditCommandTest, ResizeShowsItsDialogWithTheFirstPictureThenAsksThenOneWriterPerType) {
    const QStringList files{QStringLiteral("a.txt"), QStringLiteral("b.png"), QStringLiteral("c.jpg")};
    const ViewerInterfaceRef viewer = Setup(files, files);
    const QByteArray text = test::ReadAll(Path(QStringLiteral("a.txt")));
    Answer(MessageButton::Alternate);
    ASSERT_TRUE(OFI::ViewerOFI_PostPicEditTask(viewer, std::make_shared<TPicEditResizer>(), true));
    EXPECT_EQ(dispatch->order, (QStringList{"resize 40x30", "message", "writer PNG", "writer JPEG"}));
    Drain();
    EXPECT_EQ(SizeOf(QStringLiteral("b.png")), QSize(20, 15));
    EXPECT_EQ(FormatOf(QStringLiteral("b.png")), "png");
    EXPECT_EQ(SizeOf(QStringLiteral("c.jpg")), QSize(20, 15));
    EXPECT_EQ(FormatOf(QStringLiteral("c.jpg")), "jpeg");
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("a.txt"))), text);

    // The repeat runs the same settings on the selection without the resize
    // dialog, the question first.
    dispatch->order.clear();
    Select(folder, {QStringLiteral("b.png")});
    Answer(MessageButton::Alternate);
    ASSERT_TRUE(OFI::ViewerOFI_PostPicEditTask(viewer, Repeat(), false));
    EXPECT_EQ(dispatch->order, (QStringList{"message", "writer PNG"}));
    Drain();
    EXPECT_EQ(SizeOf(QStringLiteral("b.png")).width(), 10);
    EXPECT_EQ(SizeOf(QStringLiteral("c.jpg")), QSize(20, 15));
}

// The options asked are those of the types the batch writes: a .jpg that
// is no picture asks no JPEG options, nor is it shown in the edit's dialog;
// it is named with why when the batch ends.
TEST_F(PicEditCommandTest, AFileThatGivesNoPictureAsksNothingForItsType) {
    struct Case {
        const char* label;
        bool settingFirst;
        QStringList order;
    };
    const Case cases[] = {
        {"turn right: the question, then PNG's options", false, {"message", "writer PNG"}},
        {"resize: its dialog shows the PNG", true, {"resize 40x30", "message", "writer PNG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QStringList files{QStringLiteral("a.jpg"), QStringLiteral("b.png")};
        const ViewerInterfaceRef viewer = Setup(files, files, {}, QString::fromLatin1(c.label));
        ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("a.jpg")), "not a picture at all"));
        dispatch->order.clear();
        const size_t told = Messages().size();
        Answer(MessageButton::Alternate);
        const std::shared_ptr<PicEditTask> edit =
            c.settingFirst ? std::shared_ptr<PicEditTask>(std::make_shared<TPicEditResizer>()) : TurnRight();
        ASSERT_TRUE(OFI::ViewerOFI_PostPicEditTask(viewer, edit, c.settingFirst));
        EXPECT_EQ(dispatch->order, c.order);
        Drain();
        EXPECT_NE(SizeOf(QStringLiteral("b.png")), QSize(40, 30)) << "the PNG was edited";
        EXPECT_EQ(test::ReadAll(Path(QStringLiteral("a.jpg"))), "not a picture at all");
        ASSERT_TRUE(test::WaitUntil([&] { return Messages().size() == told + 2; }));
        EXPECT_EQ(Messages().back().explanation, LeftOutLines({{"a.jpg", MC::LeftOut_NotAPicture()}}));
    }
}

// The files are looked at on a worker: the main thread asks the selected
// files nothing, neither for the ones left out before the run (locked,
// giving no picture) nor for the batch and its message at the end. The
// writer's sample picture is left out of the count: it is read before, for
// the settings dialog.
TEST_F(PicEditCommandTest, TheMainThreadAsksTheSelectedFilesNothing) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const QStringList files{QStringLiteral("a.png"), QStringLiteral("b.jpg"), QStringLiteral("c.png")};
    const ViewerInterfaceRef viewer = Setup(files, files);
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("b.jpg")), "not a picture at all"));
    ASSERT_EQ(::chmod(QFile::encodeName(Path(QStringLiteral("c.png"))).constData(), 0444), 0);
    const QString home = Home();
    Answer(MessageButton::Alternate);
    bool started = false;
    std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        started = OFI::ViewerOFI_PostPicEditTask(viewer, TurnRight(), false);
        Drain();
        ASSERT_TRUE(test::WaitUntil([&] { return Messages().size() == 2; }));
    });
    ::chmod(QFile::encodeName(Path(QStringLiteral("c.png"))).constData(), 0644);
    std::erase_if(calls, [&home](const test::FsCall& call) {
        return !QString::fromStdString(call.path).startsWith(home) ||
               call.stack.find("OpenFirstPicture") != std::string::npos;
    });
    EXPECT_TRUE(started);
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    EXPECT_EQ(dispatch->order, (QStringList{"message", "writer PNG"}));
    EXPECT_EQ(SizeOf(QStringLiteral("a.png")), QSize(30, 40));
    EXPECT_EQ(Messages().back().explanation, LeftOutLines({{"b.jpg", MC::LeftOut_NotAPicture()},
                                                           {"c.png", MC::LeftOut_NotWritable()}}));
}

TEST_F(PicEditCommandTest, TheAnswerDecidesBackupOverwriteOrNothing) {
    struct Case {
        const char* label;
        MessageButton answer;
        bool queued;
        bool backup;
    };
    for (const Case& c : {Case{"copy and edit", MessageButton::Action, true, true},
                          Case{"overwrite", MessageButton::Alternate, true, false},
                          Case{"cancel, Escape or the close box", MessageButton::Cancel, false, false},
                          Case{"no answer", MessageButton::None, false, false}}) {
        SCOPED_TRACE(c.label);
        const ViewerInterfaceRef viewer =
            Setup({QStringLiteral("x.jpg")}, {QStringLiteral("x.jpg")}, {}, QString::fromLatin1(c.label));
        const QByteArray original = test::ReadAll(Path(QStringLiteral("x.jpg")));
        dispatch->order.clear();
        Answer(c.answer);
        EXPECT_EQ(OFI::ViewerOFI_PostPicEditTask(viewer, TurnRight(), false), c.queued);
        Drain();
        EXPECT_EQ(SizeOf(QStringLiteral("x.jpg")), c.queued ? QSize(30, 40) : QSize(40, 30));
        if (c.backup) {
            EXPECT_EQ(Names(), (QStringList{"x.jpg", "x_old.jpg"}));
            EXPECT_EQ(test::ReadAll(Path(QStringLiteral("x_old.jpg"))), original);
        } else {
            EXPECT_EQ(Names(), QStringList{"x.jpg"});
        }
        if (!c.queued) {
            EXPECT_EQ(test::ReadAll(Path(QStringLiteral("x.jpg"))), original);
            EXPECT_EQ(dispatch->order, QStringList{"message"}) << "no writer asked";
        }
    }
}

TEST_F(PicEditCommandTest, ACancelledDialogQueuesNothingAndKeepsTheRepeatItem) {
    const QStringList files{QStringLiteral("b.png"), QStringLiteral("c.jpg")};
    const ViewerInterfaceRef viewer = Setup(files, files);
    const QByteArray png = test::ReadAll(Path(QStringLiteral("b.png")));
    const QByteArray jpg = test::ReadAll(Path(QStringLiteral("c.jpg")));
    const auto before = std::make_shared<TPicEditTurn>(nullptr, false);
    Menus::Item(QStringLiteral("MPicLastAction"))->Tag = Variant(TaskRef(before));

    cancelWriter = QStringLiteral("JPEG"); // the second writer's dialog
    Answer(MessageButton::Action);
    EXPECT_FALSE(OFI::ViewerOFI_PostPicEditTask(viewer, TurnRight(), false));
    EXPECT_EQ(dispatch->order, (QStringList{"message", "writer PNG", "writer JPEG"}));

    cancelWriter.clear();
    resizeOk = false; // the edit's own dialog
    dispatch->order.clear();
    EXPECT_FALSE(OFI::ViewerOFI_PostPicEditTask(viewer, std::make_shared<TPicEditResizer>(), true));
    EXPECT_EQ(dispatch->order, QStringList{"resize 40x30"}) << "no question after a cancelled dialog";

    Drain();
    EXPECT_EQ(Repeat().get(), before.get());
    EXPECT_EQ(Names(), files) << "no backup made";
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("b.png"))), png);
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("c.jpg"))), jpg);
}

TEST_F(PicEditCommandTest, APictureNoWriterCanWriteBackStopsBeforeAnythingIsQueued) {
    for (const char* other : {"b.pct", "b.psd"}) {
        SCOPED_TRACE(other);
        const QStringList files{QStringLiteral("a.png"), QString::fromLatin1(other), QStringLiteral("c.png")};
        const ViewerInterfaceRef viewer = Setup(files, files, {}, QString::fromLatin1(other));
        const QByteArray a = test::ReadAll(Path(QStringLiteral("a.png")));
        dispatch->order.clear();
        const size_t asked = Messages().size();
        Answer(MessageButton::Alternate);
        EXPECT_FALSE(OFI::ViewerOFI_PostPicEditTask(viewer, TurnRight(), false));
        EXPECT_EQ(dispatch->order, (QStringList{"message", "writer PNG"}));
        ASSERT_EQ(Messages().size(), asked + 2);
        const MessageRequest stop = Messages().back();
        EXPECT_EQ(stop.message, MC::Msg_ExchangeFormat_CannotUseFormat());
        EXPECT_EQ(stop.explanation, MC::Msg_ExchangeFormat_CannotUseFormatDet());
        EXPECT_EQ(stop.kind, 3);
        Drain();
        EXPECT_EQ(test::ReadAll(Path(QStringLiteral("a.png"))), a) << "not even the picture before it";
        EXPECT_EQ(Repeat(), nullptr);
    }
}

TEST_F(PicEditCommandTest, TheBatchGoesOnPastFilesItCannotUseAndNamesEachWithWhy) {
    const QStringList files{QStringLiteral("a.jpg"), QStringLiteral("b_empty.jpg"), QStringLiteral("c.jpg"),
                            QStringLiteral("e.jpg"), QStringLiteral("g.jpg")};
    const ViewerInterfaceRef viewer = Setup(files, {});
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("b_empty.jpg")), QByteArray()));
    // A JPEG's first bytes and nothing of a picture after: only reading it
    // tells, during the run.
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("e.jpg")), QByteArray("\xff\xd8not a picture")));
    // Folders named like pictures: the PNG one must not bring a PNG writer.
    ASSERT_TRUE(QDir(dir.NativePath()).mkdir(QStringLiteral("d.jpg")));
    ASSERT_TRUE(QDir(dir.NativePath()).mkdir(QStringLiteral("f.png")));
    folder = KavioFolderMng::NewKavioFolderForMainView(dir);
    const ViewerInterfaceRef all = ViewerOn(folder);
    folder->SelectAll();
    Answer(MessageButton::Alternate);
    ASSERT_TRUE(OFI::ViewerOFI_PostPicEditTask(all, TurnRight(), false));
    EXPECT_EQ(dispatch->order, (QStringList{"message", "writer JPEG"})) << "no writer for a kind never written";
    Drain();
    EXPECT_EQ(SizeOf(QStringLiteral("a.jpg")), QSize(30, 40));
    EXPECT_EQ(SizeOf(QStringLiteral("c.jpg")), QSize(30, 40)) << "the file after a bad one is turned";
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("e.jpg"))), QByteArray("\xff\xd8not a picture"));
    EXPECT_EQ(SizeOf(QStringLiteral("g.jpg")), QSize(30, 40)) << "the file after one the run could not read is turned";

    ASSERT_TRUE(test::WaitUntil([&] { return Messages().size() == 2; }));
    const MessageRequest m = Messages()[1];
    EXPECT_EQ(m.message, MC::FillMsg(MC::Msg_LeftOut(), {MC::Act_EditImgBatch(), QStringLiteral("4")}));
    EXPECT_EQ(m.explanation, LeftOutLines({{"b_empty.jpg", MC::LeftOut_Empty()}, {"d.jpg", MC::LeftOut_Folder()},
                                           {"f.png", MC::LeftOut_Folder()}, {"e.jpg", MC::LeftOut_NotAPicture()}}));
}

// An edit during which another program writes the first file.
class PicEditTestTouching : public PicEditTask {
public:
    explicit PicEditTestTouching(QString victim) : victim_(std::move(victim)) {}
    TaskRef CopyForFile() const override { return std::make_shared<PicEditTestTouching>(victim_); }

protected:
    Picture RunPictureTask(const Picture& picture) override {
        if (!std::exchange(touched_, true)) test::WriteAll(victim_, "the other program's");
        return picture;
    }

private:
    QString victim_;
    bool touched_ = false;
};

TEST_F(PicEditCommandTest, AFileChangedOnDiskSinceItWasReadIsSkippedAndNamed) {
    const QStringList files{QStringLiteral("x.png"), QStringLiteral("y.png")};
    const ViewerInterfaceRef viewer = Setup(files, {QStringLiteral("x.png")});
    Answer(MessageButton::Alternate);
    ASSERT_TRUE(OFI::ViewerOFI_PostPicEditTask(viewer, std::make_shared<PicEditTestTouching>(Path(QStringLiteral("x.png"))), false));
    Drain();
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("x.png"))), QByteArray("the other program's"))
        << "what the other program wrote is kept";
    ASSERT_TRUE(test::WaitUntil([&] { return Messages().size() == 2; }));
    EXPECT_EQ(Messages()[1].message,
              MC::FillMsg(MC::Msg_LeftOut_One(), {MC::Act_EditImgBatch(), QStringLiteral("1")}));
    EXPECT_EQ(Messages()[1].explanation, LeftOutLines({{"x.png", MC::LeftOut_Changed()}}));
}

TEST_F(PicEditCommandTest, OverwritingAFileOfSeveralPagesIsAskedAboutFirst) {
    const ViewerInterfaceRef viewer = Setup({QStringLiteral("s.png")}, {});
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("m.tif")), test::TwoPageTiff(8, 6, Qt::red, 5, 4, Qt::blue)));
    folder = KavioFolderMng::NewKavioFolderForMainView(dir);
    const ViewerInterfaceRef all = ViewerOn(folder);
    folder->SelectAll();
    const QByteArray pages = test::ReadAll(Path(QStringLiteral("m.tif")));

    Answer(MessageButton::Alternate); // overwrite
    Answer(MessageButton::Cancel);    // not at the price of the pages
    ASSERT_TRUE(OFI::ViewerOFI_PostPicEditTask(all, TurnRight(), false));
    Drain();
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("m.tif"))), pages);
    EXPECT_EQ(SizeOf(QStringLiteral("s.png")), QSize(40, 30)) << "Cancel runs nothing";
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1].message, MC::Msg_Batch_PagesLost_q());
    EXPECT_EQ(Messages()[1].explanation, QStringLiteral("m.tif"));

    // With copies first nothing is lost: nothing asked.
    Answer(MessageButton::Action);
    ASSERT_TRUE(OFI::ViewerOFI_PostPicEditTask(all, TurnRight(), false));
    Drain();
    EXPECT_EQ(Messages().size(), 3u);
    EXPECT_EQ(SizeOf(QStringLiteral("m.tif")), QSize(6, 8));
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("m_old.tif"))), pages);
}

TEST_F(PicEditCommandTest, ACoreImageEditChangesEachFileFromItsOwnPicture) {
    ZbCoreImageSettingDialog::RegisterDialogClass(QStringLiteral("WinCIColorControls"),
                                                  [] { return std::make_unique<PicEditTestGreyDialog>(); });
    const QStringList files{QStringLiteral("r.png"), QStringLiteral("g.png"), QStringLiteral("b.png")};
    const ViewerInterfaceRef viewer =
        Setup(files, files, {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220)});
    Answer(MessageButton::Alternate);
    const auto edit = std::make_shared<TPicEditCoreImageFilter>(std::make_shared<ZbCIColorControls>());
    const bool posted = OFI::ViewerOFI_PostPicEditTask(viewer, edit, true);
    ZbCoreImageSettingDialog::RegisterDialogClass(QStringLiteral("WinCIColorControls"), nullptr);
    ASSERT_TRUE(posted);
    EXPECT_EQ(dispatch->order, (QStringList{"message", "writer PNG"}));
    Drain();
    std::vector<int> greys;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QColor c = QImage(Path(name)).pixelColor(20, 15);
        EXPECT_LE(std::abs(c.red() - c.green()) + std::abs(c.green() - c.blue()), 6) << "saturation 0";
        greys.push_back(c.green());
    }
    // Each file keeps its own brightness order: red and blue darker than green.
    EXPECT_LT(greys[0], greys[1]);
    EXPECT_LT(greys[2], greys[1]);
    EXPECT_NE(greys[0], greys[2]);
}

// The pictures the dialogs show (the edit's, the format options' sample)
// and each file's kind are read on workers: the main thread opens and reads
// none of the selected files.
TEST_F(PicEditCommandTest, TheMainThreadReadsNoneOfTheSelectedPictures) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    ZbCoreImageSettingDialog::RegisterDialogClass(QStringLiteral("WinCIColorControls"),
                                                  [] { return std::make_unique<PicEditTestGreyDialog>(); });
    const QStringList files{QStringLiteral("r.png"), QStringLiteral("g.jpg")};
    const ViewerInterfaceRef viewer = Setup(files, files, {QColor(220, 30, 30), QColor(30, 200, 30)});
    Answer(MessageButton::Alternate);
    const auto edit = std::make_shared<TPicEditCoreImageFilter>(std::make_shared<ZbCIColorControls>());
    bool posted = false;
    const std::vector<test::FsCall> calls =
        test::MainThreadFsCalls([&] { posted = OFI::ViewerOFI_PostPicEditTask(viewer, edit, true); });
    ZbCoreImageSettingDialog::RegisterDialogClass(QStringLiteral("WinCIColorControls"), nullptr);
    ASSERT_TRUE(posted);
    EXPECT_EQ(dispatch->order, (QStringList{"message", "writer JPEG", "writer PNG"}));
    for (const test::FsCall& call : calls) {
        const bool picture = QString::fromStdString(call.path).endsWith(QStringLiteral(".png")) ||
                             QString::fromStdString(call.path).endsWith(QStringLiteral(".jpg"));
        const bool reads = call.call.find("open") != std::string::npos || call.call.find("read") != std::string::npos;
        EXPECT_FALSE(picture && reads) << test::Describe({call});
    }
    Drain();
}

} // namespace
} // namespace kavio::commands_test
