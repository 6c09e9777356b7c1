// Converting the selected pictures in place: what is converted, named and
// asked, on a real background manager with the files decoded back and the
// originals found in the Trash; the batch going on past the files it cannot
// use; and the per-file group's promise that a failure, or a file another
// program changed meanwhile, keeps the original.
#include "OfiFixture.h"

#include "core/prefs/SafeSave.h"
#include "export/settings/WinKavioGraphicsExporterSettimgsWithResizer.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "folderview/commands/ofi/ExchangeGroup.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "model/ModelBackground.h"
#include "platform/desktop/Trash.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/files/FileSys.h"
#include "support/MainThreadFsCalls.h"
#include "support/SlowMount.h"
#include "support/TypeTable.h"
#include "tasks/TaskMng.h"
#include "viewers/ViewerCommandHooks.h"

#include "../../../platform/imaging/ImagingFixtures.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <utility>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio::commands_test {
namespace {

// The names in a folder as bytes, sorted ("." and ".." left out).
QList<QByteArray> ListBytes(const QByteArray& folder) {
    QList<QByteArray> names;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0) names << QByteArray(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Writes the bytes as a new file at the path's bytes.
void WriteAtBytes(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// What the home trash holds: its files/ and its info/.
QList<QByteArray> Trashed() { return ListBytes(desktop::HomeTrashFolder().PathBytes() + "/files"); }
QList<QByteArray> TrashInfos() { return ListBytes(desktop::HomeTrashFolder().PathBytes() + "/info"); }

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
            [this](KavioGraphicsExporter& writer, const PictureLaterRef& sample, QWidget* window) {
                ++requests;
                if (onRequest) onRequest();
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
    void Drain() { DrainTasks(background); }

    std::shared_ptr<TaskMng> background = TaskMng::Create(1, 5);
    FolderItem dir;
    KavioFolderRef folder;
    int requests = 0;
    PictureLaterRef lastSample;
    QWidget* lastWindow = nullptr;
    bool confirm = true;
    int quality = -1;
    std::function<void()> onRequest; // when the settings are asked for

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

// The settings dialog shows, and answers, while the disk of its sample does
// not: the sample is read on a worker, the dialog says "Loading..." until it
// comes.
TEST_F(ExchangeToCommandTest, TheSettingsDialogAnswersWhileItsSampleDoesNotCome) {
    test::SlowMount disk(test::SlowMount::Hang::Reads);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(disk.Source() + QStringLiteral("/p.png"), "PNG"));
    const KavioFolderRef on = KavioFolderMng::NewKavioFolderForMainView(FolderItem(disk.Path()));
    const ViewerInterfaceRef viewer = ViewerOn(on);
    Select(on, {QStringLiteral("p.png")});
    KavioGraphicsExporter::SetSettingsRequester(&WinKavioGraphicsExporterSettimgsWithResizer::RequestSettings);

    disk.Hang();
    test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(10));
    bool loading = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<WinKavioGraphicsExporterSettimgsWithResizer*>(QApplication::activeModalWidget());
        if (!dialog) return;
        loading = dialog->LbLoading()->isVisible();
        dialog->PBCancel()->click();
    });
    poll.start(20);
    EXPECT_FALSE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
    poll.stop();
    EXPECT_TRUE(watchdog.Returned()) << "the dialog waited for its sample's disk";
    EXPECT_TRUE(loading) << "the sample is told as loading";
    disk.Release();
}

