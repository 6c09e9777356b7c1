// Saving a tab's edits when its file is no longer where the tab opened it:
// renamed or moved by this program (the tab follows and saves there), moved
// into the trash or by another program (the save asks where, the close
// question names the tab and its Save asks too); and a save under a new
// name counting as saved; Ctrl+S while an edit still runs saves once it
// has ended.
#include "ViewerFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "messages/MC.h"
#include "platform/files/FileAction.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/SaveAsDialog.h"
#include "runtime/menus/MenuWindow.h"
#include "support/FolderItemPrint.h"
#include "support/ScopedLanguage.h"
#include "tasks/AppQuitLocker.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

namespace kavio::viewer_test {
namespace {

class SavingTest : public ViewerFixture {
protected:
    void TearDown() override {
        ASSERT_TRUE(test::WaitUntil([] { return AppQuitLocker::Count() == 0; })) << "a save still runs";
        ViewerFixture::TearDown();
    }
    // A viewer on red pictures at the paths given (relative to dir), each
    // tab edited to green but the last.
    VifRef Viewer(const QStringList& names) {
        VifRef vif;
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
            QDir().mkpath(QFileInfo(path).path());
            EXPECT_TRUE(test::Filled(40, 30, Qt::red).save(path, "PNG")) << path.toStdString();
            const KavioFileRef file = KavioFile::New(FolderItem(path));
            if (vif)
                vif->OpenTab(file);
            else
                vif = PictureViewerInterface::New(file);
            UntilRead(vif);
        }
        for (int i = 0; i + 1 < names.size(); ++i) {
            const EditablePictureRef img = Tab(vif, i)->GetImg();
            img->Stack(nullptr);
            img->ChangePicture(test::SolidPicture(40, 30, Qt::green), nullptr);
        }
        return vif;
    }
    static PictureViewerStatusRef Tab(const VifRef& vif, int i) {
        return std::dynamic_pointer_cast<PictureViewerStatus>(vif->Status()->StatusTable()->GetAt(i)->CrStatus());
    }
    static QString PathOf(const PictureViewerStatusRef& tab) {
        return QFile::decodeName(tab->File->LastKnownItem().PathBytes());
    }
    static QColor ColourIn(const QString& path) {
        const Picture p = OSLib::OpenAsPictureByCoreGraphics(path);
        return p ? QColor(p->Image().pixel(3, 3)) : QColor();
    }
    // Saves the tab as Ctrl+S does and waits for the write.
    static bool Save(const PictureViewerStatusRef& tab) {
        const bool started = PictureViewerMng::SavePicture(tab, true);
        EXPECT_TRUE(test::WaitUntil([] { return AppQuitLocker::Count() == 0; }));
        return started;
    }

