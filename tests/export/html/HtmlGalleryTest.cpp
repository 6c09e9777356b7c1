// The HTML gallery export: the records, the texts filled in, the pictures
// and thumbnails written, progress and codes; and the shipped site as a
// browser would read it.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/ItemFile.h"
#include "core/prefs/SafeSave.h"
#include "export/html/TKavioFolderHTMLPage.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "support/DevLogCapture.h"
#include "support/FileTreeSupport.h"
#include "support/Pixels.h"
#include "support/QtPrinters.h"
#include "support/ScopedLanguage.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// Records what the task would open and the progress at each picture;
// cancels after the picture `cancelAfter`.
class RecordingGallery : public TKavioFolderHTMLPage {
public:
    using TKavioFolderHTMLPage::TKavioFolderHTMLPage;
    // One entry for each call of PictureDone, so its length is also the number of pictures the run
    // got through.
    std::vector<int> progress;
    QStringList opened;
    // Stays -1 when OpenSite is not reached, which no real progress value can be mistaken for.
    int progressAtOpen = -1;
    // Pictures are numbered from 0, so -1 matches none and the run goes to its end.
    int cancelAfter = -1;

protected:
    // Does not call the base, so a test run opens nothing on the desktop; it only notes the path
    // and how far the progress had come.
    void OpenSite(const FolderItem& site) override {
        opened << site.NativePath();
        progressAtOpen = GetProgress();
    }
    // Called from within Run, so the request to cancel arrives between two pictures: with
    // cancelAfter at 1, pictures 0 and 1 are written and 2 is not.
    void PictureDone(int n) override {
        progress.push_back(GetProgress());
        if (n == cancelAfter) ReqCancel();
    }
};

// The text inside a JavaScript string in single quotes, decoded.
QString DecodeJs(const QString& quoted) {
    QString out;
    // Needs a whole literal: a backslash must have a character after it, since the step past it
    // reads on without a check. The pattern in Records takes them in pairs, so what it captures
    // meets this.
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        QChar c = quoted.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        c = quoted.at(++i);
        // Only r, n and u have a meaning of their own here; after a backslash, quotes, slash and
        // backslash stand for themselves.
        if (c == QLatin1Char('r')) out += QLatin1Char('\r');
        else if (c == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (c == QLatin1Char('u')) {
            out += QChar(quoted.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else out += c;
    }
    return out;
}

// The four arguments of every List.Add record of the script.
std::vector<QStringList> Records(const QString& script) {
    // Within an argument, a character is either neither quote nor backslash, or a backslash with
    // whatever follows it. So the quote in 'it\'s.jpg' does not end the argument, and the capture
    // is it\'s.jpg, still escaped.
    static const QRegularExpression record(
        QStringLiteral(R"(List\.Add\('((?:[^'\\]|\\.)*)','((?:[^'\\]|\\.)*)','((?:[^'\\]|\\.)*)','((?:[^'\\]|\\.)*)'\);)"));
    std::vector<QStringList> out;
    // Text between matches is passed over, so a malformed record vanishes without an error;
    // callers therefore check the number or the full list of records.
    for (auto it = record.globalMatch(script); it.hasNext();) {
        const auto m = it.next();
        out.push_back({DecodeJs(m.captured(1)), DecodeJs(m.captured(2)), DecodeJs(m.captured(3)), DecodeJs(m.captured(4))});
    }
    return out;
}

// The bytes of a file reached by the bytes of its path.
QByteArray BytesOf(const FolderItem& file) {
    QByteArray bytes;
    // Does not stop the test: a failed read is reported here, and whatever was read goes back to
    // the caller's comparison.
    EXPECT_EQ(ItemFile::Read(file, &bytes), 0) << file.NativePath().toStdString();
    return bytes;
}

// Each test gets a temporary folder of its own in which source pictures, templates and sites lie
// side by side, named by paths relative to it. Tasks run on the calling thread, so files, codes
// and records can be read as soon as Run returns; only the messages to the user and the log rows
// are waited for.
class HtmlGalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A small template: its texts show exactly what was filled in. As
        // the shipped one, it has no empty picture folders.
        test::WriteAll(Path(QStringLiteral("template/index.html")), "T:<def:title>|<def:title>");
        // A and B show that the text around the mark survives; a gallery without pictures leaves
        // "AB".
        test::WriteAll(Path(QStringLiteral("template/gallery/imgdb.js")), "A<def:imgdb>B");
    }
    QString Path(const QString& rel) const { return dir_.filePath(rel); }
    // Names ending in .jpg are saved as JPEG, all others as PNG. The pixel format has an alpha
    // channel, so a transparent fill stays transparent in a PNG. A failed assertion in here leaves
    // only this helper, not the test that called it.
    void Picture(const QString& rel, int w, int h, QColor colour = Qt::red) {
        QDir().mkpath(QFileInfo(Path(rel)).path());
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(Path(rel), rel.endsWith(QStringLiteral(".jpg")) ? "JPEG" : "PNG"));
    }
    // Exports the folder `rel` to "site" with the small template.
    std::shared_ptr<RecordingGallery> Export(const QString& rel, const QString& site = QStringLiteral("site"),
                                             bool withTemplate = true) {
        auto task = std::make_shared<RecordingGallery>(FolderItem(Path(site)),
                                                       KavioFolderMng::NewKavioFolder(FolderItem(Path(rel))));
        // "none" is a folder that no test creates, which gives a run without a template.
        task->SetTemplateFolder(FolderItem(Path(withTemplate ? QStringLiteral("template") : QStringLiteral("none"))));
        task->Run();
        return task;
    }
    QString Text(const QString& rel) const { return QString::fromUtf8(test::ReadAll(Path(rel))); }
    QImage Jpeg(const QString& rel) const {
        // The file's name says nothing about its data, so the reader is asked for the format. A
        // picture that cannot be decoded comes back null, with size 0 x 0, and fails the size
        // checks of the callers.
        QImageReader reader(Path(rel));
        EXPECT_EQ(reader.format(), QByteArray("jpeg")) << rel.toStdString();
        return reader.read();
    }

