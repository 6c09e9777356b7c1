// What the user does in a picture window: arrows through the tabs, the two
// closing questions (and saving from the tab question), tabs torn off into
// new windows or onto other windows, the scroll bars near the view's edges,
// and control events during a refresh never written back.
#include "ViewerFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "model/ModelBackground.h"
#include "picture/viewer/AdjustableSlider.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/SaveAsDialog.h"
#include "support/CallGate.h"
#include "support/ScopedLanguage.h"
#include "tasks/AppQuitLocker.h"
#include "tasks/TaskMng.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <sys/stat.h>

namespace kavio::viewer_test {
namespace {

// Plays the user's part in picture windows and checks the tab table, the bar, the files on disk
// and the questions asked. The tests build windows with several tabs, give a tab an unsaved edit,
// and queue the answers before the action that asks. A gate can hold the save queue, so a test can
// act while a save is still waiting. The gate has to open again before the windows are torn down,
// as a held save would keep the program locked against quitting.
class WindowEventsTest : public ViewerFixture {
protected:
    void TearDown() override {
        // A test that stopped early may have left the gate shut; the wait below would then run
        // out, because the held task could not end.
        gate_.Open();
        ASSERT_TRUE(test::WaitUntil([] { return AppQuitLocker::Count() == 0; })) << "a save still runs";
        ViewerFixture::TearDown();
    }
    // A viewer with tabs on pictures a.png, b.png, ... (40 x 30 each).
    VifRef ViewerWithTabs(int count, const QString& first = QStringLiteral("a")) {
        VifRef vif = PictureViewerInterface::New(PictureFile(first + QStringLiteral(".png"), 40, 30, Qt::red));
        UntilRead(vif);
        for (int i = 1; i < count; ++i) {
            // The name is the first one with a letter added, from b on: "a" gives ab.png and
            // ac.png, "t" gives tb.png and tc.png.
            vif->OpenTab(PictureFile(first + QString(QChar('a' + i)) + QStringLiteral(".png"), 40, 30, Qt::blue));
            UntilRead(vif);
        }
        return vif;
    }
    static ItemStatusTableRef Table(const VifRef& vif) { return vif->Status()->StatusTable(); }
    static PictureViewerStatusRef Tab(const VifRef& vif, int i) {
        return std::dynamic_pointer_cast<PictureViewerStatus>(Table(vif)->GetAt(i)->CrStatus());
    }
    // Gives the tab an undoable green step its file lacks.
    static void EditTab(const VifRef& vif, int i) {
        const EditablePictureRef img = Tab(vif, i)->GetImg();
        img->Stack(nullptr);
        // Green is in none of the tabs' files, so a green pixel read from disk later proves the
        // edit was written, and a red one that it was not.
        img->ChangePicture(test::SolidPicture(40, 30, Qt::green), nullptr);
        ASSERT_TRUE(img->IsEditted());
    }
    static QStringList Names(const VifRef& vif) {
        QStringList names;
        for (const KavioFileRef& f : vif->Files()) names << f->DisplayName();
        return names;
    }
    void HoldTheSaves() {
        // The task sits at the gate, and saves queued after it wait until the gate opens. Waiting
        // for its entry makes sure it already holds the queue when a test goes on.
        ModelBackground::Saves()->AddTask(std::make_shared<TCall>([this] { gate_.Enter(); }, QString()));
        ASSERT_TRUE(gate_.WaitEntered(1));
    }

