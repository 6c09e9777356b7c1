// The open command: the question for many items, folders in this tab and new
// tabs, pictures in the single-picture view or the picture viewer, one hand
// over to the dispatcher, one message for missing items; OpenFirstPicture.
#include "OfiFixture.h"

#include "model/kinds/KavioPickUpFolder.h"
#include "support/MainThreadFsCalls.h"

namespace kavio::commands_test {
namespace {

// Drives the open command and the first-picture lookups over real files, and reads the outcome
// from the tab table, the hand-overs recorded in dispatch and the prompter's messages. A typical
// test writes its files before ViewerOn reads the listing, selects items by name, sets the
// preferences or the scripted key, and calls Open, which waits until the workers' answers have
// been acted on. Folders go to tabs, a picture may go to a tab's single view, and what remains is
// handed to the dispatcher. Where a test calls ViewerOFI_Open itself on a viewer, it watches or
// disturbs the time before the answer and does its own waiting.
class OpenCommandTest : public OfiFixture {};

TEST_F(OpenCommandTest, TenItemsOrMoreAreAskedAboutFirst) {
    struct Case {
        const char* label;
        int count;
        MessageButton answer;
        // How many messages the prompter must have seen.
        int questions;
        // How many names the one hand-over must hold; 0 means that none was made.
        int handedOver;
    };
    const Case cases[] = {
        {"9 open without a question", 9, MessageButton::Action, 0, 9},
        {"10 ask, OK opens them", 10, MessageButton::Action, 1, 10},
        {"10 ask, Cancel opens none", 10, MessageButton::Cancel, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        *dispatch = DispatchLog();
        // A fresh prompter for each case starts with no messages; otherwise the Cancel case would
        // also count the question of the case before. Answer and Messages use the member, and the
        // scope below installs that same object for the commands.
        prompter = std::make_shared<ScriptedPrompter>();
        ModMessage::ScopedPrompter scope(prompter);
        QStringList files;
        for (int i = 1; i <= c.count; ++i) files << QStringLiteral("doc%1.txt").arg(i);
        // Two cases have 10 files, so the answer is part of the folder name as well; the count
        // alone would make them share a folder.
        const KavioFolderRef folder = MakeFolder(QStringLiteral("many%1%2").arg(c.count).arg(int(c.answer)), files);
        const ViewerInterfaceRef viewer = ViewerOn(folder);
        Select(folder, files);
        // With 9 files no answer is scripted, because no question may come.
        if (c.count >= 10) Answer(c.answer);

        Open(viewer, false);

        ASSERT_EQ(int(Messages().size()), c.questions);
        if (c.questions) {
            EXPECT_EQ(Messages()[0].message, QStringLiteral("%1項目のファイル・フォルダを開こうとしています").arg(c.count));
            EXPECT_EQ(Messages()[0].kind, 2);
            EXPECT_EQ(Messages()[0].cancel, MC::Cancel());
        }
        // After Cancel there is no row at all, so the first one is read only if it exists.
        const int handedOver = dispatch->others.empty() ? 0 : int(dispatch->others[0].size());
        EXPECT_EQ(handedOver, c.handedOver);
        // Ten files must arrive as one row of ten, not as ten rows of one.
        EXPECT_LE(dispatch->others.size(), 1u);
    }
}

TEST_F(OpenCommandTest, ThreeFoldersGoToThisTabThenNewTabsByTheFlag) {
    struct Case {
        const char* label;
        bool alt;
        bool newWindowSetting;
        bool inNewTabs;
        // True when the first folder replaces what the current tab shows; false when that tab
        // keeps its folder.
        bool firstInCurrentTab;
    };
    const Case cases[] = {
        {"plain: first here, others in new tabs", false, false, false, true},
        {"Alt: all in new tabs", true, false, false, false},
        {"new-window setting: all in new tabs", false, true, false, false},
        {"asked for new tabs", false, false, true, false},
        {"asked for new tabs beats Alt with the setting on", true, true, true, false},
    };
    // Names each case's folder and, once raised, also counts the viewers made so far.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString root = QStringLiteral("three%1").arg(n++);
        MakeDir(root + QStringLiteral("/A"));
        MakeDir(root + QStringLiteral("/B"));
        MakeDir(root + QStringLiteral("/C"));
        const KavioFolderRef folder = MakeFolder(root);
        const ViewerInterfaceRef viewer = ViewerOn(folder);
        Select(folder, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        keys->SetModifiers(c.alt ? Qt::AltModifier : Qt::NoModifier);
        FolderViewerMng::SetViewerMng_ShouldOpenInNewWindow(c.newWindowSetting);

        Open(viewer, c.inNewTabs);

        const ItemStatusTableRef table = viewer->Status()->StatusTable();
        // Collects the folder name of every tab in table order, so both the number of tabs and
        // their order are checked.
        QStringList shown;
        for (int64_t i = 0; i < table->StackCount(); ++i)
            shown << FolderItem(PathOf(std::dynamic_pointer_cast<ViewerStatus>(table->GetAt(i)->CrStatus())->Folder)).Name();
        // When the first folder opens here, A takes the place of the root and three tabs remain:
        // A, B, C. Otherwise the root keeps its tab and there are four.
        const QStringList expected = c.firstInCurrentTab
                                         ? QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}
                                         : QStringList{root, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        EXPECT_EQ(shown, expected);
        // Viewers of earlier cases still count, and n was raised at the top of this pass: 1 viewer
        // is expected in the first case and 5 in the last. A window opened by the command would
        // make it one more.
        EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), n) << "no new window";
        EXPECT_TRUE(Messages().empty());
        // Puts the key and the setting back, so that the last case, which turns both on, leaves
        // neither behind.
        keys->Clear();
        FolderViewerMng::SetViewerMng_ShouldOpenInNewWindow(false);
    }
}

TEST_F(OpenCommandTest, PicturesGoToTheSingleViewAtTheirOwnIndexOrToThePictureViewer) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("pics"), {QStringLiteral("a.txt")});
    WritePicture(Home() + QStringLiteral("/pics/p1.png"));
    WritePicture(Home() + QStringLiteral("/pics/p2.png"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    const ViewerStatusRef status = viewer->Status()->GetStatus();
    // The pictures were written after MakeFolder but before ViewerOn, so the listing must already
    // hold them beside a.txt; the item numbers below depend on it.
    ASSERT_EQ(folder->Count(), 3);
    const int p1 = folder->GetItemNum(QStringLiteral("p1.png"), 1);
    const int p2 = folder->GetItemNum(QStringLiteral("p2.png"), 1);

    // Setting off: the picture viewer.
    FolderViewerMng::SetShouldUseSingleViewOnOpen(false);
    Select(folder, {QStringLiteral("p1.png")});
    Open(viewer, false);
    EXPECT_FALSE(status->SingleView);
    ASSERT_EQ(dispatch->pictures.size(), 1u);
    EXPECT_EQ(dispatch->pictures[0], QStringList{QStringLiteral("p1.png")});

    // Setting on, the focus elsewhere: the single view shows p1 itself, and
    // the second picture finds the single view set and goes to the viewer.
    FolderViewerMng::SetShouldUseSingleViewOnOpen(true);
    folder->SelectNone();
    folder->SetSelect(p1, true);
    folder->SetSelect(p2, true); // the focus: p2, while p1 opens first
    *dispatch = DispatchLog();
    Open(viewer, false);
    EXPECT_TRUE(status->SingleView);
    // Item numbers start at 1 and FirstIndex at 0, so item 2 is index 1. Taking the index from the
    // focus would give p2's instead.
    EXPECT_EQ(status->FirstIndex, p1 - 1);
    ASSERT_EQ(dispatch->pictures.size(), 1u);
    EXPECT_EQ(dispatch->pictures[0], QStringList{QStringLiteral("p2.png")});
    // The single view replaces the list within the same tab.
    EXPECT_EQ(TabCount(viewer), 1);

    // Already in the single view: the picture viewer.
    *dispatch = DispatchLog();
    // Relies on the step before: the tab is still in the single view, so the setting, though still
    // on, no longer applies to p1.
    Select(folder, {QStringLiteral("p1.png")});
    Open(viewer, false);
    EXPECT_EQ(dispatch->pictures.size(), 1u);
}

TEST_F(OpenCommandTest, APictureInANewTabShowsItselfThereWithNothingSelected) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("tabpic"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    WritePicture(Home() + QStringLiteral("/tabpic/c.png"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    FolderViewerMng::SetShouldUseSingleViewOnOpen(true);
    const int picture = folder->GetItemNum(QStringLiteral("c.png"), 1);
    // Selecting a.txt after the picture and then deselecting it leaves the focus on a.txt while
    // c.png alone is selected. An index taken from the focus would then be wrong.
    folder->SetSelect(picture, true);
    folder->SetSelect(1, true); // the focus: a.txt
    folder->SetSelect(1, false);

    Open(viewer, true);

    ASSERT_EQ(TabCount(viewer), 2);
    // Fetched after the command, so it is the status of the new tab.
    const ViewerStatusRef shown = viewer->Status()->GetStatus();
    EXPECT_TRUE(shown->SingleView);
    EXPECT_EQ(shown->FirstIndex, picture - 1);
    // The new tab has a folder object of its own over the same path, which is why its selection
    // can be empty while the first tab keeps c.png selected.
    EXPECT_NE(shown->Folder, folder);
    EXPECT_EQ(PathOf(shown->Folder), PathOf(folder));
    EXPECT_EQ(shown->Folder->Selection()->Count(), 0);
    EXPECT_TRUE(dispatch->pictures.empty());
}

// Whether the single view can show a picture is asked of a worker: the main
// thread only acts on the answer. A link and a damaged file show the paths
// that resolve or read the file.
TEST_F(OpenCommandTest, TheSingleViewsOpenAsksThePicturesDiskNothingOnTheMainThread) {
    struct Case {
        const char* label;
        const char* name;
        bool inNewTabs;
        bool shown; // in the single view; else handed to the dispatcher
    };
    const Case cases[] = {
        {"a picture here", "p.png", false, true},
        {"a picture in a new tab", "p.png", true, true},
        {"a link to a picture", "link.png", false, true},
        {"a damaged picture goes where the user is told why", "bad.png", false, false},
    };
    FolderViewerMng::SetShouldUseSingleViewOnOpen(true);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString root = QStringLiteral("sv%1").arg(n++);
        // A folder for each case, so a tab or view state from one cannot reach the next.
        MakeDir(root);
        WritePicture(Home() + QLatin1Char('/') + root + QStringLiteral("/p.png"));
        // The target is relative and resolves against the link's own folder, so it means the p.png
        // written just above.
        ASSERT_TRUE(QFile::link(QStringLiteral("p.png"), Home() + QLatin1Char('/') + root + QStringLiteral("/link.png")));
        // The name promises a picture; only reading the content shows that it is none, so the
        // extension cannot settle the case.
        test::WriteAll(Home() + QLatin1Char('/') + root + QStringLiteral("/bad.png"), QByteArray("not a picture"));
        const KavioFolderRef folder = MakeFolder(root);
        const ViewerInterfaceRef viewer = ViewerOn(folder);
        Select(folder, {QString::fromUtf8(c.name)});
        const int num = folder->GetItemNum(QString::fromUtf8(c.name), 1);
        *dispatch = DispatchLog();

        const std::string path = (Home() + QLatin1Char('/') + root).toStdString();
        // The walk goes on when the worker's answer comes: watched till then.
        bool done = false;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            // The fixture's Open is not used, because its waiting has to lie inside the watched
            // stretch too.
            OFI::ViewerOFI_Open(viewer, c.inNewTabs);
            // The result is carried out in done, since an ASSERT here would leave only the lambda
            // and not the test.
            done = test::WaitUntil([] { return OFI::OpensUnderWay() == 0 && KavioViewersMng::OpensUnderWay() == 0; });
        });
        ASSERT_TRUE(done);
        // A prefix match at position 0 means a path in this case's folder, so a main-thread call
        // there fails the test; calls elsewhere are allowed.
        for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(path, 0), 0u) << test::Describe({call});

        const ViewerStatusRef status = viewer->Status()->GetStatus();
        EXPECT_EQ(status->SingleView, c.shown);
        // The second tab exists only if the picture is shown and a new tab was asked for; the
        // damaged file adds none.
        EXPECT_EQ(TabCount(viewer), c.shown && c.inNewTabs ? 2 : 1);
        if (c.shown) {
            EXPECT_EQ(status->FirstIndex, num - 1);
            // A picture the single view shows must not be handed to the dispatcher as well.
            EXPECT_TRUE(dispatch->order.isEmpty());
        } else {
            // The damaged file arrives among the others, not among the pictures, although its name
            // ends in .png.
            EXPECT_EQ(dispatch->others, std::vector<QStringList>{QStringList{QString::fromUtf8(c.name)}});
        }
    }
}