    test::ScopedLanguage japanese_;
    std::shared_ptr<ScriptedPrompter> prompter_ = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter prompterScope_{prompter_};
    std::vector<SaveAsDialog> asked_;
    QString answer_; // the file the save dialog chooses; empty: Cancel
    SaveAsDialog::ScopedRunner dialog_{[this](const SaveAsDialog& d) {
        asked_.push_back(d);
        return answer_.isEmpty() ? FolderItem() : FolderItem(answer_);
    }};
};

TEST_F(SavingTest, ATabFollowsItsFileRenamedOrMovedByThisProgramAndSavesItThere) {
    const VifRef vif = Viewer({"a.png", "sub/b.png", "c.png"});
    FolderItem renamed;
    ASSERT_EQ(FileAction::SetFileNameWithUI(FolderItem(dir.filePath("a.png")), "renamed.png", &renamed), 0);
    ASSERT_EQ(FolderItem(dir.filePath("sub")).MoveTo(FolderItem(dir.filePath("moved"))), 0);
    // Followed once a worker has seen each file at its new place.
    EXPECT_TRUE(test::WaitUntil([&] {
        return PathOf(Tab(vif, 0)) == dir.filePath("renamed.png") && PathOf(Tab(vif, 1)) == dir.filePath("moved/b.png");
    }));
    Settle();

    EXPECT_EQ(PathOf(Tab(vif, 0)), dir.filePath("renamed.png"));
    EXPECT_EQ(PathOf(Tab(vif, 1)), dir.filePath("moved/b.png")) << "moved with its folder";
    EXPECT_EQ(PathOf(Tab(vif, 2)), dir.filePath("c.png")) << "not moved";
    EXPECT_EQ(Window(vif)->MTab()->GetTabArr().at(0)->Title, "renamed.png") << "the tab shows the new name";

    for (int i : {0, 1}) {
        EXPECT_TRUE(Save(Tab(vif, i)));
        EXPECT_EQ(ColourIn(PathOf(Tab(vif, i))), QColor(Qt::green));
        EXPECT_FALSE(Tab(vif, i)->GetImg()->IsEditted());
    }
    EXPECT_TRUE(asked_.empty()) << "written where the file is, without a question";
    EXPECT_FALSE(QFile::exists(dir.filePath("a.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("sub/b.png")));
}

TEST_F(SavingTest, AFileGoneWhereThisProgramCannotFollowIsAskedAbout) {
    struct Case {
        const char* label;
        std::function<void(const QString& path)> remove;
    } cases[] = {
        {"moved to the trash",
         [](const QString& path) { EXPECT_EQ(FileAction::MoveFilesToTrash({FolderItem(path)}), 0); }},
        {"renamed by another program",
         [](const QString& path) { EXPECT_TRUE(QFile::rename(path, path + QStringLiteral(".elsewhere"))); }},
        {"its folder renamed by another program",
         [this](const QString&) { EXPECT_TRUE(QDir().rename(dir.filePath("in"), dir.filePath("out"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const VifRef vif = Viewer({"in/a.png", "b.png"});
        const PictureViewerStatusRef tab = Tab(vif, 0);
        const QString path = dir.filePath("in/a.png");
        c.remove(path);
        Settle();
        EXPECT_EQ(PathOf(tab), path) << "not followed";
        EXPECT_EQ(tab->GetDisplayName(), "a.png") << "the name it was last seen under";
        vif->Status()->StatusTable()->ChangeStack(0);
        vif->Redraw();
        EXPECT_EQ(Window(vif)->windowTitle(), MC::Kavio() + " a.png");

        // Cancel: nothing written, the edits kept.
        asked_.clear();
        answer_.clear();
        // Queued, or asked at once when the tab saw the file gone already:
        // either way Save asks where, and nothing is written.
        Save(tab);
        ASSERT_EQ(asked_.size(), 1u) << "Save asks where";
        EXPECT_EQ(asked_[0].SuggestedFileName, "a.png");
        // Asked without a look at the disk: the chooser shows the nearest
        // folder still there, found on its worker.
        EXPECT_EQ(asked_[0].InitialDirectory, FolderItem(dir.filePath("in"))) << "its folder as last seen";
        EXPECT_TRUE(tab->GetImg()->IsEditted());
        EXPECT_FALSE(QFile::exists(path));

        // A place chosen: written there, the tab's file from now on, saved.
        answer_ = dir.filePath("chosen.png");
        EXPECT_TRUE(Save(tab));
        EXPECT_EQ(ColourIn(answer_), QColor(Qt::green));
        EXPECT_EQ(PathOf(tab), answer_);
        EXPECT_FALSE(tab->GetImg()->IsEditted());
        EXPECT_TRUE(prompter_->Messages().empty());
        vif->Close(false);
        QFile::remove(answer_);
        QDir(dir.filePath("in")).removeRecursively();
        QDir(dir.filePath("out")).removeRecursively();
    }
    // The trashed file in the trash is left as it was.
    const QDir trashed(xdg.Data() + QStringLiteral("/Trash/files"));
    ASSERT_EQ(trashed.entryList(QDir::Files), QStringList{"a.png"});
    EXPECT_EQ(ColourIn(trashed.filePath("a.png")), QColor(Qt::red));
}

TEST_F(SavingTest, TheCloseQuestionOfAGoneFileNamesItsTabAndItsSaveAsksWhere) {
    const VifRef vif = Viewer({"a.png", "b.png"});
    const QString path = dir.filePath("a.png");
    ASSERT_TRUE(QFile::rename(path, dir.filePath("x.png")));
    answer_ = path;
    prompter_->AnswerMessage(MessageButton::Action); // the whole window
    prompter_->AnswerMessage(MessageButton::Action); // Save
    EXPECT_TRUE(vif->Close(true));
    ASSERT_EQ(prompter_->Messages().size(), 2u);
    EXPECT_EQ(prompter_->Messages()[1].message, "画像「a.png」は編集されています。変更を保存しますか？");
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(ColourIn(path), QColor(Qt::green)) << "written where the user said";
    EXPECT_EQ(ColourIn(dir.filePath("x.png")), QColor(Qt::red));
}

TEST_F(SavingTest, AfterSaveAsTheTabCountsAsSaved) {
    const VifRef vif = Viewer({"a.png", "b.png"});
    const PictureViewerStatusRef tab = Tab(vif, 0);
    answer_.clear();
    EXPECT_FALSE(PictureViewerMng::SavePictureAs(tab));
    EXPECT_TRUE(tab->GetImg()->IsEditted()) << "cancelled";

    answer_ = dir.filePath("copy.png");
    EXPECT_TRUE(PictureViewerMng::SavePictureAs(tab));
    EXPECT_EQ(ColourIn(answer_), QColor(Qt::green));
    EXPECT_EQ(PathOf(tab), answer_);
    EXPECT_FALSE(tab->GetImg()->IsEditted());
    prompter_->AnswerMessage(MessageButton::Action); // the whole window
    EXPECT_TRUE(vif->Close(true));
    EXPECT_EQ(prompter_->Messages().size(), 1u) << "no question about the saved tab";

    // An edit after it counts again.
    const VifRef again = Viewer({"c.png", "d.png"});
    const EditablePictureRef img = Tab(again, 0)->GetImg();
    answer_ = dir.filePath("c2.png");
    EXPECT_TRUE(PictureViewerMng::SavePictureAs(Tab(again, 0)));
    img->Stack(nullptr);
    img->ChangePicture(test::SolidPicture(40, 30, Qt::blue), nullptr);
    EXPECT_TRUE(img->IsEditted());
}

TEST_F(SavingTest, SaveWhileAnEditRunsSavesOnceItHasEnded) {
    const VifRef vif = Viewer({"a.png", "b.png"});
    const PictureViewerStatusRef tab = Tab(vif, 1); // the window's current tab
    const QString path = PathOf(tab);
    const EditablePictureRef img = tab->GetImg();
    const auto edit = std::make_shared<int>();
    ASSERT_TRUE(img->Lock(edit));
    img->Stack(edit);
    const std::optional<bool> ran =
        MenuWindow::For(Window(vif))->Handlers.Run(QStringLiteral("FileSaveSeve"), 0);
    ASSERT_TRUE(ran.has_value());
    EXPECT_GT(AppQuitLocker::Count(), 0) << "a quit waits for the save to come";
    QTest::qWait(100);
    EXPECT_EQ(ColourIn(path), QColor(Qt::red)) << "not written under a running edit";

    img->ChangePicture(test::SolidPicture(40, 30, Qt::blue), edit);
    img->UnLock(edit);
    ASSERT_TRUE(test::WaitUntil([] { return AppQuitLocker::Count() == 0; }));
    EXPECT_EQ(ColourIn(path), QColor(Qt::blue)) << "what the edit made is saved";
    EXPECT_FALSE(img->IsEditted());
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(prompter_->Messages().empty());
}

} // namespace
} // namespace kavio::viewer_test