TEST_F(ExchangeToCommandTest, ConvertsInPlaceUnderTheNewExtension) {
    const ViewerInterfaceRef viewer = Setup({QStringLiteral("photo.png"), QStringLiteral("photo.jpg"),
                                             QStringLiteral("a.b.PNG"), QStringLiteral("c.png")},
                                            {QStringLiteral("photo.png"), QStringLiteral("a.b.PNG")});
    const QByteArray untouched = test::ReadAll(Path(QStringLiteral("c.png")));
    quality = 90;
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
    EXPECT_EQ(requests, 1);
    ASSERT_NE(lastSample, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return lastSample->Came(); }));
    ASSERT_NE(lastSample->Get(), nullptr) << "the first selected picture is the sample";
    EXPECT_EQ(lastSample->Get()->Width(), 40);
    EXPECT_EQ(lastWindow, viewer->ViewerWindow());
    Drain();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("a.b.jpg"), QStringLiteral("c.png"), QStringLiteral("photo.jpg"),
                                    QStringLiteral("photo_2.jpg")}));
    EXPECT_EQ(FormatOf(Path(QStringLiteral("photo_2.jpg"))), "jpeg");
    EXPECT_EQ(QImage(Path(QStringLiteral("a.b.jpg"))).size(), QSize(40, 30));
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("c.png"))), untouched);
    // The originals went to the Trash, each with its entry: the conversion
    // can be undone by putting them back.
    EXPECT_EQ(Trashed(), (QList<QByteArray>{"a.b.PNG", "photo.png"}));
    EXPECT_EQ(TrashInfos(), (QList<QByteArray>{"a.b.PNG.trashinfo", "photo.png.trashinfo"}));
    EXPECT_EQ(FormatOf(desktop::HomeTrashFolder().NativePath() + QStringLiteral("/files/photo.png")), "png");
    EXPECT_TRUE(Messages().empty()) << "nothing left out, nothing told";

    folder = KavioFolderMng::NewKavioFolderForMainView(dir);
    const ViewerInterfaceRef again = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.b.jpg")});
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(again, QStringLiteral("TIFF")));
    Drain();
    EXPECT_EQ(FormatOf(Path(QStringLiteral("a.b.tif"))), "tiff");
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("a.b.jpg"))));
}

// A WebP, which the file-type table does not hold, converts in place as the
// table's pictures do, nothing asked or told.
TEST_F(ExchangeToCommandTest, AWebpConvertsInPlace) {
    const test::ScopedTypeTable table;
    const ViewerInterfaceRef viewer = Setup({}, {});
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(Path(QStringLiteral("w.webp")), "WEBP"));
    folder = KavioFolderMng::NewKavioFolderForMainView(dir);
    const ViewerInterfaceRef on = ViewerOn(folder);
    Select(folder, {QStringLiteral("w.webp")});
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(on, QStringLiteral("PNGf")));
    Drain();
    EXPECT_EQ(Names(), QStringList{QStringLiteral("w.png")});
    EXPECT_EQ(FormatOf(Path(QStringLiteral("w.png"))), "png");
    EXPECT_EQ(QImage(Path(QStringLiteral("w.png"))).size(), QSize(40, 30));
    EXPECT_EQ(Trashed(), QList<QByteArray>{"w.webp"});
    EXPECT_TRUE(Messages().empty()) << "nothing asked, nothing left out";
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

TEST_F(ExchangeToCommandTest, UnconvertibleItemsAreNamedInTheQuestionAndAtTheEnd) {
    const ViewerInterfaceRef viewer =
        Setup({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png"), QStringLiteral("d.jpg"),
               QStringLiteral("gone.png")},
              {QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png"), QStringLiteral("d.jpg"),
               QStringLiteral("gone.png")});
    // A locked file already in the target type counts too: the lock comes first.
    ASSERT_EQ(::chmod(QFile::encodeName(Path(QStringLiteral("d.jpg"))).constData(), 0444), 0);
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("gone.png")))); // missing: not asked about
    const QStringList before = Names();

    // The files are looked at, and the question asked, once the batch runs.
    Answer(MessageButton::Cancel);
    EXPECT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
    Drain();
    EXPECT_EQ(Names(), before) << "中止 converts nothing";
    ASSERT_EQ(Messages().size(), 1u);
    const QString locked = LeftOutLines({{"d.jpg", MC::LeftOut_NotWritable()}});
    EXPECT_EQ(Messages()[0].message, MC::Msg_ViewerOFI_ItemUnExchangable());
    EXPECT_EQ(Messages()[0].explanation, MC::FillMsg(MC::Msg_ViewerOFI_ItemUnExchangableDet_q(),
                                                     {QStringLiteral("1"), QStringLiteral("JPEG")}) +
                                             QStringLiteral("\r\r") + locked);
    EXPECT_EQ(Messages()[0].cancel, MC::CancelStop());
    EXPECT_EQ(Messages()[0].kind, 2);
    // The format is named as users know it, not by its code.
    EXPECT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("PNGf")));
    Drain();
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[1].explanation, MC::FillMsg(MC::Msg_ViewerOFI_ItemUnExchangableDet_q(),
                                                     {QStringLiteral("1"), QStringLiteral("PNG")}) +
                                             QStringLiteral("\r\r") + locked);

    Answer(MessageButton::Action);
    EXPECT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
    Drain();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                                    QStringLiteral("d.jpg")}));
    // The end names every file left out again (the vanished one too while
    // the window still lists it).
    ASSERT_TRUE(test::WaitUntil([&] { return Messages().size() == 4; }));
    const QStringList lines = Messages()[3].explanation.split(QLatin1Char('\r'));
    EXPECT_EQ(lines.first(), locked);
    if (lines.size() == 2) {
        EXPECT_EQ(lines[1], LeftOutLines({{"gone.png", MC::LeftOut_Vanished()}}));
    }
    EXPECT_EQ(Messages()[3].message,
              MC::FillMsg(lines.size() == 1 ? MC::Msg_LeftOut_One() : MC::Msg_LeftOut(),
                          {MC::Act_ChangeFormat(), QString::number(lines.size())}));
    ::chmod(QFile::encodeName(Path(QStringLiteral("d.jpg"))).constData(), 0644);
}

