/*
 * Checks how applications for files are found, offered in a submenu or a chooser dialog, and
 * launched, using an in-memory registry in place of the installed applications. The fixture
 * installs that registry for the length of a test and fills it by file extension; the code under
 * test asks it, and launches are only recorded there. Launches happen on worker threads, so tests
 * read them through a call that first waits for the workers to end. The chooser is modal and
 * blocks its caller, so a test queues the keys or clicks for it before making the call that opens
 * it.
 */
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "fileops/openwith/AppRegistry.h"
#include "fileops/openwith/OpenApp.h"
#include "fileops/openwith/OpenAppMenuItem.h"
#include "fileops/openwith/WinOpenerSelecter.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "support/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace kavio {
namespace {

using CocoaLibMod::NSURL;
namespace LS = OSLib::LaunchServices;

// Nothing exists at these paths; an application is known only by its URL, so App("alpha") is
// /apps/alpha.desktop wherever it is compared.
NSURL App(const QString& id) {
    return NSURL::fileURLWithPath(QStringLiteral("/apps/") + id + QStringLiteral(".desktop"));
}

// Applications by file-name extension; records every look-up and launch,
// and how many calls the main thread made (the look-ups read desktop entries
// and the files' types, which may wait on a disk). Any thread.
class FakeRegistry : public AppRegistry {
public:
    // `preferred` may be empty while `all` is not, which stands for a type that has applications
    // but no default. The order of `all` is handed on as it is, so any sorting seen in a test was
    // done by the code under test.
    struct Entry {
        std::optional<NSURL> preferred;
        QList<NSURL> all;
    };
    // Neither map is locked although look-ups may come from workers, so change them only while no
    // look-up is running.
    std::map<QString, Entry> byExt;
    std::map<QString, QString> names; // URL text -> Name
    // Counts calls to DefaultApplication alone, so a look-up of the default together with the list
    // adds one, not two.
    std::atomic<int> lookups{0};
    std::atomic<int> onMainThread{0};

    // The launches so far, once every worker started has ended.
    QList<std::pair<NSURL, QList<NSURL>>> Launches() {
        // The wait comes before the lock, since a worker needs the same mutex to record its
        // launch. A timeout fails the test but does not stop it, so the list returned may then be
        // incomplete.
        EXPECT_TRUE(test::WaitUntil([] { return BackgroundThreadsRunning() == 0; }));
        std::lock_guard lock(mutex_);
        return launches_;
    }

    // Keeps the registry it replaces and puts it back on destruction, so a test leaves no pointer
    // to a dead fake behind.
    FakeRegistry() { previous_ = InstallAppRegistry(this); }
    ~FakeRegistry() override { InstallAppRegistry(previous_); }

    // An application that is never added here has no Info, even if `byExt` lists it; the test of
    // the missing application relies on that.
    void Add(const QString& id, const QString& name) { names[App(id).absoluteString()] = name; }

