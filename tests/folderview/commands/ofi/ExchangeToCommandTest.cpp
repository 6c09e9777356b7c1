// Converting the selected pictures in place: what is converted, named and
// asked, on a real background manager with the files decoded back; and the
// per-file group's promise that a failure keeps the original.
#include "OfiFixture.h"

#include "core/prefs/SafeSave.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "folderview/commands/ofi/ExchangeGroup.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "model/ModelBackground.h"
#include "runtime/files/FileSys.h"
#include "tasks/TaskMng.h"
#include "viewers/ViewerCommandHooks.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace kavio::commands_test {
namespace {

// The encoder of the file ("jpeg", "png", "tiff"), empty when it does not decode.
QByteArray FormatOf(const QString& path) {
    QImageReader reader(path);
    return reader.canRead() ? reader.format() : QByteArray();
}

class ExchangeToCommandTest : public OfiFixture {
protected:
    void SetUp() override {
        OfiFixture::SetUp();
        ModelBackground::SetBackGround(background);
        old_ = KavioGraphicsExporter::SetSettingsRequester(
            [this](KavioGraphicsExporter& writer, const Picture& sample, QWidget* window) {
                ++requests;
                lastSample = sample;
                lastWindow = window;
                if (quality >= 0) writer.Quality = quality;
                return confirm;
            });
    }
    void TearDown() override {
        KavioGraphicsExporter::SetSettingsRequester(old_);
        ModelBackground::SetBackGround(nullptr);
        OfiFixture::TearDown();
    }

    // A folder of decodable pictures (PNG bytes whatever the name says,
    // unless the name ends in .jpg) and a viewer on it with these selected.
    ViewerInterfaceRef Setup(const QStringList& pictures, const QStringList& selected) {
        dir = MakeDir(QStringLiteral("pics"));
        for (const QString& name : pictures) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            EXPECT_TRUE(image.save(Path(name), name.endsWith(QStringLiteral(".jpg")) ? "JPEG" : "PNG"));
        }
        folder = KavioFolderMng::NewKavioFolderForMainView(dir);
        ViewerInterfaceRef viewer = ViewerOn(folder);
        Select(folder, selected);
        return viewer;
    }
    QString Path(const QString& name) const { return dir.NativePath() + QLatin1Char('/') + name; }
    QStringList Names() const { return QDir(dir.NativePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Waits until what the command queued has run (one worker: a last task
    // of the lowest priority runs after it).
    void Drain() {
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto last = std::make_shared<TCall>([done] { done->store(true); }, QStringLiteral("drain"));
        last->SetTaskPriority(-1000);
        background->AddTask(last);
        ASSERT_TRUE(test::WaitUntil([&] { return done->load(); }));
    }

    std::shared_ptr<TaskMng> background = TaskMng::Create(1, 5);
    FolderItem dir;
    KavioFolderRef folder;
    int requests = 0;
    Picture lastSample;
    QWidget* lastWindow = nullptr;
    bool confirm = true;
    int quality = -1;

private:
    KavioGraphicsExporter::SettingsRequester old_;
};

TEST_F(ExchangeToCommandTest, NothingSelectedOrNoControllerDoesNothing) {
    const ViewerInterfaceRef viewer = Setup({QStringLiteral("a.png")}, {});
    EXPECT_FALSE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
    EXPECT_FALSE(OFI::ViewerOFI_ExchangeTo(nullptr, QStringLiteral("JPEG")));
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ExchangeToCommandTest, ConvertsInPlaceUnderTheNewExtension) {
    const ViewerInterfaceRef viewer = Setup({QStringLiteral("photo.png"), QStringLiteral("photo.jpg"),
                                             QStringLiteral("a.b.PNG"), QStringLiteral("c.png")},
                                            {QStringLiteral("photo.png"), QStringLiteral("a.b.PNG")});
    const QByteArray untouched = test::ReadAll(Path(QStringLiteral("c.png")));
    quality = 90;
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
    EXPECT_EQ(requests, 1);
    ASSERT_NE(lastSample, nullptr) << "the first selected picture is the sample";
    EXPECT_EQ(lastSample->Width(), 40);
    EXPECT_EQ(lastWindow, viewer->ViewerWindow());
    Drain();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("a.b.jpg"), QStringLiteral("c.png"), QStringLiteral("photo.jpg"),
                                    QStringLiteral("photo_2.jpg")}));
    EXPECT_EQ(FormatOf(Path(QStringLiteral("photo_2.jpg"))), "jpeg");
    EXPECT_EQ(QImage(Path(QStringLiteral("a.b.jpg"))).size(), QSize(40, 30));
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("c.png"))), untouched);

    folder = KavioFolderMng::NewKavioFolderForMainView(dir);
    const ViewerInterfaceRef again = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.b.jpg")});
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(again, QStringLiteral("TIFF")));
    Drain();
    EXPECT_EQ(FormatOf(Path(QStringLiteral("a.b.tif"))), "tiff");
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("a.b.jpg"))));
}