// The command returns before the files are looked at: the main thread asks
// the selected files nothing, neither for their refusals and free names nor
// for the question about the files left out, its answer and the message at
// the end (the batch's worker looks). The settings dialog's sample picture
// is left out of the count: it is read before, for the dialog.
TEST_F(ExchangeToCommandTest, TheMainThreadAsksTheSelectedFilesNothing) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const ViewerInterfaceRef viewer =
        Setup({QStringLiteral("a.png"), QStringLiteral("a.jpg"), QStringLiteral("b.png")},
              {QStringLiteral("a.png"), QStringLiteral("b.png")});
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("b.png")), QByteArray())); // empty: asked about, then told
    const QString home = Home();
    Answer(MessageButton::Action);
    bool started = false;
    std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        started = OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG"));
        Drain();
        ASSERT_TRUE(test::WaitUntil([&] { return Messages().size() == 2; }));
    });
    std::erase_if(calls, [&home](const test::FsCall& call) {
        return !QString::fromStdString(call.path).startsWith(home) ||
               call.stack.find("OpenFirstPicture") != std::string::npos;
    });
    EXPECT_TRUE(started);
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("a_2.jpg"), QStringLiteral("b.png")}));
    const QString empty = LeftOutLines({{"b.png", MC::LeftOut_Empty()}});
    EXPECT_TRUE(Messages()[0].explanation.endsWith(empty)) << Messages()[0].explanation.toStdString();
    EXPECT_EQ(Messages()[1].explanation, empty);
}

// On a disk that does not answer the command returns at once and the window
// goes on answering: the batch waits for the disk, shown "Preparing..." in
// the progress window, and converts once the disk answers.
TEST_F(ExchangeToCommandTest, AConversionOnADiskThatDoesNotAnswerHoldsNoWindow) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    WritePicture(disk.Source() + QStringLiteral("/a.png"));
    folder = KavioFolderMng::NewKavioFolderForMainView(FolderItem(disk.Path()));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.png")});
    // The disk stops answering once the settings dialog has its sample.
    onRequest = [&disk] { disk.Hang(); };
    Answer(MessageButton::Action);
    {
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        EXPECT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
        EXPECT_TRUE(test::WaitUntil([&] {
            const std::vector<TaskRef> running = background->GetCrTask();
            return running.size() == 1 && running[0]->GetStates() == MC::Prepareing_r();
        })) << "the batch waits for the disk, and says so";
        viewer->Redraw(true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(watchdog.Returned()) << "the main thread waited for the disk";
    }
    disk.Release();
    Drain();
    // Then it goes on to its end: converted, or (where the file system takes
    // no new file beside the picture, as this test's may not) told, the
    // original kept.
    const QString converted = disk.Source() + QStringLiteral("/a.jpg");
    ASSERT_TRUE(test::WaitUntil([&] { return QFileInfo::exists(converted) || Messages().size() == 2; }));
    EXPECT_NE(QFileInfo::exists(converted), QFileInfo::exists(disk.Source() + QStringLiteral("/a.png")));
}