    std::optional<NSURL> DefaultApplication(const NSURL& item, uint32_t) override {
        Count();
        ++lookups;
        auto it = byExt.find(Ext(item));
        return it == byExt.end() ? std::nullopt : it->second.preferred;
    }
    std::optional<QList<NSURL>> Applications(const NSURL& item, uint32_t) override {
        Count();
        auto it = byExt.find(Ext(item));
        // An unknown extension and an empty list give the same answer, no value, so callers never
        // receive an empty list from here.
        if (it == byExt.end() || it->second.all.isEmpty())
            return std::nullopt;
        return it->second.all;
    }
    std::optional<LS::ApplicationInfo> Info(const NSURL& app) override {
        Count();
        auto it = names.find(app.absoluteString());
        if (it == names.end())
            return std::nullopt;
        return LS::ApplicationInfo{app, {}, it->second, {}};
    }
    // Starts nothing and reports success every time; the recorded pair is the only trace.
    bool Launch(const NSURL& app, const QList<NSURL>& items) override {
        Count();
        std::lock_guard lock(mutex_);
        launches_.append({app, items});
        return true;
    }

private:
    void Count() {
        if (MainThreadCallbackExecutor::IsMainThread()) ++onMainThread;
    }
    std::mutex mutex_;
    QList<std::pair<NSURL, QList<NSURL>>> launches_; // guarded by mutex_
    // Goes through the item's file name, so look-ups depend on the extension and not on the
    // contents. Names such as ".bashrc" and "README" both end up under the empty key.
    static QString Ext(const NSURL& item) {
        return BasicFileInfo::FInfo_GetNameExtension(FolderItem::FromURL(item.ToQUrl()).Name());
    }
    AppRegistry* previous_ = nullptr;
};

class OpenAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        reg.Add("viewer", "Viewer");
        reg.Add("alpha", "Alpha");
        reg.Add("zeta", "Zeta");
        reg.Add("editor", "Editor");
        // The default for txt, zeta, comes last by name and the others are unsorted, so neither
        // plain sorting nor the registry's order would give the expected result.
        reg.byExt["txt"] = {App("zeta"), {App("zeta"), App("viewer"), App("editor"), App("alpha")}};
        // Shares zeta, editor and alpha with txt but has another default, which lets tests tell a
        // shared application from a preferred one.
        reg.byExt["md"] = {App("editor"), {App("editor"), App("zeta"), App("alpha")}};
        reg.byExt["png"] = {App("viewer"), {App("viewer")}};
        reg.byExt[""] = {std::nullopt, {App("zeta"), App("editor")}};
    }
    // Creates the file on disk as well, because a path with no file behind it is given no
    // applications.
    FolderItem File(const QString& name) {
        const QString path = dir.path() + QLatin1Char('/') + name;
        test::WriteAll(path);
        return FolderItem(path);
    }
    static QStringList Texts(const QMenu& menu) {
        QStringList out;
        for (QAction* a : menu.actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    QTemporaryDir dir;
    FakeRegistry reg;
};

TEST_F(OpenAppTest, ApplicationListPutsTheDefaultFirstAndSortsOthersByName) {
    const auto apps = OpenApp::AppsForFolderItem(File("a.txt"));
    EXPECT_EQ(apps, (QList<NSURL>{App("zeta"), App("alpha"), App("editor"), App("viewer")}));
    // The extension txt is registered, so the empty answer comes from the absence of the file.
    EXPECT_TRUE(OpenApp::AppsForFolderItem(FolderItem(dir.path() + "/missing.txt")).isEmpty());
    EXPECT_TRUE(OpenApp::IsOpenable(File("b.md"), App("alpha")));
    EXPECT_FALSE(OpenApp::IsOpenable(File("b.md"), App("viewer")));
}

TEST_F(OpenAppTest, SubmenuMarksTheSurvivingDefaultAndSortsTheRest) {
    QMenu menu;
    menu.addAction("stale");
    OpenApp::SetAppOpenMenuItem(&menu, {File("a.txt"), File("b.txt"), File("c.txt")}, true);
    const QString mark = " (" + MC::Default() + ")";
    EXPECT_EQ(Texts(menu), (QStringList{"Zeta" + mark, "-", "Alpha", "Editor", "Viewer"}));
    EXPECT_EQ(reg.lookups, 1); // one pair for one extension
    auto* item = qobject_cast<OpenAppMenuItem*>(menu.actions()[0]);
    ASSERT_NE(item, nullptr);
    // Each row holds the whole selection, not just the first file of the extension group.
    EXPECT_EQ(item->Files().size(), 3);
}

TEST_F(OpenAppTest, SubmenuWithoutSurvivingDefaultHasNoMarkAndAppendsWithoutClear) {
    QMenu menu;
    menu.addAction("kept");
    // zeta, the default for txt, also opens md: it stays marked.
    OpenApp::SetAppOpenMenuItem(&menu, {File("a.txt"), File("b.md")}, false);
    const QString mark = " (" + MC::Default() + ")";
    EXPECT_EQ(Texts(menu), (QStringList{"kept", "Zeta" + mark, "-", "Alpha", "Editor"}));
    // Now only editor and alpha open both files. Editor is the default for md and is still in the
    // list, yet it gets no mark: losing zeta leaves the menu with no default row and no separator.
    reg.byExt["md"].all = {App("editor"), App("alpha")};
    OpenApp::SetAppOpenMenuItem(&menu, {File("a.txt"), File("b.md")}, true);
    EXPECT_EQ(Texts(menu), (QStringList{"Alpha", "Editor"}));
}

TEST_F(OpenAppTest, SubmenuEmptyForNoSelectionOrNoCommonApplication) {
    QMenu menu;
    menu.addAction("stale");
    OpenApp::SetAppOpenMenuItem(&menu, {}, true);
    EXPECT_TRUE(menu.actions().isEmpty());
    reg.lookups = 0;
    // The lists for md and png have nothing in common, so the result is already empty after two
    // groups and txt is not looked up, although it shares applications with md.
    OpenApp::SetAppOpenMenuItem(&menu, {File("a.md"), File("b.png"), File("c.txt")}, true);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_EQ(reg.lookups, 2); // emptied after the second group
}

TEST_F(OpenAppTest, DotFileAndNameWithoutDotShareTheEmptyExtension) {
    QMenu menu;
    OpenApp::SetAppOpenMenuItem(&menu, {File(".bashrc"), File("README")}, true);
    EXPECT_EQ(reg.lookups, 1);
    EXPECT_EQ(Texts(menu), (QStringList{"Editor", "Zeta"})); // no default named: sorted, no mark
}

TEST_F(OpenAppTest, ItemWithoutApplicationIsDisabledAndDoesNothing) {
    // "gone" was never added to the registry. The item is asked to carry the default mark, but the
    // text for a missing application takes precedence over it.
    OpenAppMenuItem missing(App("gone"), {File("a.txt")}, true);
    EXPECT_EQ(missing.text(), "App Not Found.");
    EXPECT_TRUE(missing.icon().isNull());
    missing.Event_EnableMenu();
    EXPECT_FALSE(missing.isEnabled());
    EXPECT_FALSE(missing.Event_Action());
    std::unique_ptr<OpenAppMenuItem> copy(missing.Clone());
    EXPECT_EQ(copy->text(), "App Not Found.");
    EXPECT_FALSE(copy->Event_Action());
    EXPECT_TRUE(reg.Launches().isEmpty());
}

TEST_F(OpenAppTest, ItemLaunchesOnlyTheFilesTheApplicationOpens) {
    const FolderItem txt = File("a b.txt"), png = File("c.png");
    // Viewer is registered for both txt and png, so both URLs are expected, in the order of the
    // selection.
    OpenAppMenuItem item(App("viewer"), {txt, png}, false);
    EXPECT_EQ(item.text(), "Viewer");
    item.Event_EnableMenu();
    EXPECT_TRUE(item.isEnabled());
    EXPECT_TRUE(item.Event_Action());
    const auto launches = reg.Launches();
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].second, (QList<NSURL>{OpenApp::ItemURL(txt), OpenApp::ItemURL(png)}));

    OpenAppMenuItem refused(App("alpha"), {png}, false);
    // Alpha does not open png. The action still returns true, so that result does not tell whether
    // anything was launched; only the unchanged count of 1 shows that nothing was.
    EXPECT_TRUE(refused.Event_Action());
    EXPECT_EQ(reg.Launches().size(), 1);

    OpenAppMenuItem marked(App("zeta"), {txt}, true);
    std::unique_ptr<OpenAppMenuItem> copy(marked.Clone());
    EXPECT_EQ(copy->text(), "Zeta (" + MC::Default() + ")");
    EXPECT_EQ(copy->Files(), marked.Files());
    // Qt lists share their data when copied and compare equal either way, so only the addresses
    // show that the clone has its own storage. constData is used because it does not itself detach
    // the list.
    EXPECT_NE(copy->Files().constData(), marked.Files().constData());
}