TEST_F(ExchangeToCommandTest, FilesAlreadyInTheFormatAreSkippedWithoutAQuestion) {
    const ViewerInterfaceRef viewer =
        Setup({QStringLiteral("a.png"), QStringLiteral("b.png")}, {QStringLiteral("a.png"), QStringLiteral("b.png")});
    const QStringList before = Names();
    EXPECT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("PNGf"))) << "an empty batch is queued";
    Drain();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Names(), before);

    confirm = false;
    EXPECT_FALSE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG"))) << "settings cancelled";
}

TEST_F(ExchangeToCommandTest, UnconvertibleItemsAreCountedInTheQuestion) {
    const ViewerInterfaceRef viewer =
        Setup({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png"), QStringLiteral("d.jpg"),
               QStringLiteral("gone.png")},
              {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png"), QStringLiteral("d.jpg"),
               QStringLiteral("gone.png")});
    // A locked file already in the target type counts too: the lock comes first.
    ASSERT_EQ(::chmod(QFile::encodeName(Path(QStringLiteral("d.jpg"))).constData(), 0444), 0);
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("gone.png")))); // missing: not counted
    const QStringList before = Names();

    Answer(MessageButton::Cancel);
    EXPECT_FALSE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
    Drain();
    EXPECT_EQ(Names(), before) << "中止 converts nothing";
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].message, MC::Msg_ViewerOFI_ItemUnExchangable());
    EXPECT_EQ(Messages()[0].explanation, MC::FillMsg(MC::Msg_ViewerOFI_ItemUnExchangableDet_q(),
                                                     {QStringLiteral("1"), QStringLiteral("JPEG")}));
    EXPECT_EQ(Messages()[0].cancel, MC::CancelStop());
    EXPECT_EQ(Messages()[0].kind, 2);

    Answer(MessageButton::Action);
    EXPECT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
    Drain();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                                    QStringLiteral("d.jpg")}));
    ::chmod(QFile::encodeName(Path(QStringLiteral("d.jpg"))).constData(), 0644);
}

TEST_F(ExchangeToCommandTest, AnUnknownFormatIsToldAndNothingAsked) {
    const ViewerInterfaceRef viewer = Setup({QStringLiteral("a.png")}, {QStringLiteral("a.png")});
    EXPECT_FALSE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("PICT")));
    EXPECT_FALSE(ViewerCommandHooks::ViewerOFI_ExchangeTo(viewer, QStringLiteral("GIFf")))
        << "unregistered: not available";
    OFI::RegisterHooks();
    EXPECT_FALSE(ViewerCommandHooks::ViewerOFI_ExchangeTo(viewer, QStringLiteral("GIFf")));
    ViewerCommandHooks::SetExchangeToHook(nullptr);
    EXPECT_EQ(requests, 0);
    ASSERT_EQ(Messages().size(), 2u);
    for (const MessageRequest& m : Messages()) {
        EXPECT_EQ(m.message, MC::Msg_ExchangeFormat_CannotUseFormat());
        EXPECT_EQ(m.explanation, MC::Msg_ExchangeFormat_CannotUseFormatDet());
        EXPECT_EQ(m.kind, 3);
        EXPECT_EQ(m.cancel, QString());
    }
    EXPECT_TRUE(ViewerOFIOperations::IsThere(ViewerOFIOperations::Defaults().ExchangeTo));
}

