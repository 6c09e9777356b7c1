// The about box and start-up splash (texts, states, the report default it
// stores, its links and its drag) and the start-up options dialog, driven as
// a user drives them.
#include "core/archive/DictionaryServices.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "core/util/AppVersion.h"
#include "folderview/tabs/DragableCanvas.h"
#include "messages/MC.h"
#include "reports/KavioSystemReport.h"
#include "reports/ServerAddress.h"
#include "reports/WinAboutKavio.h"
#include "reports/WinKavioOpeningOption.h"
#include "support/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>
#include <algorithm>

namespace kavio {

// Catches what the program hands to the web browser.
class AboutUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by slot name through the meta-object, so "Open" must stay a slot taking
    // one QUrl. Addresses with a scheme other than these two do not come here.
    AboutUrlCatcher() {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    }
    // The handlers are registered for the whole process, not for one test, so they are withdrawn
    // together with the object that serves them.
    ~AboutUrlCatcher() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    // Kept in the order of opening; a test clears it before a step whose openings it wants to
    // count afresh.
    QList<QUrl> opened;

public Q_SLOTS:
    void Open(const QUrl& url) { opened << url; }
};

namespace {

// One key for both directions: StoreReportDefault writes under it, and the OK test reads the
// dictionary back with it.
const QString kAboutReportKey = QStringLiteral("KavioSystemReport");

// Delivers the event straight to the widget and returns once it is handled, so a check may follow
// at once. The point is in the widget's own coordinates; the global point is worked out at sending
// time and so follows a window that has moved meanwhile. `button` is the one that changed,
// `buttons` those held after the event.
void AboutSend(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
void AboutPress(QWidget* w, QPoint p) { AboutSend(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
// In a move no button changes, so the first is NoButton, while the left one is still reported as
// held: that makes it a drag.
void AboutMove(QWidget* w, QPoint p) { AboutSend(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
void AboutRelease(QWidget* w, QPoint p) { AboutSend(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

// Empty parts are kept, so an empty label gives one empty line, not an empty list.
QStringList Lines(const QLabel* label) { return label->text().split(QLatin1Char('\n')); }

class AboutBox : public ::testing::Test {
protected:
    // The language is set again for each test because some tests leave it at English. The folders
    // are reset before the preferences are initialised.
    void SetUp() override {
        MC::SetLanguage("ja");
        QCoreApplication::setApplicationVersion(AppVersion::ShortVersion());
        SpFolders::ResetForTesting();
        AppPref::InitAppPref();
    }
    // A box left open would be handed out again by Shared() in the next test, with this test's
    // text and state, so it is deleted here.
    void TearDown() override {
        if (WinAboutKavio* about = WinAboutKavio::Live()) delete about;
        SpFolders::ResetForTesting();
    }
    // The report default as a previous run stored it; the module has not
    // read it yet.
    static void StoreReportDefault(bool send) {
        // This reaches the preferences alone. A test calls KavioSystemReport::InitSystemReport
        // afterwards to have the module take the value over, or holds that call back to see the
        // state before loading.
        const DictionaryRef dict = DictionaryServices::CreateSignedDict(kAboutReportKey);
        dict->SetValue(QStringLiteral("ShouldSendErrAsDefault"), send);
        AppPref::AppPref_SetDict(kAboutReportKey, dict);
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so the whole test,
    // including the deletion of a leftover box, happens inside it.
    test::ScopedXdgHome xdg;
};

TEST_F(AboutBox, TheSplashWelcomesAFirstStartAndNamesTheVersionsAfterAnUpdate) {
    // `last` is the version opened last as one number, 0 when there was none; `lines` is the text
    // expected in the label.
    struct Case {
        int64_t last;
        QStringList lines;
    };
    // The last two digits are the second and third parts of the version: 475 reads 4.7.5, and 10
    // is filled up to 0.1.0. The running version, 5.0.6, stands on the right of the arrow.
    const Case cases[] = {
        {0, {QStringLiteral("Welcome to Kavio !"), AppVersion::PackageInfo()}},
        {475, {QStringLiteral("Thank you for updating!"), QStringLiteral("4.7.5 → 5.0.6")}},
        {10, {QStringLiteral("Thank you for updating!"), QStringLiteral("0.1.0 → 5.0.6")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        WinAboutKavio* about = WinAboutKavio::Shared();
        about->ShowWithVerInfo(c.last);
        EXPECT_TRUE(about->isVisible());
        EXPECT_EQ(Lines(about->STVerInfo()), c.lines);
        // SplashText gives the same lines as the label but parts them with a carriage return (13),
        // where the label uses a newline.
        EXPECT_EQ(WinAboutKavio::SplashText(c.last), c.lines.join(QChar(13)));
        // Closing ends this box, so the next round's Shared() makes a new one.
        about->_FileClose_Action();
    }
}

TEST_F(AboutBox, TheVersionTextNamesThisSystemAndSpreadsTheCreditOverLines) {
    WinAboutKavio* about = WinAboutKavio::Shared();
    // Shared() creates the box without showing it.
    EXPECT_FALSE(about->isVisible());
    const QStringList lines = Lines(about->STVerInfo());
    // The first and the last line are set aside below, so three lines are the least that leave
    // something to compare; stopping here also keeps lines[0] within the list.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("kavio ver5.0.6 for Linux(64bit)"));
    EXPECT_EQ(lines.mid(1, lines.size() - 2).join(QStringLiteral(", ")), AppVersion::LongVersion());
    for (const QString& line : lines) EXPECT_EQ(line, line.trimmed()) << "no line begins or ends with a blank";
    // Every line of it is shown in full.
    EXPECT_GE(about->STVerInfo()->height(), about->STVerInfo()->heightForWidth(about->STVerInfo()->width()));
}

TEST_F(AboutBox, NoCaptionIsCutOffInEitherLanguage) {
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        // Set before Shared(), and the box is closed at the end of the round, so each language
        // gets a box of its own.
        MC::SetLanguage(QString::fromLatin1(language));
        WinAboutKavio* about = WinAboutKavio::Shared();
        QCheckBox* box = about->CBSendErrReport();
        EXPECT_LE(box->sizeHint().width(), box->width());
        EXPECT_LE(box->sizeHint().height(), box->height());
        EXPECT_LE(box->geometry().right(), about->width());
        QLabel* note = about->Label1();
        // For wrapped text the height needed depends on the width, so the label's height is held
        // against what its present width asks for.
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
        EXPECT_GT(note->y(), box->geometry().bottom());
        about->_FileClose_Action();
    }
}

// The note under the report box never names a server reports do not go to.
TEST_F(AboutBox, TheReportNoteNamesTheServerSetOrSaysNoneIs) {
    struct Case {
        QString address;
        QString shown; // in the note; empty: the no-server note
    };
    // An address that is not for the web counts like none at all: the ftp one gives the no-server
    // note. For the https one the note shows the host in brackets, without the path.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("ftp://reports.example.org/up"), QString()},
        {QStringLiteral("https://reports.example.org/cgi/report"), QStringLiteral("(reports.example.org)")},
    };
    for (const char* language : {"ja", "en"}) {
        MC::SetLanguage(QString::fromLatin1(language));
        for (const Case& c : cases) {
            SCOPED_TRACE((QString::fromLatin1(language) + QLatin1Char(' ') + c.address).toStdString());
            // Stored before the box is made, so that the new box builds its note from this
            // address.
            ServerAddress::SetStored(ServerAddress::Service::Reports, c.address);
            WinAboutKavio* about = WinAboutKavio::Shared();
            // The note may be broken over lines at a place that differs by language, so the breaks
            // are taken out before the text is compared or searched.
            const QString note = about->Label1()->text().remove(QLatin1Char('\n'));
            EXPECT_FALSE(note.contains(QStringLiteral("kavio.example"))) << note.toStdString();
            if (c.shown.isEmpty())
                EXPECT_EQ(note, MC::FillMsg(MC::Msg_About_NoReportServer(), MC::OptionalSetting()));
            else
                EXPECT_TRUE(note.contains(c.shown)) << note.toStdString();
            about->_FileClose_Action();
            // After a close Live() is null and deleting null does nothing; should a box remain,
            // the next case must not get it with the old note.
            delete WinAboutKavio::Live();
        }
    }
    // Back to no address, so that the last case's server is not left set.
    ServerAddress::SetStored(ServerAddress::Service::Reports, QString());
}

TEST_F(AboutBox, DuringTheSplashTheBoxWaitsDisabledUntilStartUpEnds) {
    // Stored as true so that the tick can tell the two stages apart: off before the module has
    // loaded the default, on afterwards.
    StoreReportDefault(true);
    WinAboutKavio* about = WinAboutKavio::Shared();
    about->ShowWithVerInfo(475);
    EXPECT_TRUE(about->STWait()->isVisible());
    EXPECT_FALSE(about->PBClose()->isVisible());
    EXPECT_FALSE(about->CBSendErrReport()->isEnabled());
    // Not loaded yet: the module's value before loading.
    EXPECT_FALSE(about->CBSendErrReport()->isChecked());

    // Help > About during start-up: the OK button, the box still disabled.
    about->ShowAsNormalAbout();
    // Asking for the normal box during start-up changes the splash in place; no second box is
    // made.
    EXPECT_EQ(WinAboutKavio::Shared(), about);
    EXPECT_FALSE(about->STWait()->isVisible());
    EXPECT_TRUE(about->PBClose()->isVisible());
    EXPECT_FALSE(about->CBSendErrReport()->isEnabled());

    // The order matters: the module loads the stored default first, then AppInited enables the
    // check box and shows the loaded value.
    KavioSystemReport::InitSystemReport();
    about->AppInited();
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->STWait()->isVisible());
    EXPECT_TRUE(about->PBClose()->isVisible());
    EXPECT_TRUE(about->CBSendErrReport()->isEnabled());
    EXPECT_TRUE(about->CBSendErrReport()->isChecked());
    // The updated text stays.
    EXPECT_EQ(Lines(about->STVerInfo()).value(0), QStringLiteral("Thank you for updating!"));
}

// A question asked while the box shows (the start-up's message about a file
// given to it, a quit's question) stands above it: the box, which stays
// above the program's windows, steps down under the modal dialog, which
// holds the program, and comes back above once it is answered; it is never
// hidden meanwhile.
TEST_F(AboutBox, AModalQuestionAskedWhileTheBoxShowsStandsAboveIt) {
    // Reads the flag the window has at this moment; the checks below poll it, since the box may
    // change it only after the activation events have been handled.
    const auto onTop = [](const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    QWidget document;
    document.show();
    document.activateWindow();
    // An assertion rather than an expectation: what follows depends on which window is active, so
    // without activation the later results would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&document));
    WinAboutKavio* splash = WinAboutKavio::Shared();
    splash->ShowWithVerInfo(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return onTop(splash); }));

    // The question belongs to the document window, not to the box, so the box has to notice a
    // modal dialog that is not its own child.
    QDialog question(&document);
    question.setModal(true);
    question.show();
    question.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&question));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !onTop(splash); })) << "the box stays over the modal question";
    // Changing the flags of a shown window hides it in Qt until it is shown again, so visibility
    // is checked after each change of the flag.
    EXPECT_TRUE(splash->isVisible());

    question.close();
    document.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&document));
    EXPECT_TRUE(QTest::qWaitFor([&] { return onTop(splash); }));
    EXPECT_TRUE(splash->isVisible());
}