// The answer for a window closed meanwhile is dropped.
TEST_F(OpenCommandTest, TheSingleViewsAnswerForAClosedWindowIsDropped) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("svgone"));
    WritePicture(Home() + QStringLiteral("/svgone/p.png"));
    FolderViewerMng::SetShouldUseSingleViewOnOpen(true);
    ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("p.png")});
    const std::weak_ptr<ViewerInterface> watched = viewer;

    // Called directly because Open would wait for the answer, and the window has to close before
    // that comes.
    OFI::ViewerOFI_Open(viewer, false);
    viewer->Close();
    // Gives up the test's own reference as well, so that it does not keep the controller alive
    // while the answer is under way.
    viewer.reset();

    // Both counts must reach 0 before the checks: looked at earlier, an empty log would only mean
    // that the answer had not come yet.
    ASSERT_TRUE(test::WaitUntil([] { return OFI::OpensUnderWay() == 0 && KavioViewersMng::OpensUnderWay() == 0; }));
    EXPECT_TRUE(dispatch->order.isEmpty());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(OpenCommandTest, AMixedSelectionOpensFoldersThenDispatchesOnceThenReportsTheMissing) {
    const KavioFolderRef folder = MakeFolder(
        QStringLiteral("mixed"), {QStringLiteral("doc.txt"), QStringLiteral("gone1.txt"), QStringLiteral("gone2.txt"),
                                  QStringLiteral("list.pickup"), QStringLiteral("prefs.ppref")});
    MakeDir(QStringLiteral("mixed/A"));
    MakeDir(QStringLiteral("mixed/B"));
    WritePicture(Home() + QStringLiteral("/mixed/p.png"));
    WritePicture(Home() + QStringLiteral("/mixed/q.png"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    // Seven items stay under the limit of ten, so the only message to expect is the one about
    // missing files.
    Select(folder, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("doc.txt"), QStringLiteral("gone1.txt"),
                    QStringLiteral("gone2.txt"), QStringLiteral("p.png"), QStringLiteral("q.png")});
    // Removed only after they were listed and selected; files gone earlier would not be in the
    // folder and could not be selected.
    QFile::remove(Home() + QStringLiteral("/mixed/gone1.txt"));
    QFile::remove(Home() + QStringLiteral("/mixed/gone2.txt"));
    // Items are routed as last seen, so without this look at the disk the two files would still
    // pass as present.
    SeeGone(folder, {QStringLiteral("gone1.txt"), QStringLiteral("gone2.txt")});
    FolderViewerMng::SetShouldUseSingleViewOnOpen(false);
    // Scripted so that the message leaves its mark in dispatch->order, where its place after the
    // hand-overs can be checked.
    Answer(MessageButton::Action);

    Open(viewer, false);

    // A replaces the mixed folder in the first tab and B comes to the front in the second, hence
    // two tabs with B as the current path.
    EXPECT_EQ(CurrentPath(viewer), Home() + QStringLiteral("/mixed/B")) << "A here, B in a new tab";
    EXPECT_EQ(TabCount(viewer), 2);
    // One entry each: the two pictures went over together, and the two missing files gave a single
    // message.
    EXPECT_EQ(dispatch->order, (QStringList{QStringLiteral("pictures"), QStringLiteral("others"), QStringLiteral("message")}));
    EXPECT_EQ(dispatch->others, std::vector<QStringList>{QStringList{QStringLiteral("doc.txt")}});
    EXPECT_EQ(dispatch->pictures, (std::vector<QStringList>{QStringList{QStringLiteral("p.png"), QStringLiteral("q.png")}}));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].message, MC::Msg_FileNotFound());
    EXPECT_EQ(Messages()[0].explanation, MC::Msg_FileAction_FilesNotFoundDet());
    EXPECT_EQ(Messages()[0].kind, 3);
    // Unlike the question for ten items, this message has no cancel button.
    EXPECT_TRUE(Messages()[0].cancel.isEmpty());
}