private:
    test::ScopedXdgHome xdg_; // no library of the user's own
    QTemporaryDir dir_;
};

TEST_F(HtmlGalleryTest, RecordsNamesAndTitleAreWrittenExactlyAndEscaped) {
    Picture(QStringLiteral("Tom & Jerry/a.png"), 20, 10);
    Picture(QStringLiteral("Tom & Jerry/b.jpg"), 20, 10);
    Picture(QStringLiteral("Tom & Jerry/it's.jpg"), 20, 10);
    // Not a picture: it must get neither a record nor a number, and must not turn the run into a
    // failure.
    test::WriteAll(Path(QStringLiteral("Tom & Jerry/notes.txt")));
    const auto task = Export(QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(task->ErrorCode(), 0);
    // Records are joined by a carriage return, with none after the last, and the fourth argument
    // is empty. The apostrophe is escaped, as it would otherwise end the string.
    EXPECT_EQ(Text(QStringLiteral("site/gallery/imgdb.js")),
              QStringLiteral("AList.Add('a.png','gallery/thumb/0.jpg','gallery/img/0.jpg','');\r"
                             "List.Add('b.jpg','gallery/thumb/1.jpg','gallery/img/1.jpg','');\r"
                             "List.Add('it\\'s.jpg','gallery/thumb/2.jpg','gallery/img/2.jpg','');B"));
    EXPECT_EQ(Text(QStringLiteral("site/index.html")), QStringLiteral("T:Tom &amp; Jerry|<def:title>"))
        << "the first mark only, the name as HTML text";
    // Numbers follow the order of the list, and each picture becomes a .jpg, the PNG too.
    EXPECT_EQ(QDir(Path(QStringLiteral("site/gallery/img"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("0.jpg"), QStringLiteral("1.jpg"), QStringLiteral("2.jpg")}));
    EXPECT_EQ(Jpeg(QStringLiteral("site/gallery/img/0.jpg")).size(), QSize(20, 10));
    EXPECT_EQ(task->opened, QStringList{Path(QStringLiteral("site"))});
    EXPECT_EQ(task->GetProgress(), 100);
}

TEST_F(HtmlGalleryTest, EscapesEveryCharacterThatEndsAStringOrAScript) {
    // Besides quotes, backslash and line ends, this holds the two Unicode line separators, which
    // older JavaScript did not allow in a string, and a closing script tag, which an HTML parser
    // takes as the element's end even inside a string.
    const QString name = QStringLiteral("a\\b'c\"d\re\nf") + QChar(0x2028) + QChar(0x2029) + QStringLiteral("</script>");
    const QString escaped = TKavioFolderHTMLPage::EscapeJsString(name);
    EXPECT_EQ(escaped, QStringLiteral("a\\\\b\\'c\\\"d\\re\\nf\\u2028\\u2029<\\/script>"));
    // Also shows that DecodeJs undoes the escaping, which the tests that read names through
    // Records depend on.
    EXPECT_EQ(DecodeJs(escaped), name);
    // The ampersand is replaced without touching the entities made for the other characters: <
    // gives &lt; and not &amp;lt;. The apostrophe stays as it is.
    EXPECT_EQ(TKavioFolderHTMLPage::EscapeHtmlText(QStringLiteral("<b>\"x\" & 'y'")),
              QStringLiteral("&lt;b&gt;&quot;x&quot; &amp; 'y'"));
}

TEST_F(HtmlGalleryTest, ThumbnailsKeepTheProportionsCentredOnWhite) {
    // The leading digits fix the order, so "1 wide.png" is picture 0 and "7 last.png" is picture
    // 6.
    Picture(QStringLiteral("shapes/1 wide.png"), 400, 100);
    Picture(QStringLiteral("shapes/2 tall.png"), 100, 400);
    Picture(QStringLiteral("shapes/3 small.png"), 50, 50, Qt::blue);
    Picture(QStringLiteral("shapes/4 clear.png"), 30, 30, Qt::transparent);
    test::WriteAll(Path(QStringLiteral("shapes/5 broken.png")), "not a picture");
    test::WriteAll(Path(QStringLiteral("shapes/6 empty.jpg")), QByteArray());
    Picture(QStringLiteral("shapes/7 last.png"), 20, 20, Qt::green);
    // In place before the export, whose rows about the broken picture it has to catch.
    test::DevLogCapture log;
    const auto task = Export(QStringLiteral("shapes"));
    ASSERT_EQ(task->ErrorCode(), 0);

    const QImage wide = Jpeg(QStringLiteral("site/gallery/thumb/0.jpg"));
    ASSERT_EQ(wide.size(), QSize(100, 100));
    // 100 x 25 at y = 37.5: white above and below.
    EXPECT_TRUE(test::Near(wide.pixelColor(50, 30), Qt::white, 16));
    // JPEG is lossy, so colours are compared within a tolerance: wider for red and blue, narrower
    // for plain white.
    EXPECT_TRUE(test::Near(wide.pixelColor(50, 50), Qt::red, 40));
    EXPECT_TRUE(test::Near(wide.pixelColor(50, 70), Qt::white, 16));
    const QImage tall = Jpeg(QStringLiteral("site/gallery/thumb/1.jpg"));
    // 100 x 400 shrinks to 25 x 100, which covers x from 37.5 to 62.5: 50 lies on the picture, 30
    // and 70 on the white beside it.
    EXPECT_TRUE(test::Near(tall.pixelColor(30, 50), Qt::white, 16));
    EXPECT_TRUE(test::Near(tall.pixelColor(50, 50), Qt::red, 40));
    EXPECT_TRUE(test::Near(tall.pixelColor(70, 50), Qt::white, 16));
    const QImage small = Jpeg(QStringLiteral("site/gallery/thumb/2.jpg"));
    // 50 x 50 doubles to 100 x 100, so points near two opposite corners are blue already.
    EXPECT_TRUE(test::Near(small.pixelColor(3, 3), Qt::blue, 40)) << "enlarged to fill";
    EXPECT_TRUE(test::Near(small.pixelColor(96, 96), Qt::blue, 40));
    EXPECT_EQ(Jpeg(QStringLiteral("site/gallery/img/2.jpg")).size(), QSize(50, 50)) << "full size kept";
    // JPEG has no alpha channel. Without a white ground the clear pixels, whose colour values are
    // all zero, would come out black.
    EXPECT_TRUE(test::Near(Jpeg(QStringLiteral("site/gallery/img/3.jpg")).pixelColor(15, 15), Qt::white, 8))
        << "transparency laid on white";

    // The pictures that cannot be read are left out: no stand-in files, no
    // record, and the user is told which and why.
    QStringList listed;
    for (const QStringList& r : Records(Text(QStringLiteral("site/gallery/imgdb.js")))) listed << r[0] + QLatin1Char(' ') + r[2];
    // A number is the picture's place in the list, not a count of files written: the two
    // unreadable pictures use up 4 and 5, so the last is 6.jpg and not 4.jpg.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("1 wide.png gallery/img/0.jpg"),
                                   QStringLiteral("2 tall.png gallery/img/1.jpg"),
                                   QStringLiteral("3 small.png gallery/img/2.jpg"),
                                   QStringLiteral("4 clear.png gallery/img/3.jpg"),
                                   QStringLiteral("7 last.png gallery/img/6.jpg")}));
    for (const char* folder : {"site/gallery/img", "site/gallery/thumb"}) {
        // Hidden files are listed too, so a temporary file left beside the pictures would also
        // fail this.
        EXPECT_EQ(QDir(Path(QString::fromLatin1(folder))).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("0.jpg"), QStringLiteral("1.jpg"), QStringLiteral("2.jpg"),
                               QStringLiteral("3.jpg"), QStringLiteral("6.jpg")}))
            << folder;
    }
    // The log window takes its rows from a queue: on a loaded machine later.
    EXPECT_TRUE(test::WaitUntil([&] { return log.Rows().filter(QStringLiteral("5 broken.png")).size() == 1; }, 5000))
        << log.Rows().join('\n').toStdString();

    const auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    prompter->AnswerMessage(MessageButton::Action);
    // The site exists now: a second export to it is refused, and says so.
    const auto again = std::make_shared<RecordingGallery>(FolderItem(Path(QStringLiteral("site"))),
                                                          KavioFolderMng::NewKavioFolder(FolderItem(Path(QStringLiteral("shapes")))));
    again->TellWhenFinished();
    again->Run();
    // The message may come after Run has returned, so it is waited for instead of read at once.
    ASSERT_TRUE(test::WaitUntil([&] { return !prompter->Messages().empty(); }));
    EXPECT_EQ(prompter->Messages()[0].message, MC::FillMsg(MC::Msg_Fail(), {MC::Act_CreateHTML()}));
    EXPECT_EQ(prompter->Messages()[0].explanation,
              MC::FillMsg(MC::Msg_CreateHTML_SiteTaken(), {QStringLiteral("site")}));

    // Needs a destination of its own, since "site" is taken. The same seven pictures go in, two of
    // them unreadable.
    const auto told = std::make_shared<RecordingGallery>(FolderItem(Path(QStringLiteral("site2"))),
                                                         KavioFolderMng::NewKavioFolder(FolderItem(Path(QStringLiteral("shapes")))));
    told->SetTemplateFolder(FolderItem(Path(QStringLiteral("template"))));
    told->TellWhenFinished();
    prompter->AnswerMessage(MessageButton::Action);
    told->Run();
    // The refusal above is still in the list as entry 0, so this run's message is entry 1.
    ASSERT_TRUE(test::WaitUntil([&] { return prompter->Messages().size() == 2; }));
    const MessageRequest m = prompter->Messages()[1];
    // Leaving pictures out is not a failure: the message counts them and gives one line for each,
    // with its own reason. A file of zero bytes is told apart from one whose data is no picture.
    EXPECT_EQ(m.message, MC::FillMsg(MC::Msg_LeftOut(), {MC::Act_CreateHTML(), QStringLiteral("2")}));
    EXPECT_EQ(m.explanation,
              MC::FillMsg(MC::Msg_LeftOutLine(), {QStringLiteral("5 broken.png"), MC::LeftOut_NotAPicture()}) +
                  QLatin1Char('\r') +
                  MC::FillMsg(MC::Msg_LeftOutLine(), {QStringLiteral("6 empty.jpg"), MC::LeftOut_Empty()}));
    EXPECT_EQ(told->opened.size(), 1) << "the site is still made and opened";
}