TEST_F(ExchangeToCommandTest, AnUnreadablePictureStopsTheBatchThereAndIsTold) {
    const ViewerInterfaceRef viewer = Setup(
        {QStringLiteral("1.png"), QStringLiteral("2.png"), QStringLiteral("3.png"), QStringLiteral("4.png")},
        {QStringLiteral("1.png"), QStringLiteral("2.png"), QStringLiteral("3.png"), QStringLiteral("4.png")});
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("2.png")), QByteArray())); // a 0-byte picture
    Answer(MessageButton::Action);
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("TIFF")));
    Drain();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("1.tif"), QStringLiteral("2.png"), QStringLiteral("3.png"),
                                    QStringLiteral("4.png")}));
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("2.png"))), QByteArray());

    // The file that stopped it and the ones it did not reach, each with why.
    ASSERT_TRUE(test::WaitUntil([&] { return !Messages().empty(); }));
    const MessageRequest m = Messages()[0];
    EXPECT_EQ(m.message, MC::FillMsg(MC::Msg_LeftOut(), {MC::Act_ChangeFormat(), QStringLiteral("3")}));
    const auto line = [](const char* name, const QString& why) {
        return MC::FillMsg(MC::Msg_LeftOutLine(), {QString::fromLatin1(name), why});
    };
    EXPECT_EQ(m.explanation, QStringList({line("2.png", MC::LeftOut_Empty()), line("3.png", MC::LeftOut_NotReached()),
                                          line("4.png", MC::LeftOut_NotReached())})
                                 .join(QLatin1Char('\r')));
    EXPECT_EQ(m.kind, 3);
}

// The kernel's calls, with renames refused or raced.
class RenameFaults : public FileSys {
public:
    int error = EACCES;        // what every rename answers (0: forward)
    QString takeFirst;         // a file made at the first rename's target, as another program might
    int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
        if (!takeFirst.isEmpty()) {
            test::WriteAll(takeFirst, QByteArray("taken"));
            takeFirst.clear();
        }
        if (error) return error;
        return FileSys::RenameAt(fromDir, from, toDir, to, flags);
    }
};

TEST_F(ExchangeToCommandTest, AFailedStepKeepsTheOriginalAndLeavesNoTemporaryFile) {
    dir = MakeDir(QStringLiteral("group"));
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(Path(QStringLiteral("a.png")), "PNG"));
    const FolderItem file(Path(QStringLiteral("a.png")));
    const QByteArray original = test::ReadAll(file.NativePath());
    const auto writer = std::make_shared<KavioGraphicsExporter>("JPEG");

    struct Case {
        const char* label;
        int renameError;
        bool writeFault;
    };
    for (const Case& c : {Case{"rename refused", EACCES, false}, Case{"write fails part-way", 0, true}}) {
        SCOPED_TRACE(c.label);
        RenameFaults sys;
        sys.error = c.renameError;
        std::optional<SafeSave::ScopedWriteFault> fault;
        if (c.writeFault) fault.emplace(100);
        const auto group = ExchangeGroup::Make(file, QStringLiteral("a.jpg"), writer, QStringLiteral("a"),
                                               QStringLiteral("JPEG"), &sys);
        EXPECT_EQ(group->TaskName(), QStringLiteral("a >> JPEG"));
        group->Run();
        EXPECT_TRUE(group->HasError());
        if (c.renameError) {
            EXPECT_EQ(group->ErrorCode(), ExchangeGroup::ErrorNotRenamed);
        }
        EXPECT_EQ(Names(), QStringList{QStringLiteral("a.png")});
        EXPECT_EQ(test::ReadAll(file.NativePath()), original);
    }

    // A name taken between the command and the rename: the next variant.
    RenameFaults race;
    race.error = 0;
    race.takeFirst = Path(QStringLiteral("a.jpg"));
    const auto group =
        ExchangeGroup::Make(file, QStringLiteral("a.jpg"), writer, QStringLiteral("a"), QStringLiteral("JPEG"), &race);
    group->Run();
    EXPECT_FALSE(group->HasError()) << group->ErrorCode();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("a_2.jpg")}));
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("a.jpg"))), QByteArray("taken"));
    EXPECT_EQ(FormatOf(Path(QStringLiteral("a_2.jpg"))), "jpeg");
}

} // namespace
} // namespace kavio::commands_test