// A batch cancelled while it is "Preparing..." (its files on a disk that
// does not answer) asks nothing more once the disk answers, neither about
// the files it would leave out nor at its end, and writes nothing.
TEST_F(ExchangeToCommandTest, ABatchCancelledWhilePreparingAsksNothingAndWritesNothing) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    WritePicture(disk.Source() + QStringLiteral("/a.png"));
    ASSERT_TRUE(test::WriteAll(disk.Source() + QStringLiteral("/b.png"), QByteArray())); // empty: would be asked about
    folder = KavioFolderMng::NewKavioFolderForMainView(FolderItem(disk.Path()));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.png"), QStringLiteral("b.png")});
    onRequest = [&disk] { disk.Hang(); };
    Answer(MessageButton::Action);
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
    TaskRef batch;
    ASSERT_TRUE(test::WaitUntil([&] {
        const std::vector<TaskRef> running = background->GetCrTask();
        if (running.size() == 1 && running[0]->GetStates() == MC::Prepareing_r()) batch = running[0];
        return batch != nullptr;
    }));
    batch->ReqCancel();
    disk.Release();
    Drain();
    EXPECT_TRUE(Messages().empty()) << Messages()[0].message.toStdString();
    EXPECT_EQ(QDir(disk.Source()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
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

TEST_F(ExchangeToCommandTest, TheBatchGoesOnPastFilesItCannotUseAndNamesEachWithWhy) {
    const QStringList all{QStringLiteral("1.png"), QStringLiteral("2.png"), QStringLiteral("3.png"),
                          QStringLiteral("4.png"), QStringLiteral("6.png"), QStringLiteral("7.png"),
                          QStringLiteral("8.png")};
    dir = MakeDir(QStringLiteral("pics"));
    for (const QString& name : all) WritePicture(Path(name));
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("2.png")), QByteArray())); // a 0-byte picture
    ASSERT_TRUE(QDir(dir.NativePath()).mkdir(QStringLiteral("5.png")));       // a folder of that name
    ASSERT_EQ(::chmod(QFile::encodeName(Path(QStringLiteral("6.png"))).constData(), 0), 0);
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("7.png")), "some words")); // found out only when read
    folder = KavioFolderMng::NewKavioFolderForMainView(dir);
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    folder->SelectAll();

    Answer(MessageButton::Action);
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("TIFF")));
    Drain();
    ::chmod(QFile::encodeName(Path(QStringLiteral("6.png"))).constData(), 0644);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("1.tif"), QStringLiteral("2.png"), QStringLiteral("3.tif"),
                                    QStringLiteral("4.tif"), QStringLiteral("6.png"), QStringLiteral("7.png"),
                                    QStringLiteral("8.tif")}));
    EXPECT_EQ(FormatOf(Path(QStringLiteral("4.tif"))), "tiff") << "the files after a refused one are converted";
    EXPECT_EQ(FormatOf(Path(QStringLiteral("8.tif"))), "tiff") << "the file after one the run could not read too";
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("7.png"))), QByteArray("some words"));

    // Asked about before the run, by name...
    const QString refused = LeftOutLines(
        {{"2.png", MC::LeftOut_Empty()}, {"5.png", MC::LeftOut_Folder()}, {"6.png", MC::LeftOut_NoPermission()}});
    ASSERT_GE(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].explanation.endsWith(refused)) << Messages()[0].explanation.toStdString();
    // ...and all told at the end, each with its own reason.
    ASSERT_TRUE(test::WaitUntil([&] { return Messages().size() == 2; }));
    const MessageRequest m = Messages()[1];
    EXPECT_EQ(m.message, MC::FillMsg(MC::Msg_LeftOut(), {MC::Act_ChangeFormat(), QStringLiteral("4")}));
    EXPECT_EQ(m.explanation, refused + QLatin1Char('\r') + LeftOutLines({{"7.png", MC::LeftOut_NotAPicture()}}));
    EXPECT_EQ(m.kind, 3);
}