TEST_F(OpenCommandTest, OneMissingItemIsNamedAndAllMissingOpensNothing) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("gone"), {QStringLiteral("x.txt"), QStringLiteral("y.txt")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("x.txt")});
    QFile::remove(Home() + QStringLiteral("/gone/x.txt"));
    // Only the selected x.txt is gone; y.txt is still there but must not be opened in its place.
    SeeGone(folder, {QStringLiteral("x.txt")});

    Open(viewer, false);

    ASSERT_EQ(Messages().size(), 1u);
    // A single missing file is named in the text, while several get the general explanation
    // checked in the test above.
    EXPECT_TRUE(Messages()[0].explanation.startsWith(QStringLiteral("「x.txt」が見つからなかったため")));
    // No Answer was scripted, so the message leaves no entry here; the log would show only
    // hand-overs, and there must be none.
    EXPECT_TRUE(dispatch->order.isEmpty());
    EXPECT_EQ(TabCount(viewer), 1);
}

TEST_F(OpenCommandTest, APickupListOpensAsAFolderHere) {
    MakeDir(QStringLiteral("pk"));
    KavioPickUpFolder::New(FolderItem(Home() + QStringLiteral("/pk/l.pickup"))); // writes the empty list
    const KavioFolderRef folder = MakeFolder(QStringLiteral("pk"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("l.pickup")});

    Open(viewer, false);

    // The class of the folder now shown tells that the list itself was opened, in the same tab,
    // instead of going to the dispatcher.
    EXPECT_EQ(viewer->Folder()->FullTypeName(), QStringLiteral("KavioPickUpFolder"));
    EXPECT_EQ(TabCount(viewer), 1);
    EXPECT_TRUE(dispatch->order.isEmpty());
    // The list is read (and saved) by workers: this test's home must outlive
    // them, or a failed write of theirs is told in a later test.
    const auto list = std::dynamic_pointer_cast<KavioPickUpFolder>(viewer->Folder());
    ASSERT_TRUE(list);
    // Both kinds of work must have ended, opening and saving. PickUpFile may be null, which counts
    // as not saving.
    EXPECT_TRUE(test::WaitUntil([&] {
        return !list->IsOpening() && !(list->PickUpFile() && list->PickUpFile()->IsSaving());
    }));
}