TEST_F(HtmlGalleryTest, FoldersAndPicturesWhoseNamesAreNotUtf8AreExported) {
    // "odd\xfe/p\xff.jpg" and "odd\xfe/q.png": every picture of such a
    // folder is read by the bytes of its path.
    const FolderItem odd = FolderItem(Path(QString())).ChildBytes("odd\xfe");
    // Set up before the folder is made, so that it is removed by its bytes even when an assertion
    // below ends the test early.
    test::ScopedTreeRemoval removal(odd.PathBytes());
    ASSERT_EQ(odd.CreateAsFolder(), 0);
    const QByteArray jpeg = test::SolidImageFile(40, 20, qRgb(0, 0, 255));
    // Written as raw bytes because QImage::save takes a QString path, which cannot carry the byte
    // 0xff faithfully.
    ASSERT_TRUE(test::WriteBytes(odd.ChildBytes("p\xff.jpg").PathBytes(), jpeg));
    // Saved under a plain path first and then moved, as Picture cannot reach a folder whose name
    // is not UTF-8.
    Picture(QStringLiteral("plain/q.png"), 30, 30, Qt::green);
    ASSERT_EQ(FolderItem(Path(QStringLiteral("plain/q.png"))).MoveTo(odd.ChildBytes("q.png"), false), 0);

    auto task = std::make_shared<RecordingGallery>(FolderItem(Path(QStringLiteral("site"))),
                                                   KavioFolderMng::NewKavioFolder(odd));
    task->SetTemplateFolder(FolderItem(Path(QStringLiteral("template"))));
    task->Run();
    ASSERT_EQ(task->ErrorCode(), 0) << task->Failure().toStdString();
    // A picture that could not be opened by its path would be listed here while the run still
    // ended with code 0.
    EXPECT_TRUE(task->LeftOut().IsEmpty()) << task->LeftOut().Lines().toStdString();
    const auto records = Records(Text(QStringLiteral("site/gallery/imgdb.js")));
    ASSERT_EQ(records.size(), 2u);
    for (const QStringList& r : records) {
        const QImage full = Jpeg(QStringLiteral("site/") + r[2]);
        // Told apart by the first letter, so the test depends neither on the order of the two nor
        // on how the odd byte is shown. Size and colour together prove that each record leads to
        // its own picture.
        const bool isP = r[0].startsWith(QLatin1Char('p'));
        EXPECT_EQ(full.size(), isP ? QSize(40, 20) : QSize(30, 30)) << r[0].toStdString();
        EXPECT_TRUE(test::Near(full.pixelColor(10, 10), isP ? QColor(Qt::blue) : QColor(Qt::green), 40));
    }
}