TEST_F(AboutBox, AClosedBoxComesBackAsANewAboutBoxAndAppInitedAfterwardsShowsNothing) {
    WinAboutKavio* splash = WinAboutKavio::Shared();
    splash->ShowWithVerInfo(0);
    splash->_FileClose_Action();
    EXPECT_EQ(WinAboutKavio::Live(), nullptr);

    // Start-up ends after the user closed the splash: a new hidden box.
    WinAboutKavio::Shared()->AppInited();
    // Live() gives the present box or null and makes none, so it shows what the call above has
    // left behind.
    WinAboutKavio* hidden = WinAboutKavio::Live();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());

    WinAboutKavio::Shared()->ShowAsNormalAbout();
    WinAboutKavio* about = WinAboutKavio::Live();
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->PBClose()->isVisible());
    EXPECT_FALSE(about->STWait()->isVisible());
    // The new box carries the normal version text, not the welcome of the splash closed earlier.
    EXPECT_EQ(Lines(about->STVerInfo()).value(0), QStringLiteral("kavio ver5.0.6 for Linux(64bit)"));
}

TEST_F(AboutBox, OkStoresAChangedReportDefaultOnlyAndCloseStoresNothing) {
    StoreReportDefault(false);
    KavioSystemReport::InitSystemReport();
    const QString file = SpFolders::AppPrefFile();
    // Removed after the set-up, so that from here on the file's existence tells whether the box
    // has written anything.
    QFile::remove(file);

    // Unchanged: nothing is written.
    WinAboutKavio::Shared()->ShowAsNormalAbout();
    WinAboutKavio::Live()->PBClose()->click();
    EXPECT_EQ(WinAboutKavio::Live(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(file));

    // Changed, then closed with File > Close: nothing stored.
    WinAboutKavio::Shared()->ShowAsNormalAbout();
    // The default is false, so one click ticks the box; File > Close must then drop the change.
    WinAboutKavio::Live()->CBSendErrReport()->click();
    WinAboutKavio::Live()->_FileClose_Action();
    EXPECT_FALSE(KavioSystemReport::ShouldSendErrAsDefault());
    EXPECT_FALSE(QFileInfo::exists(file));

    // Changed, then OK (Return): the setting and the file, with the running
    // version as the last one opened.
    WinAboutKavio* about = WinAboutKavio::Shared();
    about->ShowAsNormalAbout();
    about->CBSendErrReport()->click();
    // The key goes to the window, not to the OK button, so this also covers Return standing for
    // OK.
    QTest::keyClick(about, Qt::Key_Return);
    EXPECT_EQ(WinAboutKavio::Live(), nullptr);
    EXPECT_TRUE(KavioSystemReport::ShouldSendErrAsDefault());
    ASSERT_TRUE(QFileInfo::exists(file));
    AppPref::InitAppPref(); // read back from the file
    // The version is stored as its digits without dots: 5.0.6 becomes 506.
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("AppPref:LastOpenVer")), QStringLiteral("506"));
    const DictionaryRef stored = AppPref::AppPref_GetDict(kAboutReportKey);
    ASSERT_TRUE(stored);
    // The fallback is false, so a missing entry fails here just as a wrong value does.
    EXPECT_TRUE(DictionaryServices::GetValue(stored, QStringLiteral("ShouldSendErrAsDefault"), false).BooleanValue());
}