TEST_F(OpenCommandTest, NothingSelectedOrNoControllerDoesNothing) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("none"), {QStringLiteral("a.txt")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Open(viewer, false);
    OFI::ViewerOFI_Open(nullptr, true);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(dispatch->order.isEmpty());
    EXPECT_EQ(OFI::OpenFirstPicture(nullptr), nullptr);
    // The folder holds a.txt, but the lookup goes by the selection, and that is empty.
    EXPECT_EQ(OFI::OpenFirstPicture(viewer), nullptr);
}

TEST_F(OpenCommandTest, OpenFirstPictureSkipsFoldersAndDamagedFiles) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("first"));
    // The prefixes a to d put the folder and the damaged file ahead of the good picture, so both
    // have to be passed over.
    MakeDir(QStringLiteral("first/a-folder"));
    test::WriteAll(Home() + QStringLiteral("/first/b-damaged.png"), QByteArray("not a picture"));
    // The two good pictures differ in size, so 12 by 7 proves that this one was taken and not the
    // 5 by 5 one after it.
    WritePicture(Home() + QStringLiteral("/first/c-good.png"), 12, 7);
    WritePicture(Home() + QStringLiteral("/first/d-later.png"), 5, 5);
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a-folder"), QStringLiteral("b-damaged.png"), QStringLiteral("c-good.png"),
                    QStringLiteral("d-later.png")});

    const Picture picture = OFI::OpenFirstPicture(viewer);

    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 12);
    EXPECT_EQ(picture->Height(), 7);
}