// The site takes its name from the folder's ("website_" + its bytes): a
// folder named "d\xe9" (Latin-1, not UTF-8) is exported to "website_d\xe9",
// whose files are all written by the bytes of their paths.
TEST_F(HtmlGalleryTest, ASiteWhoseNameIsNotUtf8IsWrittenWhole) {
    const FolderItem top(Path(QString()));
    const FolderItem folder = top.ChildBytes("d\xe9");
    const FolderItem site = top.ChildBytes("website_d\xe9");
    const test::ScopedTreeRemoval removeFolder(folder.PathBytes()), removeSite(site.PathBytes());
    ASSERT_EQ(folder.CreateAsFolder(), 0);
    ASSERT_TRUE(test::WriteBytes(folder.ChildBytes("p.jpg").PathBytes(), test::SolidImageFile(40, 20, qRgb(0, 0, 255))));
    const KavioFolderRef shown = KavioFolderMng::NewKavioFolder(folder);
    auto task = std::make_shared<RecordingGallery>(site, shown);
    task->SetTemplateFolder(FolderItem(Path(QStringLiteral("template"))));
    task->Run();
    ASSERT_EQ(task->ErrorCode(), 0) << task->Failure().toStdString();
    // The folder's name has no exact form as text, so the title is held against the name the
    // folder itself displays, escaped for HTML.
    EXPECT_EQ(QString::fromUtf8(BytesOf(site.Child(QStringLiteral("index.html")))),
              QStringLiteral("T:") + TKavioFolderHTMLPage::EscapeHtmlText(shown->DisplayName()) +
                  QStringLiteral("|<def:title>"));
    // A single record, so no carriage return stands between A and B.
    EXPECT_EQ(BytesOf(site.ChildBytes("gallery").ChildBytes("imgdb.js")),
              "AList.Add('p.jpg','gallery/thumb/0.jpg','gallery/img/0.jpg','');B");
    // Decoded from bytes already read, since a QImage path would have to be a QString and could
    // miss the site's folder.
    EXPECT_EQ(QImage::fromData(BytesOf(site.ChildBytes("gallery").ChildBytes("img").ChildBytes("0.jpg")), "JPEG").size(),
              QSize(40, 20));
    EXPECT_EQ(QImage::fromData(BytesOf(site.ChildBytes("gallery").ChildBytes("thumb").ChildBytes("0.jpg")), "JPEG").size(),
              QSize(100, 100));
    EXPECT_EQ(test::TempNamesUnder(site.PathBytes()), QList<QByteArray>()) << "nothing of ours left behind";
    EXPECT_EQ(task->opened, QStringList{site.NativePath()});
}