    test::ScopedLanguage japanese_;
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();
    // Declared after the prompter it is built from, and so ends before that one is released.
    ModMessage::ScopedPrompter prompterScope_{prompter_};
    test::CallGate gate_;
};

TEST_F(WindowEventsTest, ArrowsStepThroughTheTabsWrappingRound) {
    struct Case {
        int tabs, selected, key, expected;
    };
    // Tabs, selected tab, key, expected tab. Right from the last of three goes from 2 to 0 and
    // Left from 0 to 2; a single tab wraps to itself, and a letter key moves nothing.
    const Case cases[] = {
        {3, 2, Qt::Key_Right, 0}, {3, 0, Qt::Key_Left, 2}, {3, 1, Qt::Key_Left, 0},
        {3, 1, Qt::Key_Right, 2}, {3, 1, Qt::Key_A, 1},    {1, 0, Qt::Key_Left, 0},
        {1, 0, Qt::Key_Right, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tabs << " tabs, " << c.selected << " selected, key " << c.key);
        const VifRef vif = ViewerWithTabs(c.tabs);
        Table(vif)->ChangeStack(c.selected);
        vif->Redraw();
        EXPECT_TRUE(Window(vif)->Event_KeyDown(c.key)) << "every key is handled";
        EXPECT_EQ(Table(vif)->CrIndex(), c.expected);
        EXPECT_EQ(Window(vif)->MTab()->CrIndex(), c.expected) << "the bar follows";
        vif->Close(false);
    }

    // A key pressed in the view reaches the window.
    const VifRef vif = ViewerWithTabs(2);
    // The tab opened last, 1, is current, so Right wraps round to 0.
    QTest::keyClick(Window(vif)->MView(), Qt::Key_Right);
    EXPECT_EQ(Table(vif)->CrIndex(), 0);

    WinPictureViewer unconnected;
    EXPECT_FALSE(unconnected.Event_KeyDown(Qt::Key_Left)) << "no facade: not handled";
}

TEST_F(WindowEventsTest, ClosingManyUneditedTabsAsksOnceWithTheCount) {
    const VifRef vif = ViewerWithTabs(3);
    // The question is asked and answered inside Close, so the answer has to be queued first.
    prompter_->AnswerMessage(MessageButton::Cancel);
    EXPECT_FALSE(vif->Close(true));
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    // A copy, since the list grows with the next question.
    const MessageRequest asked = prompter_->Messages()[0];
    EXPECT_EQ(asked.message, "このウインドウでは現在3枚の画像を開いています。これらを全て閉じてよろしいですか？");
    EXPECT_EQ(asked.explanation, "編集中の画像はありません");
    EXPECT_EQ(asked.action, "OK");
    EXPECT_EQ(asked.cancel, "キャンセル");
    EXPECT_EQ(asked.kind, 1);
    EXPECT_EQ(Names(vif).size(), 3) << "Cancel keeps them";

    prompter_->AnswerMessage(MessageButton::Action);
    EXPECT_TRUE(vif->Close(true));
    EXPECT_TRUE(vif->IsClosed());
    EXPECT_EQ(prompter_->Messages().size(), 2u) << "no question per tab";
    EXPECT_EQ(prompter_->Unanswered(), 0);
}

TEST_F(WindowEventsTest, AnEditedTabIsAskedAboutAfterTheWindowTheLastFirst) {
    const VifRef vif = ViewerWithTabs(2);
    EditTab(vif, 1);

    // Answers are used in order: the first goes to the window's question, the second to the edited
    // tab's. Cancelling the second still refuses the whole close.
    prompter_->AnswerMessage(MessageButton::Action);
    prompter_->AnswerMessage(MessageButton::Cancel);
    EXPECT_FALSE(vif->Close(true));
    ASSERT_EQ(prompter_->Messages().size(), 2u);
    EXPECT_EQ(prompter_->Messages()[0].explanation, "編集中の画像は保存するかどうか選択できます。");
    const MessageRequest tab = prompter_->Messages()[1];
    EXPECT_EQ(tab.message, "画像「ab.png」は編集されています。変更を保存しますか？");
    EXPECT_EQ(tab.explanation, "保存しないと画像に加えた変更は失われます。");
    EXPECT_EQ((QStringList{tab.action, tab.cancel, tab.alternate}), (QStringList{"保存", "キャンセル", "保存しない"}));
    EXPECT_EQ(tab.kind, 2);
    EXPECT_EQ(Names(vif), (QStringList{"a.png", "ab.png"})) << "Cancel keeps both";

    prompter_->AnswerMessage(MessageButton::Action);
    prompter_->AnswerMessage(MessageButton::Alternate);
    EXPECT_TRUE(vif->Close(true));
    EXPECT_TRUE(vif->IsClosed());
    // Two questions for each of the two attempts.
    EXPECT_EQ(prompter_->Messages().size(), 4u) << "the unedited first tab is not asked about";
    EXPECT_EQ(prompter_->Unanswered(), 0);
}

TEST_F(WindowEventsTest, SaveInTheTabQuestionClosesOnlyOnceThePictureIsWritten) {
    // Written: the tab closes with the file holding the edit.
    {
        const VifRef vif = ViewerWithTabs(1, QStringLiteral("w"));
        // Taken before the close, while the tab can still be asked for its file.
        const QString path = Tab(vif, 0)->File->GetFolderItem().NativePath();
        EditTab(vif, 0);
        // One answer is enough: a window with a single tab skips the question about closing them
        // all.
        prompter_->AnswerMessage(MessageButton::Action);
        EXPECT_TRUE(vif->Close(true));
        EXPECT_TRUE(vif->IsClosed());
        // Read as soon as Close has returned, so the save must have finished by then, not just
        // been queued.
        EXPECT_EQ(QColor(OSLib::OpenAsPictureByCoreGraphics(path)->Image().pixel(3, 3)), QColor(Qt::green));
    }
    // The folder refuses new files by the time the save runs: the refusal is
    // told, and the user cancels the other place the save asks for then:
    // the tab and its edit stay.
    {
        const VifRef vif = ViewerWithTabs(1, QStringLiteral("f"));
        const QString path = Tab(vif, 0)->File->GetFolderItem().NativePath();
        EditTab(vif, 0);
        int placesAsked = 0;
        SaveAsDialog::ScopedRunner dialog([&](const SaveAsDialog&) {
            ++placesAsked;
            // An empty item stands for the user cancelling the choice of another place.
            return FolderItem();
        });
        HoldTheSaves();
        const QByteArray folder = QFile::encodeName(dir.path());
        // This answer is a function, run while the question is being asked. Saving starts only
        // after it returns, so the timer it sets fires later, when Close is already waiting for
        // the queued save. The folder is made read-only before the gate opens, so the save meets
        // the refusal.
        prompter_->AnswerMessage([&](const MessageRequest&) {
            // Once the save is queued and waited for: the folder turns
            // read-only, then the save may run.
            QTimer::singleShot(0, [&] {
                chmod(folder.constData(), 0555);
                gate_.Open();
            });
            return MessageButton::Action;
        });
        prompter_->AnswerMessage(MessageButton::Action); // the refusal told
        const bool closed = vif->Close(true);
        // Write permission comes back before the checks, as the next part puts its own picture
        // into the same folder.
        chmod(folder.constData(), 0755);
        EXPECT_FALSE(closed);
        EXPECT_FALSE(vif->IsClosed());
        EXPECT_EQ(placesAsked, 1);
        EXPECT_TRUE(Tab(vif, 0)->GetImg()->IsEditted());
        // The original picture must survive the refused save untouched.
        EXPECT_EQ(QColor(OSLib::OpenAsPictureByCoreGraphics(path)->Image().pixel(3, 3)), QColor(Qt::red));
    }
    // "保存しない" closes without writing, "キャンセル" keeps the tab.
    {
        const VifRef vif = ViewerWithTabs(1, QStringLiteral("n"));
        const QString path = Tab(vif, 0)->File->GetFolderItem().NativePath();
        EditTab(vif, 0);
        // The same window is closed twice: after Cancel the edit is still there to be asked about
        // again.
        prompter_->AnswerMessage(MessageButton::Cancel);
        EXPECT_FALSE(vif->Close(true));
        EXPECT_TRUE(Tab(vif, 0)->GetImg()->IsEditted());
        prompter_->AnswerMessage(MessageButton::Alternate);
        EXPECT_TRUE(vif->Close(true));
        EXPECT_TRUE(vif->IsClosed());
        EXPECT_EQ(QColor(OSLib::OpenAsPictureByCoreGraphics(path)->Image().pixel(3, 3)), QColor(Qt::red));
    }
    EXPECT_EQ(prompter_->Unanswered(), 0);
}

TEST_F(WindowEventsTest, ACloseAskedForWhileTheSaveWaitsIsRefused) {
    const VifRef vif = ViewerWithTabs(1, QStringLiteral("q"));
    EditTab(vif, 0);
    HoldTheSaves();
    // Starts as true, so the false expected below shows that the second close really ran and was
    // refused.
    bool nested = true;
    prompter_->AnswerMessage([&](const MessageRequest&) {
        QTimer::singleShot(0, [&] {
            // Runs while the outer Close waits for its save. It has to return at once, without a
            // question of its own, because only the next line lets the save go on.
            nested = vif->Close(true); // the close box once more
            gate_.Open();
        });
        return MessageButton::Action;
    });
    EXPECT_TRUE(vif->Close(true));
    EXPECT_FALSE(nested);
    EXPECT_EQ(prompter_->Messages().size(), 1u) << "asked once";
    EXPECT_TRUE(vif->IsClosed());
}

TEST_F(WindowEventsTest, ATabTornOffIntoEmptySpaceMovesWithItsWholeHistoryToANewWindow) {
    const VifRef vif = ViewerWithTabs(2);
    const ItemStatusStackRef stack = Table(vif)->GetAt(1);
    // Gives the tab a second history entry. Tab then returns this newer one, so the file set and
    // the edit made below belong to it.
    stack->NewStatus();
    Tab(vif, 1)->File = PictureFile(QStringLiteral("later.png"), 40, 30, Qt::yellow);
    ASSERT_EQ(stack->Names().size(), 2);
    EditTab(vif, 1);

    // No target bar means the tab was dropped in empty space. A drop on another window passes that
    // window's bar and the place in it.
    Window(vif)->MTab_TabTearoff(Window(vif)->MTab()->GetTabArr()[1].get(), 1, nullptr, 0);
    ASSERT_EQ(PictureViewerMng::CountViewer(), 2);
    const auto moved = std::static_pointer_cast<PictureViewerInterface>(PictureViewerMng::GetViewerAtIndex(1));
    ASSERT_EQ(Table(moved)->StackCount(), 1);
    // Compares the pointers, so a copied history with equal contents would fail.
    EXPECT_EQ(Table(moved)->GetAt(0), stack) << "the same history object";
    EXPECT_EQ(Table(vif)->StackCount(), 1);
    EXPECT_EQ(Window(vif)->MTab()->TabCount(), 1);
    EXPECT_TRUE(moved->View()->isVisible());
    EXPECT_EQ(prompter_->Messages().size(), 0u) << "moving an edited tab asks nothing";

    // The only tab of a window: the window goes (its edit not saved), the
    // tab moves on.
    prompter_->AnswerMessage(MessageButton::Alternate);
    // Keeps the closed viewer alive, so it can still be asked whether it is closed and be told
    // from the new one.
    const auto only = moved;
    Window(only)->MTab_TabTearoff(Window(only)->MTab()->GetTabArr()[0].get(), 0, nullptr, 0);
    EXPECT_TRUE(only->IsClosed());
    ASSERT_EQ(PictureViewerMng::CountViewer(), 2);
    const auto again = std::static_pointer_cast<PictureViewerInterface>(PictureViewerMng::GetViewerAtIndex(1));
    EXPECT_NE(again, only);
    EXPECT_EQ(Table(again)->GetAt(0), stack);
    // Not saving would lose the edit in an ordinary close. Here the history object has moved on,
    // so the edit is still in it.
    EXPECT_EQ(prompter_->Messages().size(), 1u) << "its close asked about the edit";
    EXPECT_EQ(stack->Names().size(), 2);
    EXPECT_TRUE(Tab(again, 0)->GetImg()->IsEditted()) << "the edit went with it";
}

TEST_F(WindowEventsTest, TheOnlyTabWhoseCloseIsRefusedStaysAndNoWindowIsLeftBehind) {
    const VifRef vif = ViewerWithTabs(1);
    EditTab(vif, 0);
    const ItemStatusStackRef stack = Table(vif)->GetAt(0);
    prompter_->AnswerMessage(MessageButton::Cancel);
    // Tearing off the only tab means closing its window, which asks about the edit. After Cancel
    // the tab has to stay, and the registry has to be back to one viewer.
    Window(vif)->MTab_TabTearoff(Window(vif)->MTab()->GetTabArr()[0].get(), 0, nullptr, 0);
    EXPECT_FALSE(vif->IsClosed());
    EXPECT_EQ(Table(vif)->GetAt(0), stack);
    EXPECT_EQ(PictureViewerMng::CountViewer(), 1) << "the new window was given up";
}

TEST_F(WindowEventsTest, ATabDroppedOnAnotherWindowsBarIsInsertedThereAndSelected) {
    const VifRef source = ViewerWithTabs(2, QStringLiteral("s"));
    const VifRef target = ViewerWithTabs(3, QStringLiteral("t"));
    const ItemStatusStackRef stack = Table(source)->GetAt(0);
    Window(source)->MTab_TabTearoff(Window(source)->MTab()->GetTabArr()[0].get(), 0, Window(target)->MTab(), 2);
    EXPECT_EQ(Names(source), QStringList{"sb.png"});
    EXPECT_EQ(Window(source)->MTab()->TabCount(), 1);
    // Dropped at place 2, the tab pushes tc.png from 2 to 3.
    EXPECT_EQ(Names(target), (QStringList{"t.png", "tb.png", "s.png", "tc.png"}));
    EXPECT_EQ(Table(target)->GetAt(2), stack);
    EXPECT_EQ(Table(target)->CrIndex(), 2);
    EXPECT_EQ(Window(target)->MTab()->TabCount(), 4);
    EXPECT_EQ(Window(target)->MTab()->CrIndex(), 2);
    // The source still has sb.png and so stays open.
    EXPECT_EQ(PictureViewerMng::CountViewer(), 2);
}

TEST_F(WindowEventsTest, ADraggedTabCarriesItsThumbnail) {
    const VifRef vif = ViewerWithTabs(2);
    MivoTabItem* item = Window(vif)->MTab()->GetTabArr()[1].get();
    Window(vif)->MTab_TabDragStarted(item);
    ASSERT_TRUE(item->Thumbnail);
    EXPECT_EQ(item->Thumbnail, Tab(vif, 1)->GetThumbnail());
    // The current tab's thumbnail shows the view: its blue picture.
    const QImage& shown = item->Thumbnail->Image();
    // The middle pixel, so a margin round the picture cannot be met by mistake.
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::blue));
}