// The dialogs' sample: the same first picture, read on a worker while the
// main thread asks the selection's disk nothing; it comes at the next turn
// of the event loop at the earliest.
TEST_F(OpenCommandTest, TheFirstPictureLaterIsReadOnAWorker) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("later"));
    MakeDir(QStringLiteral("later/a-folder"));
    test::WriteAll(Home() + QStringLiteral("/later/b-damaged.png"), QByteArray("not a picture"));
    WritePicture(Home() + QStringLiteral("/later/c-good.png"), 12, 7);
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a-folder"), QStringLiteral("b-damaged.png"), QStringLiteral("c-good.png")});

    PictureLaterRef sample;
    const std::string root = (Home() + QStringLiteral("/later")).toStdString();
    // Only the start of the lookup is watched here; the waiting comes later and is not part of the
    // recorded calls.
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { sample = OFI::OpenFirstPictureLater(viewer); });
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
    ASSERT_NE(sample, nullptr);
    // The event loop has not turned since the call, so the sample cannot have come, however quick
    // the worker was.
    EXPECT_FALSE(sample->Came());
    ASSERT_TRUE(test::WaitUntil([&] { return sample->Came(); }));
    ASSERT_NE(sample->Get(), nullptr);
    EXPECT_EQ(sample->Get()->Width(), 12);
    EXPECT_EQ(sample->Get()->Height(), 7);

    // No picture among the selection, or no controller: it comes as nil.
    Select(folder, {QStringLiteral("a-folder"), QStringLiteral("b-damaged.png")});
    const PictureLaterRef none = OFI::OpenFirstPictureLater(viewer);
    ASSERT_TRUE(test::WaitUntil([&] { return none->Came(); }));
    // Nil is a valid final answer, so Came has to be asked first; only it tells "no picture" from
    // "not yet".
    EXPECT_EQ(none->Get(), nullptr);
    // Without a controller there is nothing to read, so the sample has come by the time it is
    // returned and no waiting is needed.
    EXPECT_TRUE(OFI::OpenFirstPictureLater(nullptr)->Came());
}

} // namespace
} // namespace kavio::commands_test