TEST_F(ExchangeToCommandTest, NamesThatAreNoUtf8KeepTheirBytes) {
    dir = MakeDir(QStringLiteral("odd"));
    const QByteArray folderBytes = dir.PathBytes();
    for (const QByteArray& name : {QByteArray("p\xff.jpg"), QByteArray("caf\xe9.png")})
        WriteAtBytes(folderBytes + '/' + name,
                     test::SolidImageFile(30, 20, 0x3050C0, name.endsWith("png") ? "PNG" : "JPEG"));
    folder = KavioFolderMng::NewKavioFolderForMainView(dir);
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    folder->SelectAll();
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("TIFF")));
    Drain();
    EXPECT_EQ(ListBytes(folderBytes), (QList<QByteArray>{"caf\xe9.tif", "p\xff.tif"}));
    EXPECT_EQ(Trashed(), (QList<QByteArray>{"caf\xe9.png", "p\xff.jpg"}));
    QByteArray info;
    ASSERT_TRUE(desktop::ReadTrashInfo(desktop::HomeTrashFolder().PathBytes() + "/info/p\xff.jpg.trashinfo", &info));
    EXPECT_EQ(desktop::TrashInfoPath(info), folderBytes + "/p\xff.jpg");
    const FolderItem converted = FolderItem::FromNativeBytes(folderBytes + "/p\xff.tif");
    EXPECT_EQ(imaging::DecodeFirstImage(converted).image.size(), QSize(30, 20));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ExchangeToCommandTest, PagesThatWouldBeLostAreAskedAboutFirst) {
    dir = MakeDir(QStringLiteral("pages"));
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("m.tif")), test::TwoPageTiff(8, 6, Qt::red, 5, 4, Qt::blue)));
    WritePicture(Path(QStringLiteral("s.jpg")));
    folder = KavioFolderMng::NewKavioFolderForMainView(dir);
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    folder->SelectAll();
    const QByteArray pages = test::ReadAll(Path(QStringLiteral("m.tif")));

    Answer(MessageButton::Cancel);
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("PNGf")));
    Drain();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("m.tif"), QStringLiteral("s.jpg")})) << "Cancel runs nothing";
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("m.tif"))), pages);
    ASSERT_EQ(Messages().size(), 1u) << "and tells nothing more";
    EXPECT_EQ(Messages()[0].message, MC::Msg_Batch_PagesLost_q());
    EXPECT_EQ(Messages()[0].explanation, QStringLiteral("m.tif")) << "only the file of several pages";

    Answer(MessageButton::Action);
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("PNGf")));
    Drain();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("m.png"), QStringLiteral("s.png")}));
    EXPECT_EQ(QImage(Path(QStringLiteral("m.png"))).size(), QSize(8, 6));
    EXPECT_EQ(Trashed(), (QList<QByteArray>{"m.tif", "s.jpg"}));
    EXPECT_EQ(test::ReadAll(desktop::HomeTrashFolder().NativePath() + QStringLiteral("/files/m.tif")), pages)
        << "both pages can be had back";
}

// A volume whose top folder can take no trash.
class ExchangeNoTrashVolume : public desktop::TrashVolumes {
public:
    explicit ExchangeNoTrashVolume(QByteArray top) : top_(std::move(top)) {}
    bool DeviceOf(const QByteArray& path, uint64_t* device) const override {
        if (!desktop::TrashVolumes::DeviceOf(path, device)) return false;
        if (FolderItem::FromNativeBytes(path).IsInside(FolderItem::FromNativeBytes(top_))) *device = 0xFEED;
        return true;
    }
    QByteArray MountPointOf(const QByteArray&) const override { return top_; }

private:
    QByteArray top_;
};

TEST_F(ExchangeToCommandTest, OriginalsWithoutATrashAreDeletedOnlyAfterTheUserAgreed) {
    const ViewerInterfaceRef viewer = Setup({QStringLiteral("u.png"), QStringLiteral("v.png")},
                                            {QStringLiteral("u.png"), QStringLiteral("v.png")});
    // Where the volume's trash would be stands a file.
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral(".Trash-%1").arg(::getuid())), "in the way"));
    desktop::SetTrashVolumes(std::make_shared<ExchangeNoTrashVolume>(QFile::encodeName(dir.NativePath())));
    struct Reset {
        ~Reset() { desktop::SetTrashVolumes(nullptr); }
    } reset;
    const QByteArray u = test::ReadAll(Path(QStringLiteral("u.png")));

    Answer(MessageButton::Cancel);
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
    Drain();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral(".Trash-%1").arg(::getuid()), QStringLiteral("u.png"),
                                    QStringLiteral("v.png")}));
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("u.png"))), u);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].message, MC::Msg_Exchange_NoTrash_q());
    EXPECT_EQ(Messages()[0].explanation, QStringLiteral("u.png\rv.png"));
    EXPECT_EQ(Messages()[0].action, MC::ConvertAndDelete());

    Answer(MessageButton::Action);
    ASSERT_TRUE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")));
    Drain();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral(".Trash-%1").arg(::getuid()), QStringLiteral("u.jpg"),
                                    QStringLiteral("v.jpg")}));
    EXPECT_TRUE(Trashed().isEmpty());
}