TEST_F(WindowEventsTest, TheScrollBarsShowNearTheRightAndBottomEdgesWhenTheyCanScroll) {
    // 2000 x 300 at 100 %: only the horizontal bar has room.
    const VifRef vif = PictureViewerInterface::New(PictureFile(QStringLiteral("wide.png"), 2000, 300, Qt::red));
    UntilRead(vif);
    // At full size 2000 pixels pass the view's width while 300 fit its height, which the two
    // assertions below make sure of.
    Tab(vif, 0)->Scale = 1.0;
    vif->Redraw();
    WinPictureViewer* w = Window(vif);
    MivoImgViewEdit* view = w->MView();
    ASSERT_GT(w->SBX()->maximum(), 0);
    ASSERT_EQ(w->SBY()->maximum(), 0);

    w->MView_MouseMove(view->width() / 2, view->height() / 2);
    EXPECT_TRUE(w->SBX()->isHidden());
    EXPECT_TRUE(w->SBY()->isHidden());
    // The first position inside the band. With a bar 10 thick and a view 800 wide the band starts
    // at 781, and 780, tried further down, is still outside. The right edge brings up the
    // horizontal bar as well: either edge shows whichever bars can scroll.
    w->MView_MouseMove(view->width() - 2 * w->SBY()->width() + 1, 5);
    EXPECT_FALSE(w->SBX()->isHidden());
    EXPECT_TRUE(w->SBY()->isHidden()) << "no room to scroll";
    w->MView_MouseMove(view->width() - 2 * w->SBY()->width(), 5);
    EXPECT_TRUE(w->SBX()->isHidden()) << "the edge band starts past twice the thickness";
    // The bottom band is measured by the horizontal bar's height, and the x of 5 keeps the right
    // edge out of play.
    w->MView_MouseMove(5, view->height() - 2 * w->SBX()->height() + 1);
    EXPECT_FALSE(w->SBX()->isHidden());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_TRUE(w->SBX()->isHidden());

    // Moving the bar scrolls the tab.
    w->SBX()->setValue(120);
    // Both are checked, since the bar has to move the view and also store the position in the tab.
    EXPECT_EQ(Tab(vif, 0)->ScrollPosition.x, 120);
    EXPECT_EQ(view->ScrollX(), 120);
}