TEST_F(AboutBox, ALinkOpensOnAReleaseInsideItOnly) {
    // Both addresses are set before the box is made, since its labels show them.
    AppPref::AppPref_SetPref(QStringLiteral("App:HelpWebAddress"), QStringLiteral("http://kavio.example"));
    AppPref::AppPref_SetPref(QStringLiteral("App:SocialWebAddress"), QStringLiteral("https://social.example/@kavio"));
    AboutUrlCatcher browser;
    WinAboutKavio* about = WinAboutKavio::Shared();
    about->ShowAsNormalAbout();
    QLabel* home = about->StaticText5();
    QLabel* social = about->STTwitter();
    // The home address gains a closing slash in the label; the social one is shown as it was set.
    EXPECT_EQ(home->text(), QStringLiteral("http://kavio.example/"));
    EXPECT_EQ(social->text(), QStringLiteral("https://social.example/@kavio"));
    EXPECT_EQ(home->cursor().shape(), Qt::PointingHandCursor);

    // `release` is where the button is let go, in the home label's coordinates; the press is at
    // (5, 5) in each case.
    struct Case {
        const char* label;
        QPoint release;
        bool opens;
    };
    // The edges decide: column 0 and row 0 already count as outside, and so does a y equal to the
    // height, as the last row is height - 1.
    const Case cases[] = {
        {"inside", {5, 5}, true},
        {"first column", {0, 5}, false},
        {"first row", {5, 0}, false},
        {"right of it", {home->width() + 3, 5}, false},
        {"below it", {5, home->height()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        browser.opened.clear();
        AboutPress(home, {5, 5});
        AboutRelease(home, c.release);
        EXPECT_EQ(browser.opened.size(), c.opens ? 1 : 0);
    }
    // Emptied once more so that the two clicks give a list in click order: the home page first,
    // the social page second.
    browser.opened.clear();
    AboutPress(home, {5, 5});
    AboutRelease(home, {5, 5});
    AboutPress(social, {5, 5});
    AboutRelease(social, {5, 5});
    // Asserted because both entries are read by index below.
    ASSERT_EQ(browser.opened.size(), 2);
    // The credit's blanks and commas are encoded: one address, whole.
    const QUrl page = browser.opened[0];
    EXPECT_EQ(page.host(), QStringLiteral("kavio.example"));
    EXPECT_EQ(page.path(), QStringLiteral("/index.html"));
    EXPECT_FALSE(page.toString(QUrl::FullyEncoded).contains(QLatin1Char(' ')));
    // Decoded fully, since the encoded commas and blanks would not equal the plain version text.
    EXPECT_EQ(QUrlQuery(page).queryItemValue(QStringLiteral("ver"), QUrl::FullyDecoded), AppVersion::LongVersion());
    EXPECT_EQ(QUrlQuery(page).queryItemValue(QStringLiteral("ref")), QStringLiteral("kavio"));
    EXPECT_EQ(browser.opened[1], QUrl(QStringLiteral("https://social.example/@kavio")));
}

TEST_F(AboutBox, WithoutAWebAddressALabelIsNoLink) {
    // A file address is no web address and is treated as if none were set. The home address is not
    // set in this test, so both labels must come out empty.
    AppPref::AppPref_SetPref(QStringLiteral("App:SocialWebAddress"), QStringLiteral("file:///etc/passwd"));
    AboutUrlCatcher browser;
    WinAboutKavio* about = WinAboutKavio::Shared();
    about->ShowAsNormalAbout();
    for (QLabel* link : {about->StaticText5(), about->STTwitter()}) {
        EXPECT_TRUE(link->text().isEmpty());
        AboutPress(link, {5, 5});
        AboutRelease(link, {5, 5});
    }
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_TRUE(WinAboutKavio::HomePageUrl().isEmpty());
}

TEST_F(AboutBox, DraggingTheArtworkMovesTheWindow) {
    // Some window systems do not let a program place its own windows; there the positions checked
    // below could not be reached, and the test ends here.
    if (!DragableCanvas::WindowsMoveByCode()) GTEST_SKIP() << "windows are not placed by code here";
    WinAboutKavio* about = WinAboutKavio::Shared();
    about->ShowAsNormalAbout();
    about->move(100, 100);
    // On the artwork, and on a plain label of it.
    AboutPress(about->Canvas1(), {200, 60});
    AboutMove(about->Canvas1(), {230, 80});
    AboutRelease(about->Canvas1(), {230, 80});
    // The pointer went from (200, 60) to (230, 80), 30 right and 20 down, so the window goes from
    // (100, 100) to (130, 120). The release at the same local point must not move it further.
    EXPECT_EQ(about->pos(), QPoint(130, 120));
    AboutPress(about->StaticText8(), {5, 5});
    AboutMove(about->StaticText8(), {15, 5});
    AboutRelease(about->StaticText8(), {15, 5});
    // Dragged 10 to the right by the label, on top of the first move: 130 + 10 = 140, with the
    // height unchanged.
    EXPECT_EQ(about->pos(), QPoint(140, 120));
}

// ---- start-up options --------------------------------------------------------

// Runs the dialog modally while `act` plays the user; the result.
int64_t RunOptions(const std::function<void(WinKavioOpeningOption&)>& act) {
    WinKavioOpeningOption dialog;
    QPointer<WinKavioOpeningOption> guard(&dialog);
    // Fires once the event loop inside exec() runs, so the act meets an open modal dialog. The
    // dialog is the timer's context, so nothing is called after it is gone.
    QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
    // A dialog left open would hang the test: end it after the act, as Quit
    // would not (so a wrong result shows).
    QTimer::singleShot(2000, &dialog, [&dialog] {
        // Records the failure without stopping the test; done(0) then lets exec() return. When the
        // act closes the dialog in time, the dialog is destroyed on return and this timer does not
        // fire.
        ADD_FAILURE() << "the dialog stayed open";
        dialog.done(0);
    });
    dialog.exec();
    // The choice is asked from the dialog itself; the value exec() returns is not used.
    return dialog.GetResult();
}

TEST(OpeningOptions, TheResultIsTheLastChoiceClickedOrMinusOneForQuit) {
    test::ScopedXdgHome xdg;
    struct Case {
        const char* label;
        std::vector<int> clicks; // choice indexes; -1 presses Quit, -2 OK, -3 Return
        int64_t result;
    };
    // With nothing clicked the first choice, 0, counts. A later click replaces an earlier one (1,
    // then 0, gives 0), and Quit overrides any choice: 2, then Quit, gives -1.
    const Case cases[] = {
        {"OK untouched", {-2}, 0},
        {"reset, then normal, then OK", {1, 0, -2}, 0},
        {"uninstall, then Quit", {2, -1}, -1},
        {"debug tools, then Return", {3, -3}, 3},
        {"reset, then OK", {1, -2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int64_t result = RunOptions([&c](WinKavioOpeningOption& dialog) {
            for (const int click : c.clicks) {
                // A radio button takes clicks on its mark and its text, so the point is near the
                // left edge; the middle of a wide button could miss both.
                if (click >= 0) QTest::mouseClick(dialog.RBOp(click), Qt::LeftButton, {}, QPoint(8, 10));
                if (click == -1) dialog.PushButton2()->click();
                if (click == -2) dialog.PushButton1()->click();
                // Return is sent to choice 3, which has just been clicked, and must act as OK: the
                // result is 3.
                if (click == -3) QTest::keyClick(dialog.RBOp(3), Qt::Key_Return);
            }
        });
        EXPECT_EQ(result, c.result);
    }
}

TEST(OpeningOptions, EscapeLeavesItOpenAndAForcedCloseCountsAsQuit) {
    test::ScopedXdgHome xdg;
    bool openAfterEscape = false;
    const int64_t result = RunOptions([&](WinKavioOpeningOption& dialog) {
        QTest::mouseClick(dialog.RBOp(1), Qt::LeftButton, {}, QPoint(8, 10));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        // Noted inside the act, because the dialog no longer exists when RunOptions returns.
        openAfterEscape = dialog.isVisible();
        dialog.close();
    });
    EXPECT_TRUE(openAfterEscape);
    // Choice 1 was clicked before, yet closing without a button gives -1, not 1.
    EXPECT_EQ(result, -1);
}

TEST(OpeningOptions, TheChoicesStandInTheirOwnOrderWithTheFirstSelected) {
    test::ScopedXdgHome xdg;
    WinKavioOpeningOption dialog;
    dialog.show();
    // Pairs of top edge and choice index; sorting compares the top edge first, so the indexes come
    // out in the order seen on screen.
    std::vector<std::pair<int, int>> byTop;
    for (int index = 0; index < 4; ++index) byTop.push_back({dialog.RBOp(index)->y(), index});
    std::sort(byTop.begin(), byTop.end());
    std::vector<int> order;
    for (const auto& [top, index] : byTop) order.push_back(index);
    // Choice 3 stands second from the top, between 0 and 1, so index and position differ and a
    // choice must be addressed by its index.
    EXPECT_EQ(order, (std::vector<int>{0, 3, 1, 2}));
    EXPECT_TRUE(dialog.RBOp(0)->isChecked());
    EXPECT_TRUE(dialog.PushButton1()->isDefault());
    EXPECT_LT(dialog.PushButton2()->x(), dialog.PushButton1()->x());
    // No close button on the frame.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // Tab order: 0, 1, 2, OK, Quit, 3.
    QList<QWidget*> chain;
    QWidget* w = dialog.RBOp(0);
    // The focus chain is a ring that also holds widgets which take no focus; these are skipped.
    // Six steps cover the four choices and the two buttons without coming round to the start.
    for (int i = 0; i < 6; ++i) {
        chain << w;
        w = w->nextInFocusChain();
        while (w && w->focusPolicy() == Qt::NoFocus) w = w->nextInFocusChain();
    }
    // Here choice 3 comes last, after both buttons, although it stands second on screen: the tab
    // order does not follow the positions.
    EXPECT_EQ(chain, (QList<QWidget*>{dialog.RBOp(0), dialog.RBOp(1), dialog.RBOp(2), dialog.PushButton1(),
                                      dialog.PushButton2(), dialog.RBOp(3)}));
    // The text above the choices is shown whole.
    EXPECT_LE(dialog.StaticText1()->geometry().bottom(), dialog.RBOp(0)->y());
    EXPECT_GE(dialog.StaticText1()->height(), dialog.StaticText1()->heightForWidth(dialog.StaticText1()->width()));
}

} // namespace
} // namespace kavio

#include "AboutTest.moc"