// The kernel's calls, with renames refused or raced, and another program
// at work on the original while the group finishes.
class ExchangeFaults : public FileSys {
public:
    int error = EACCES;                 // what every rename answers (0: forward)
    QString takeFirst;                  // a file made at the first rename's target, as another program might
    std::function<void()> atOpen;       // run at the first open of a folder (the finishing step's)
    std::function<void()> atRename;     // run before the first rename
    int OpenAt(int dirfd, const char* name, int flags, mode_t mode, int* fd) override {
        if (atOpen) std::exchange(atOpen, nullptr)();
        return FileSys::OpenAt(dirfd, name, flags, mode, fd);
    }
    int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags) override {
        if (!takeFirst.isEmpty()) {
            test::WriteAll(takeFirst, QByteArray("taken"));
            takeFirst.clear();
        }
        if (atRename) std::exchange(atRename, nullptr)();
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
        ExchangeFaults sys;
        sys.error = c.renameError;
        std::optional<SafeSave::ScopedWriteFault> fault;
        if (c.writeFault) fault.emplace(100);
        const auto leftOut = std::make_shared<LeftOutFiles>();
        const auto group = ExchangeGroup::Make(file, "a.jpg", writer, QStringLiteral("a"), QStringLiteral("JPEG"),
                                               &sys, leftOut);
        EXPECT_EQ(group->TaskName(), QStringLiteral("a >> JPEG"));
        group->Run();
        EXPECT_TRUE(group->HasError());
        if (c.renameError) {
            EXPECT_EQ(group->ErrorCode(), ExchangeGroup::ErrorNotRenamed);
        }
        EXPECT_EQ(Names(), QStringList{QStringLiteral("a.png")});
        EXPECT_EQ(test::ReadAll(file.NativePath()), original);
        EXPECT_EQ(leftOut->Count(LeftOutFiles::Why::NotWrittenOver), 1);
    }
    EXPECT_TRUE(Trashed().isEmpty());

    // A name taken between the command and the rename: the next variant.
    ExchangeFaults race;
    race.error = 0;
    race.takeFirst = Path(QStringLiteral("a.jpg"));
    const auto group =
        ExchangeGroup::Make(file, "a.jpg", writer, QStringLiteral("a"), QStringLiteral("JPEG"), &race);
    group->Run();
    EXPECT_FALSE(group->HasError()) << group->ErrorCode();
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("a_2.jpg")}));
    EXPECT_EQ(test::ReadAll(Path(QStringLiteral("a.jpg"))), QByteArray("taken"));
    EXPECT_EQ(FormatOf(Path(QStringLiteral("a_2.jpg"))), "jpeg");
    EXPECT_EQ(Trashed(), QList<QByteArray>{"a.png"});
}

TEST_F(ExchangeToCommandTest, AnOriginalChangedOnDiskMeanwhileIsLeftAsItIsAndNamed) {
    dir = MakeDir(QStringLiteral("changed"));
    const FolderItem file(Path(QStringLiteral("a.png")));
    const auto writer = std::make_shared<KavioGraphicsExporter>("JPEG");
    // Another program writes the file after it was read: before the new form
    // takes its name, or while it does.
    for (const bool whileRenaming : {false, true}) {
        SCOPED_TRACE(whileRenaming ? "while renaming" : "before renaming");
        WritePicture(file.NativePath());
        ExchangeFaults sys;
        sys.error = 0;
        const auto rewrite = [&] { test::WriteAll(file.NativePath(), "the other program's"); };
        (whileRenaming ? sys.atRename : sys.atOpen) = rewrite;
        const auto leftOut = std::make_shared<LeftOutFiles>();
        const auto group = ExchangeGroup::Make(file, "a.jpg", writer, QStringLiteral("a"), QStringLiteral("JPEG"),
                                               &sys, leftOut);
        group->Run();
        EXPECT_EQ(group->ErrorCode(), PictureBatch::ErrorChanged);
        EXPECT_EQ(Names(), QStringList{QStringLiteral("a.png")}) << "no converted form of the old content";
        EXPECT_EQ(test::ReadAll(file.NativePath()), QByteArray("the other program's"));
        EXPECT_TRUE(Trashed().isEmpty());
        EXPECT_EQ(leftOut->Names(), QStringList{QStringLiteral("a.png")});
        EXPECT_EQ(leftOut->Count(LeftOutFiles::Why::Changed), 1);
    }
}

} // namespace
} // namespace kavio::commands_test