// Moves every control while a status is being applied.
class MeddlingWindow : public WinPictureViewer {
protected:
    void Event_ViewerStatusChanged(const PictureWindowStatusRef& status) override {
        // The base goes first, so the controls hold the status's values and each change below is a
        // real one that could be written back.
        WinPictureViewer::Event_ViewerStatusChanged(status);
        SBX()->setValue(SBX()->value() + 7);
        SBY()->setValue(SBY()->value() + 7);
        MView()->SelectRect({1, 2, 3, 4});
        MView()->SetResizeScale(MView()->ResizeScale() * 1.5);
        MScale()->setValue(MScale()->value() + 50);
    }
};

TEST_F(WindowEventsTest, ControlsMovedWhileAStatusIsAppliedAreNotWrittenBack) {
    // Set before the viewer is made, since New gets its window from this maker. The fixture's
    // teardown takes it out again.
    PictureViewerInterface::SetWindowMaker([] { return new MeddlingWindow(); });
    // Large both ways, so both bars have room and their moved values are not cut back to 0.
    const VifRef vif = PictureViewerInterface::New(PictureFile(QStringLiteral("big.png"), 3000, 3000, Qt::red));
    UntilRead(vif);
    Tab(vif, 0)->Scale = 1.0;
    // Applies the status and so sets off the changes in MeddlingWindow; the tab has to keep the
    // scale of 1.0 and its empty selection and scroll position.
    vif->Redraw();
    const PictureViewerStatusRef tab = Tab(vif, 0);
    EXPECT_EQ(tab->Scale, 1.0);
    EXPECT_EQ(tab->Selection, Coordinates::sRect{});
    EXPECT_EQ(tab->ScrollPosition, Coordinates::sPoint{});
}

TEST_F(WindowEventsTest, TheViewsSelectionAndZoomGoIntoTheTab) {
    const VifRef vif = ViewerWithTabs(1);
    // Made outside a refresh, the same calls do count as the user's and are stored in the tab.
    Window(vif)->MView()->SelectRect({2, 3, 10, 5});
    EXPECT_EQ(Tab(vif, 0)->Selection, (Coordinates::sRect{2, 3, 10, 5}));
    Window(vif)->MView()->SetResizeScale(2.5);
    EXPECT_EQ(Tab(vif, 0)->Scale, 2.5);
    // The label gives the scale in percent: 2.5 becomes 250%.
    EXPECT_EQ(Window(vif)->LbScale()->text(), "250%");
}

} // namespace
} // namespace kavio::viewer_test