// A run that fails after it made the site leaves no half-made site: the
// folder it made goes with all it had written, and the user hears why. An
// existing destination is never touched (ProgressCodesAndCancel).
TEST_F(HtmlGalleryTest, AFailedRunRemovesTheSiteItMadeAndSaysWhy) {
    // A sound picture, so in the cases that use this folder the failure can only come from the
    // template or from the write fault at the end.
    Picture(QStringLiteral("f/a.png"), 8, 8);
    // Each of these two templates lacks exactly one of the files to be filled in, so the message
    // must name that one.
    test::WriteAll(Path(QStringLiteral("no-index/gallery/imgdb.js")), "A<def:imgdb>B");
    test::WriteAll(Path(QStringLiteral("no-db/index.html")), "<def:title>");
    // Noise, so that its JPEG is far larger than the small disk below.
    QImage noise(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 241, (x ^ y) % 239));
    QDir().mkpath(Path(QStringLiteral("big")));
    ASSERT_TRUE(noise.save(Path(QStringLiteral("big/noise.png")), "PNG"));

    const test::SmallDisk disk(64);
    // Skips the whole test where the disk cannot be mounted, the cases that do not use it
    // included.
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    // folder and templ are relative to the test's folder. site is a full path, because one of the
    // cases writes to the small disk instead.
    struct Case {
        const char* label;
        QString folder, templ, site;
        int code;
        QString told;
    };
    const QString onDisk = disk.FilePath(QStringLiteral("site"));
    const Case cases[] = {
        {"index.html missing from the template", QStringLiteral("f"), QStringLiteral("no-index"), Path(QStringLiteral("s1")),
         TKavioFolderHTMLPage::ErrorStep, MC::FillMsg(MC::Msg_Fail(), {MC::Act_OpenFile()}) + QStringLiteral(" : index.html")},
        {"gallery/imgdb.js missing from the template", QStringLiteral("f"), QStringLiteral("no-db"), Path(QStringLiteral("s2")),
         TKavioFolderHTMLPage::ErrorStep, MC::FillMsg(MC::Msg_Fail(), {MC::Act_OpenFile()}) + QStringLiteral(" : gallery/imgdb.js")},
        {"a picture on a full disk", QStringLiteral("big"), QStringLiteral("template"), onDisk,
         TKavioFolderHTMLPage::ErrorRaised, MC::ErrDetail_c() + QString::fromLocal8Bit(std::strerror(ENOSPC))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto task = std::make_shared<RecordingGallery>(FolderItem(c.site), KavioFolderMng::NewKavioFolder(FolderItem(Path(c.folder))));
        task->SetTemplateFolder(FolderItem(Path(c.templ)));
        task->Run();
        // The two codes are told apart: a template file that is missing gives ErrorStep, while the
        // full disk met in the middle of a picture gives ErrorRaised, with the system's text for
        // ENOSPC.
        EXPECT_EQ(task->ErrorCode(), c.code);
        EXPECT_EQ(task->Failure(), c.told);
        EXPECT_FALSE(QFileInfo::exists(c.site)) << "the half-made site is left";
        EXPECT_TRUE(task->opened.isEmpty());
    }
    // Looks at the whole disk and not only the site's path, so a file left beside the site would
    // be found as well.
    EXPECT_EQ(test::NamesUnder(QFile::encodeName(disk.Path())), QList<QByteArray>()) << "the small disk holds nothing";

    // index.html itself cannot be written (the disk is full when it is
    // replaced): said so, in the user's words.
    const SafeSave::ScopedWriteFault full(0);
    auto task = std::make_shared<RecordingGallery>(FolderItem(Path(QStringLiteral("s3"))),
                                                   KavioFolderMng::NewKavioFolder(FolderItem(Path(QStringLiteral("f")))));
    task->SetTemplateFolder(FolderItem(Path(QStringLiteral("template"))));
    task->Run();
    EXPECT_EQ(task->ErrorCode(), TKavioFolderHTMLPage::ErrorStep);
    // The message names the site's folder, not index.html, the file that could not be written.
    EXPECT_EQ(task->Failure(), MC::FillMsg(MC::Msg_FileAction_VolumeFull(), {QStringLiteral("s3")}));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("s3"))));
}