// Runs `act` on the chooser once it is shown.
void OnChooser(std::function<void(WinOpenerSelecter*)> act) {
    // A zero timer runs once the event loop turns, which here is the loop of the modal dialog.
    // This must therefore be called before the blocking call that opens the chooser.
    QTimer::singleShot(0, [act] {
        auto* w = qobject_cast<WinOpenerSelecter*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

// The submenu learnt on a worker is filled, enabled and chosen from on the
// main thread without a look-up there: the registry reads desktop entries
// and the files' types. The chooser's names and its start are learnt alike.
TEST_F(OpenAppTest, TheMainThreadAsksTheRegistryNothingFromTheMenuOrTheChooser) {
    const QList<FolderItem> files = {File("a.txt"), File("b.md")};
    OpenApp::OpenWithChoice choice;
    OpenApp::PreparedPrompt prompt;
    // Joined at once: the thread is there only to be something other than the main thread, and the
    // join makes both results ready, and the captured references valid, for the steps below.
    std::thread([&] {
        choice = OpenApp::ChooseOpenWithApps(files);
        prompt = OpenApp::PrepareOpenWithPrompt(files);
    }).join();
    QMenu menu;
    OpenApp::FillAppOpenMenu(&menu, files, choice);
    EXPECT_EQ(Texts(menu), (QStringList{"Zeta (" + MC::Default() + ")", "-", "Alpha", "Editor"}));
    auto* first = qobject_cast<OpenAppMenuItem*>(menu.actions()[0]);
    ASSERT_NE(first, nullptr);
    first->Event_EnableMenu();
    EXPECT_TRUE(first->isEnabled());
    EXPECT_TRUE(first->Event_Action());
    OnChooser([](WinOpenerSelecter* w) {
        EXPECT_EQ(w->LBApps()->item(0)->text(), "Zeta (" + MC::Default() + ")");
        QTest::keyClick(w->LBApps(), Qt::Key_Return);
    });
    // Runs the chooser prepared on the worker and returns only after the queued Return key has
    // closed it.
    EXPECT_TRUE(prompt(nullptr, QString()));
    EXPECT_EQ(reg.onMainThread.load(), 0);
    const auto launches = reg.Launches();
    ASSERT_EQ(launches.size(), 2);
    // Checked again because the launches run on workers: Launches() has waited for them by now, so
    // a late call on the main thread would be counted.
    EXPECT_EQ(reg.onMainThread.load(), 0);
    for (const auto& [app, items] : launches) {
        EXPECT_EQ(app, App("zeta"));
        EXPECT_EQ(items, (QList<NSURL>{OpenApp::ItemURL(files[0]), OpenApp::ItemURL(files[1])}));
    }
}

TEST_F(OpenAppTest, PromptEmptyListIsFalseAndCancelLaunchesNothing) {
    // No chooser is queued here, because an empty list returns false before any dialog.
    // Cancelling, below, still returns true.
    EXPECT_FALSE(OpenApp::OpenFileWithPrompt(FList(), nullptr));
    OnChooser([](WinOpenerSelecter* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_TRUE(OpenApp::OpenFileWithPrompt(FList(File("a.txt")), nullptr));
    EXPECT_TRUE(reg.Launches().isEmpty());
}

TEST_F(OpenAppTest, PromptPassesAwkwardNamesAsSingleArguments) {
    const QList<QString> names{"with space.txt", "quo\"te's.txt", "$(touch x).txt", "new\nline.txt", "pic.png"};
    FList list;
    for (const QString& n : names)
        list.AddFile(File(n));
    // The first row is zeta, which opens txt but not png. The chooser is thus not limited to
    // applications common to all files, as the submenu is; the picture is left out at launch.
    OnChooser([](WinOpenerSelecter* w) { QTest::keyClick(w->LBApps(), Qt::Key_Return); });
    EXPECT_TRUE(OpenApp::OpenFileWithPrompt(list, nullptr));
    const auto launches = reg.Launches();
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].first, App("zeta"));
    const QList<NSURL>& items = launches[0].second;
    ASSERT_EQ(items.size(), 4); // the picture is not zeta's
    // Turns each URL back into a name, so quotes, spaces and the line break must survive the
    // conversion both ways.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FolderItem::FromURL(items[i].ToQUrl()).Name(), names[i]);
}

TEST_F(OpenAppTest, ChooserSelectsFirstRowAndEndsEachWay) {
    // Deliberately not in name order: the chooser keeps the order it is given and marks the first
    // entry as the default.
    const QList<NSURL> apps{App("viewer"), App("alpha")};
    {
        WinOpenerSelecter w;
        OnChooser([](WinOpenerSelecter* d) {
            EXPECT_EQ(d->LBApps()->currentRow(), 0);
            EXPECT_TRUE(d->PBOpen()->isEnabled());
            EXPECT_EQ(d->LBApps()->item(0)->text(), "Viewer (" + MC::Default() + ")");
            EXPECT_EQ(d->LBApps()->item(1)->text(), "Alpha");
            // Sent to the dialog itself, not the list, so Return has to work wherever the focus
            // is. The row selected beforehand makes it open viewer.
            QTest::keyClick(d, Qt::Key_Return);
        });
        EXPECT_EQ(w.ShowDialogWithApplications(apps, nullptr), App("viewer"));
    }
    {
        WinOpenerSelecter w;
        OnChooser([](WinOpenerSelecter* d) { d->close(); });
        EXPECT_EQ(w.ShowDialogWithApplications(apps, nullptr), std::nullopt);
    }
    {
        WinOpenerSelecter w;
        OnChooser([](WinOpenerSelecter* d) {
            QListWidget* list = d->LBApps();
            // Item rectangles are in viewport coordinates, so the clicks go to the viewport and
            // not to the list widget.
            const QRect r = list->visualItemRect(list->item(1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        });
        EXPECT_EQ(w.ShowDialogWithApplications(apps, nullptr), App("alpha"));
    }
    {
        WinOpenerSelecter w;
        OnChooser([](WinOpenerSelecter* d) {
            const int before = d->LBApps()->width();
            d->resize(d->width() + 200, d->height());
            // Lets the layout react to the new size before the width is read; the list is expected
            // to take all 200 extra pixels.
            QApplication::processEvents();
            EXPECT_EQ(d->LBApps()->width(), before + 200);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // Given no applications, the dialog itself still opens and has to be dismissed. Avoiding
        // an empty chooser is up to its caller, as the next test checks.
        EXPECT_EQ(w.ShowDialogWithApplications({}, nullptr), std::nullopt);
    }
}

// Never an empty chooser: a file no application opens is told so in words
// (after the reason the program does not show it, when there is one); a
// reason given stands above the list of a chooser that has applications.
TEST_F(OpenAppTest, PromptSaysWhyAndNeverShowsAnEmptyList) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    // An empty chooser, should one come, is noted and closed.
    int emptyChoosers = 0;
    const auto closeEmpty = [&emptyChoosers] {
        QTimer::singleShot(0, [&emptyChoosers] {
            if (auto* w = qobject_cast<WinOpenerSelecter*>(QApplication::activeModalWidget())) {
                ++emptyChoosers;
                QTest::keyClick(w, Qt::Key_Escape);
            }
        });
    };
    // The answer has to be queued before the call that asks, since the message is answered during
    // that call.
    prompter->AnswerMessage(MessageButton::Action);
    closeEmpty();
    EXPECT_TRUE(OpenApp::OpenFileWithPrompt(FList(File("x.heic")), nullptr));
    prompter->AnswerMessage(MessageButton::Action);
    closeEmpty();
    const QString why = QStringLiteral("“y.heic” cannot be shown here: no decoder for HEIF image is installed.");
    EXPECT_TRUE(OpenApp::OpenFileWithPrompt(FList(File("y.heic")), nullptr, why));
    // If no dialog ran an event loop, the timers from closeEmpty are still pending. Running them
    // now keeps them from closing the choosers opened further down and counting those as empty.
    QApplication::processEvents();
    EXPECT_EQ(emptyChoosers, 0);
    const std::vector<MessageRequest> told = prompter->Messages();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[0].message.startsWith(QStringLiteral("No application on this computer opens “x.heic” (")))
        << told[0].message.toStdString();
    // A given reason takes the place of the main message, and the words about the missing
    // application move to the explanation.
    EXPECT_EQ(told[1].message, why);
    EXPECT_TRUE(told[1].explanation.startsWith(QStringLiteral("No application on this computer opens “y.heic”")));
    EXPECT_TRUE(reg.Launches().isEmpty());

    // The checks inside the callback prove nothing if it does not run, so the flag records that it
    // did.
    bool shown = false;
    OnChooser([&shown, why](WinOpenerSelecter* w) {
        shown = true;
        EXPECT_TRUE(w->Reason()->isVisible());
        EXPECT_EQ(w->Reason()->text(), why);
        EXPECT_EQ(w->LBApps()->count(), 1);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(OpenApp::OpenFileWithPrompt(FList(File("p.png")), nullptr, why));
    EXPECT_TRUE(shown);
    OnChooser([](WinOpenerSelecter* w) {
        EXPECT_FALSE(w->Reason()->isVisible()) << "no reason, no words above the list";
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(OpenApp::OpenFileWithPrompt(FList(File("q.png")), nullptr));
    // Still the two from the heic files: where an application exists, the reason is shown in the
    // chooser and no message is sent.
    EXPECT_EQ(prompter->Messages().size(), 2u);
}

} // namespace
} // namespace kavio