TEST_F(HtmlGalleryTest, ProgressCodesAndCancel) {
    for (int i = 0; i < 4; ++i) Picture(QStringLiteral("four/%1.png").arg(i), 8, 8);
    const auto four = Export(QStringLiteral("four"));
    // The values fit 25 + 70 x k / 4 with the fraction cut off: 42.5 gives 42, then 60, 77.5 gives
    // 77, then 95. The rest up to 100 comes after the last picture.
    EXPECT_EQ(four->progress, (std::vector<int>{42, 60, 77, 95}));
    EXPECT_EQ(four->GetProgress(), 100);

    QDir().mkpath(Path(QStringLiteral("empty")));
    const auto empty = Export(QStringLiteral("empty"), QStringLiteral("empty-site"));
    EXPECT_EQ(empty->ErrorCode(), 0);
    // Without pictures nothing adds to the first 25, and the site is still opened.
    EXPECT_EQ(empty->progressAtOpen, 25);
    EXPECT_EQ(Text(QStringLiteral("empty-site/gallery/imgdb.js")), QStringLiteral("AB"));
    EXPECT_EQ(empty->opened.size(), 1);

    // An existing destination is left alone.
    test::WriteAll(Path(QStringLiteral("taken/keep.txt")), "keep");
    const auto taken = Export(QStringLiteral("four"), QStringLiteral("taken"));
    EXPECT_EQ(taken->ErrorCode(), TKavioFolderHTMLPage::ErrorRaised);
    EXPECT_EQ(taken->Failure(), MC::FillMsg(MC::Msg_CreateHTML_SiteTaken(), {QStringLiteral("taken")}));
    // Lists folders as well as files, so a template copied in before the refusal would show up.
    EXPECT_EQ(QDir(Path(QStringLiteral("taken"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep.txt")});
    EXPECT_TRUE(taken->opened.isEmpty());

    // A destination made after the task was (a second export to one name).
    auto second = std::make_shared<RecordingGallery>(FolderItem(Path(QStringLiteral("twice"))),
                                                     KavioFolderMng::NewKavioFolder(FolderItem(Path(QStringLiteral("four")))));
    second->SetTemplateFolder(FolderItem(Path(QStringLiteral("template"))));
    // Written between the making of the task and Run, so a check made only when the task is built
    // would miss it.
    test::WriteAll(Path(QStringLiteral("twice/first.txt")), "first");
    second->Run();
    EXPECT_EQ(second->ErrorCode(), TKavioFolderHTMLPage::ErrorRaised);
    EXPECT_EQ(second->Failure(), MC::FillMsg(MC::Msg_CreateHTML_SiteTaken(), {QStringLiteral("twice")}))
        << "told, not only logged";
    EXPECT_EQ(QDir(Path(QStringLiteral("twice"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("first.txt")});
    EXPECT_TRUE(second->opened.isEmpty());

    const auto noTemplate = Export(QStringLiteral("four"), QStringLiteral("no-template"), false);
    EXPECT_EQ(noTemplate->ErrorCode(), TKavioFolderHTMLPage::ErrorStep);
    // Nothing may remain at the destination, not even an empty folder, or the next export to that
    // name would be refused.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("no-template"))));

    auto cancelled = std::make_shared<RecordingGallery>(FolderItem(Path(QStringLiteral("cancelled"))),
                                                        KavioFolderMng::NewKavioFolder(FolderItem(Path(QStringLiteral("four")))));
    cancelled->SetTemplateFolder(FolderItem(Path(QStringLiteral("template"))));
    cancelled->cancelAfter = 1;
    cancelled->Run();
    EXPECT_EQ(cancelled->ErrorCode(), TKavioFolderHTMLPage::ErrorStep);
    // Unlike a run that fails, a cancelled one keeps its folder with the pictures finished so far,
    // though both can end with ErrorStep. The site is not opened.
    EXPECT_EQ(QDir(Path(QStringLiteral("cancelled/gallery/img"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("0.jpg"), QStringLiteral("1.jpg")}));
    EXPECT_TRUE(cancelled->opened.isEmpty());
}

TEST_F(HtmlGalleryTest, ThePageSpeaksTheInterfacesLanguage) {
    // Replaces the page SetUp wrote, which has no mark for the language.
    test::WriteAll(Path(QStringLiteral("template/index.html")), "<html lang=\"<def:lang>\"><def:title>");
    Picture(QStringLiteral("f/a.png"), 8, 8);
    for (const char* lang : {"en", "ja"}) {
        test::ScopedLanguage language{QString::fromLatin1(lang)};
        // One site for each language, as an existing destination is refused.
        const QString site = QStringLiteral("site-") + QString::fromLatin1(lang);
        ASSERT_EQ(Export(QStringLiteral("f"), site)->ErrorCode(), 0);
        EXPECT_EQ(Text(site + QStringLiteral("/index.html")),
                  QStringLiteral("<html lang=\"%1\">f").arg(QString::fromLatin1(lang)));
    }
}

TEST_F(HtmlGalleryTest, TheShippedSiteResolvesEveryPathItNames) {
    test::ScopedLanguage english{QStringLiteral("en")};
    Picture(QStringLiteral("trip/beach.jpg"), 64, 48);
    // Holds both kinds of quote and an opening script tag. A file name cannot contain a slash, so
    // a closing tag is left to the test of EscapeJsString.
    Picture(QStringLiteral("trip/q'\"<script>alert(1)<.png"), 30, 60);
    auto task = std::make_shared<RecordingGallery>(FolderItem(Path(QStringLiteral("site"))),
                                                   KavioFolderMng::NewKavioFolder(FolderItem(Path(QStringLiteral("trip")))));
    // No template is set on this task, so it uses the shipped one; if that folder is missing, the
    // test stops here with a clear cause.
    ASSERT_TRUE(TKavioFolderHTMLPage::DefaultTemplateFolder().IsFolder());
    task->Run();
    ASSERT_EQ(task->ErrorCode(), 0);

    const QString index = Text(QStringLiteral("site/index.html"));
    EXPECT_TRUE(index.contains(QStringLiteral("<title>trip</title>")));
    EXPECT_TRUE(index.contains(QStringLiteral("<html lang=\"en\">"))) << "the interface's language";
    EXPECT_FALSE(index.contains(QStringLiteral("<def:")));
    // The raw string needs the delimiter re: the pattern itself contains a parenthesis followed by
    // a quote, which would end a plain one.
    static const QRegularExpression attribute(QStringLiteral(R"re((?:src|href)="([^"]+)")re"));
    int paths = 0;
    // The loop checks nothing when the pattern finds nothing, so the matches are counted and at
    // least two are demanded afterwards.
    for (auto it = attribute.globalMatch(index); it.hasNext(); ++paths) {
        // Each path is taken as relative to the site, so a link to anywhere outside it would fail
        // here too.
        const QString rel = it.next().captured(1);
        EXPECT_TRUE(QFileInfo(Path(QStringLiteral("site/") + rel)).isFile()) << rel.toStdString();
    }
    EXPECT_GE(paths, 2);

    const QString script = Text(QStringLiteral("site/gallery/imgdb.js"));
    EXPECT_FALSE(script.contains(QStringLiteral("</"))) << "nothing can end a script element";
    const auto records = Records(script);
    ASSERT_EQ(records.size(), 2u);
    // In list order, beach.jpg before the name starting with q, so index n fits the record, the
    // size and the name alike.
    const QSize sizes[] = {{64, 48}, {30, 60}};
    const QString names[] = {QStringLiteral("beach.jpg"), QStringLiteral("q'\"<script>alert(1)<.png")};
    for (size_t n = 0; n < records.size(); ++n) {
        EXPECT_EQ(records[n][0], names[n]) << "a name reads back as itself";
        // Thumbnails are square whatever the shape of the picture, while the full picture below
        // keeps its 64 x 48 or 30 x 60.
        EXPECT_EQ(Jpeg(QStringLiteral("site/") + records[n][1]).size(), QSize(100, 100));
        EXPECT_EQ(Jpeg(QStringLiteral("site/") + records[n][2]).size(), sizes[n]);
    }
}

} // namespace
} // namespace kavio
