/*
 * Drives the rename sheet against real files in a temporary folder and checks the names left on
 * disk, the messages told and whether the sheet is still up. A test writes a file, opens the sheet
 * on it, types into its name field and calls the OK or Cancel action directly. Questions and
 * refusals go to a scripted prompter, which supplies the answers and keeps each request for
 * inspection. The tests read the disk straight after the OK action without waiting, so they rely
 * on the rename being finished when that call returns.
 */
#include "fileops/FNameEditor.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "fileops/WinFileNameEdit.h"
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"
#include "support/FileTreeSupport.h"
#include "support/MainThreadFsCalls.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <cstdio>
#include <sys/stat.h>

using namespace kavio;

namespace {

// Members are built in the order declared and destroyed in reverse: root needs the path of tmp,
// and scope needs the prompter it installs. The sheet is a child of window, so it is held through
// a QPointer, which turns null by itself when the sheet is deleted.
class FNameEditorTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one.
    static void SetUpTestSuite() { KavioFileView::RegisterFactory(); }
    void SetUp() override { window.resize(400, 300); }
    void TearDown() override {
        // A test may end with its sheet open, closed or already deleted; the QPointer is null in
        // the last case, so nothing is deleted twice.
        if (sheet) delete sheet.data();
        // One test takes write permission from the folder. Giving it back here covers a failed
        // ASSERT that left that test early, since entries can't be removed from a folder that
        // isn't writable.
        chmod(root.PathBytes().constData(), 0755);
        for (const FolderItem& child : root.Children()) test::RemoveTree(child.PathBytes());
    }

    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns an item.
    FolderItem Write(const QString& name, const QByteArray& bytes = "x") {
        const FolderItem item = root.Child(name);
        EXPECT_TRUE(test::WriteAll(item.NativePath(), bytes));
        return item;
    }
    // A small JPEG: its content is a JPEG whatever its name.
    FolderItem Jpeg(const QString& name) {
        const FolderItem item = root.Child(name);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The format is given explicitly; otherwise Qt would choose it from the file name's
        // suffix.
        EXPECT_TRUE(image.save(item.NativePath(), "JPEG"));
        return item;
    }
    // Gives null when the editor refuses the item. An earlier sheet is only forgotten here, not
    // closed, so tests close or delete it before they open another. An empty text leaves the
    // heading to the sheet.
    WinFileNameEdit* Open(const FolderItem& item, const QString& text = QString()) {
        sheet = FNameEditor::OpenEditor(&window, KavioFile::New(item), text);
        return sheet.data();
    }
    bool Exists(const QString& name) const { return root.Child(name).Exists(); }

    test::ScopedXdgHome xdg;
    QTemporaryDir tmp;
    FolderItem root{tmp.path()};
    QWidget window;
    QPointer<WinFileNameEdit> sheet;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
};

// Each refusal is silent: null window, null file, a file that has gone and a name starting with a
// dot all give no sheet and no message.
TEST_F(FNameEditorTest, RefusesNilMissingDotAndLockedItems) {
    const FolderItem photo = Write(QStringLiteral("photo.jpg"));
    EXPECT_EQ(FNameEditor::OpenEditor(nullptr, KavioFile::New(photo), QString()), nullptr);
    EXPECT_EQ(FNameEditor::OpenEditor(&window, nullptr, QString()), nullptr);

    // The file object is made while the file still exists and the file is deleted afterwards, so
    // the refusal has to come from the state of the disk at opening.
    const KavioFileRef gone = KavioFile::New(Write(QStringLiteral("gone.jpg")));
    ASSERT_EQ(root.Child(QStringLiteral("gone.jpg")).Delete(), 0);
    EXPECT_EQ(FNameEditor::OpenEditor(&window, gone, QString()), nullptr);

    EXPECT_EQ(Open(Write(QStringLiteral(".hidden"))), nullptr);

    EXPECT_TRUE(prompter->Messages().empty());

    // The same photo that was refused without a window now opens, which shows that the null
    // argument was the cause and not the item.
    EXPECT_NE(Open(photo), nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &window);
}

// Renaming needs the folder's permission, not the item's own: a file nobody
// may write (another user's, say) in the user's folder opens the sheet; a
// folder that refuses is told, naming the item and why.
TEST_F(FNameEditorTest, TheSheetOpensAsTheFolderAllowsAndSaysWhyNot) {
    const FolderItem photo = Write(QStringLiteral("photo.jpg"));
    chmod(photo.PathBytes().constData(), 0444);
    EXPECT_NE(Open(photo), nullptr);
    // Clears the QPointer as well, so the refused opening below starts with no sheet.
    delete sheet.data();

    chmod(root.PathBytes().constData(), 0555);
    EXPECT_EQ(Open(photo), nullptr);
    // Given back before the checks, so a failing ASSERT below doesn't leave the folder locked.
    chmod(root.PathBytes().constData(), 0755);
    const std::vector<MessageRequest> told = prompter->Messages();
    // Exactly one message: the opening that succeeded on the read-only file told nothing.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].message, MC::FillMsg(MC::Msg_Fail(), MC::Act_Rename()));
    EXPECT_EQ(told[0].explanation, MC::FillMsg(MC::Msg_LeftOutLine(), {MC::FillMsg(MC::QuotedName(), photo.DisplayName()),
                                                                        MC::Why_FolderLocked()}));
}

// A rename the system refuses when it is tried (a read-only disk, which the
// permissions do not show) is told, and the sheet closes: no other name
// would do.
TEST_F(FNameEditorTest, ARenameTheSystemRefusesIsToldAndTheSheetCloses) {
    test::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const FolderItem photo(disk.FilePath(QStringLiteral("photo.jpg")));
    ASSERT_TRUE(test::WriteAll(photo.NativePath()));
    ASSERT_NE(Open(photo), nullptr);
    // The order matters: the sheet must open while the disk is still writable, so that the refusal
    // comes from the rename itself and not from the check at opening.
    ASSERT_TRUE(disk.MakeReadOnly());
    // The extension stays jpg, so no question about it comes first and the refusal is the only
    // message.
    sheet->EFName()->setText(QStringLiteral("other.jpg"));
    sheet->PBOK_Action();
    EXPECT_TRUE(photo.Exists());
    const std::vector<MessageRequest> told = prompter->Messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].explanation, MC::FillMsg(MC::Msg_LeftOutLine(), {MC::FillMsg(MC::QuotedName(), photo.DisplayName()),
                                                                        MC::Why_ReadOnlyDisk()}));
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(FNameEditorTest, SheetShowsTheHeadingTheFullNameAndSelectsTheBody) {
    ASSERT_TRUE(Open(Write(QStringLiteral("archive.tar.gz"))));
    EXPECT_EQ(sheet->windowTitle(), MC::Name());
    EXPECT_EQ(sheet->STHead()->text(), MC::FillMsg(MC::NewNameOf(), QStringLiteral("archive.tar.gz")));
    EXPECT_EQ(sheet->EFName()->text(), QStringLiteral("archive.tar.gz"));
    // The body ends before the last dot, not the first: of archive.tar.gz the first 11 characters
    // are selected and .gz is left out.
    EXPECT_EQ(sheet->EFName()->selectedText(), QStringLiteral("archive.tar"));
    EXPECT_EQ(sheet->EFName()->selectionStart(), 0);
    // The cell picture of the sheet's own file object, drawn selected (on a
    // worker: it comes later).
    ASSERT_TRUE(test::WaitUntil([this] { return bool(sheet->PreviewImg()); }));
    EXPECT_GE(sheet->PreviewImg()->Width(), 92);
    EXPECT_TRUE(sheet->KF()->IsSelected());
    sheet->PushButton2_Action();

    // A text passed in becomes the heading as it stands, in place of the one built from the file's
    // name; the name field and its selection work as before.
    ASSERT_TRUE(Open(Write(QStringLiteral("photo.jpg")), MC::NewPickupName_c()));
    EXPECT_EQ(sheet->STHead()->text(), MC::NewPickupName_c());
    EXPECT_EQ(sheet->EFName()->text(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(sheet->EFName()->selectedText(), QStringLiteral("photo"));
    sheet->PushButton2_Action();

    // A name whose only "." is its first character is all body.
    auto* own = new WinFileNameEdit(&window);
    sheet = own;
    ASSERT_TRUE(own->SetFile(&window, KavioFile::New(Write(QStringLiteral(".bashrc"))), QString()));
    EXPECT_EQ(own->EFName()->selectedText(), QStringLiteral(".bashrc"));
}

TEST_F(FNameEditorTest, OkUnchangedClosesWithoutRenamingCancelToo) {
    ASSERT_TRUE(Open(Write(QStringLiteral("photo.jpg"))));
    QPointer<WinFileNameEdit> watch = sheet;
    sheet->PBOK_Action();
    // No event loop runs here, so a deletion put off with deleteLater would stay pending. Sending
    // those events by hand, for all receivers, lets the null pointer below prove that the closed
    // sheet is really gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(Exists(QStringLiteral("photo.jpg")));

    ASSERT_TRUE(Open(root.Child(QStringLiteral("photo.jpg"))));
    // A changed name is typed before Cancel, so an unwanted rename would show up as other.jpg.
    sheet->EFName()->setText(QStringLiteral("other.jpg"));
    watch = sheet;
    sheet->PushButton2_Action();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(Exists(QStringLiteral("photo.jpg")));
    EXPECT_FALSE(Exists(QStringLiteral("other.jpg")));
    EXPECT_TRUE(prompter->Messages().empty());
}

// Names that differ only in case count as changed, yet not as a taken name or a new extension. The
// last check on Photo.jpg needs a temporary folder on a case-sensitive file system; elsewhere the
// old spelling would still be found.
TEST_F(FNameEditorTest, ChangeOfLetterCaseRenames) {
    ASSERT_TRUE(Open(Write(QStringLiteral("Photo.jpg"))));
    sheet->EFName()->setText(QStringLiteral("photo.jpg"));
    sheet->PBOK_Action();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(Exists(QStringLiteral("photo.jpg")));
    EXPECT_FALSE(Exists(QStringLiteral("Photo.jpg")));
    EXPECT_TRUE(prompter->Messages().empty());
}

// A name that is not UTF-8 shows with replacement characters; OK with it
// unchanged must not rename the file to them.
TEST_F(FNameEditorTest, OkUnchangedKeepsANameThatIsNotUtf8) {
    // The byte e9 followed by a dot is not valid UTF-8. The file is created with fopen from raw
    // bytes, because a path that went through QString could not carry that byte unchanged.
    const QByteArray raw = root.PathBytes() + "/caf\xe9.jpg";
    FILE* f = fopen(raw.constData(), "w");
    ASSERT_TRUE(f);
    fclose(f);
    const FolderItem item = FolderItem::FromNativeBytes(raw);
    ASSERT_TRUE(item.Exists());
    const int before = int(root.Children().size());
    ASSERT_TRUE(Open(item));
    sheet->PBOK_Action();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(item.Exists());
    // The count catches a second file under the replacement name even if the original is still
    // there.
    EXPECT_EQ(int(root.Children().size()), before);
}

// One row: a file named from is created, as a JPEG or as plain text by jpegContent, and then to is
// typed as its new name.
struct ExtensionCase {
    const char* label;
    const char* from;
    bool jpegContent;
    const char* to;
    // Empty headline: no question.
    QString headline, explanation;
};

// Every row of the question: which headline and which explanation, or none.
TEST_F(FNameEditorTest, CheckExtensionAsksByOldAndNewType) {
    // The headline follows the two extensions: both present and different is a change, only the
    // old one a removal, only the new one an addition. The explanation follows the content and the
    // new extension: a JPEG renamed to d.png names both types, to e.xyz only its own, while text
    // renamed to notes.txt has no type to name. The rows use different file names because the
    // files stay in the folder through the whole loop.
    const std::vector<ExtensionCase> cases = {
        {"same extension, other case", "a.JPG", true, "a.jpg", {}, {}},
        {"same picture type", "b.jpg", true, "b.jpeg", {}, {}},
        {"body only", "c.jpg", true, "cc.jpg", {}, {}},
        {"picture to another picture type", "d.jpg", true, "d.png",
         MC::FillMsg(MC::Msg_FileName_ChangeExtension(), "jpg", "png"),
         MC::FillMsg(MC::Msg_FileName_TypeMissMatchImg(), "JPEG", "PNG")},
        {"picture to a type whose code has a blank", "d2.jpg", true, "d2.bmp",
         MC::FillMsg(MC::Msg_FileName_ChangeExtension(), "jpg", "bmp"),
         MC::FillMsg(MC::Msg_FileName_TypeMissMatchImg(), "JPEG", "BMP")},
        {"picture named as a GIF", "d3.jpg", true, "d3.gif",
         MC::FillMsg(MC::Msg_FileName_ChangeExtension(), "jpg", "gif"),
         MC::FillMsg(MC::Msg_FileName_TypeMissMatchImg(), "JPEG", "GIF")},
        {"picture to an unknown extension", "e.jpg", true, "e.xyz",
         MC::FillMsg(MC::Msg_FileName_ChangeExtension(), "jpg", "xyz"),
         MC::FillMsg(MC::Msg_FileName_ExtensionMissMatch(), "JPEG")},
        {"picture loses its extension", "f.jpg", true, "f", MC::FillMsg(MC::Msg_FileName_DelExtension(), "jpg"),
         MC::Msg_FileName_NoExtensionImg()},
        {"text gets an extension", "notes", false, "notes.txt",
         MC::FillMsg(MC::Msg_FileName_AddExtension(), "txt"), MC::Msg_FileName_NoTypeInfo()},
        {"text gets a picture extension", "memo", false, "memo.png",
         MC::FillMsg(MC::Msg_FileName_AddExtension(), "png"),
         MC::FillMsg(MC::Msg_FileName_TypeMissMatchUnknownImg(), "PNG", "")},
        {"text loses its extension", "data.txt", false, "data", MC::FillMsg(MC::Msg_FileName_DelExtension(), "txt"),
         MC::Msg_FileName_NoTypeInfo()},
        {"text to another extension", "data2.txt", false, "data2.csv",
         MC::FillMsg(MC::Msg_FileName_ChangeExtension(), "txt", "csv"), MC::Msg_FileName_NoTypeInfo()},
    };
    for (const ExtensionCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QString from = QString::fromUtf8(c.from);
        const FolderItem item = c.jpegContent ? Jpeg(from) : Write(from);
        ASSERT_TRUE(Open(item));
        sheet->EFName()->setText(QString::fromUtf8(c.to));
        // With false the call only reports whether a question is due; no answer has been prepared
        // for it.
        EXPECT_EQ(sheet->CheckExtension(false), !c.headline.isEmpty());
        // Counted between the two calls, so the one extra message below must come from the call
        // with true.
        const size_t before = prompter->Messages().size();
        if (!c.headline.isEmpty()) prompter->AnswerMessage(MessageButton::Action); // MC.Cancel
        // True here means that the user backed out, since the prepared answer is the button
        // labelled Cancel; rows without a question give false.
        EXPECT_EQ(sheet->CheckExtension(true), !c.headline.isEmpty());
        if (c.headline.isEmpty()) {
            EXPECT_EQ(prompter->Messages().size(), before);
        } else {
            ASSERT_EQ(prompter->Messages().size(), before + 1);
            const MessageRequest q = prompter->Messages().back();
            EXPECT_EQ(q.message, c.headline);
            EXPECT_EQ(q.explanation, c.explanation);
            // The labels are swapped against the roles: the default action button says Cancel and
            // the cancel button says Change. That is why MessageButton::Action keeps the old name
            // in these tests and MessageButton::Cancel goes on with the rename.
            EXPECT_EQ(q.action, MC::Cancel());
            EXPECT_EQ(q.cancel, MC::Change());
            EXPECT_EQ(q.kind, 2);
        }
        // Closes the sheet without renaming, so the next row opens a fresh one.
        sheet->PushButton2_Action();
    }
}

TEST_F(FNameEditorTest, CancelInTheQuestionKeepsTheSheetChangeRenames) {
    ASSERT_TRUE(Open(Jpeg(QStringLiteral("photo.jpg"))));
    sheet->EFName()->setText(QStringLiteral("photo.png"));
    prompter->AnswerMessage(MessageButton::Action); // MC.Cancel
    sheet->PBOK_Action();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->EFName()->text(), QStringLiteral("photo.png"));
    EXPECT_TRUE(Exists(QStringLiteral("photo.jpg")));

    // The same sheet with the same typed name is tried again, so backing out must leave it fully
    // usable.
    prompter->AnswerMessage(MessageButton::Cancel); // MC.Change
    sheet->PBOK_Action();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(Exists(QStringLiteral("photo.png")));
    EXPECT_FALSE(Exists(QStringLiteral("photo.jpg")));
    // One question for each press of OK and nothing else told.
    EXPECT_EQ(prompter->Messages().size(), 2u);
}

// The sheet opens with the name as last seen and its picture drawn on a
// worker; OK's looks (the extension's question, a taken name) and the rename
// run on a worker while the sheet waits: the main thread asks the item's
// disk nothing, and the taken name is still never replaced.
TEST_F(FNameEditorTest, OpeningAndRenamingAskTheItemsDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    // The files are made before the watched part, because the fixture's own writing happens on the
    // main thread and would be counted.
    Write(QStringLiteral("taken.png"), "keep me");
    const KavioFileRef file = KavioFile::New(Jpeg(QStringLiteral("photo.jpg")));
    bool waited = false;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        sheet = FNameEditor::OpenEditor(&window, file, QString());
        // A failing ASSERT leaves only this lambda; the checks after it still run.
        ASSERT_TRUE(sheet);
        // Waiting inside the watched part makes sure that file access for drawing the picture is
        // counted too.
        ASSERT_TRUE(test::WaitUntil([this] { return bool(sheet->PreviewImg()); }));
        sheet->EFName()->setText(QStringLiteral("taken.png"));
        // The answer is a function so that it can look at the sheet at the moment the question is
        // up; a disabled OK button shows that the sheet is waiting.
        prompter->AnswerMessage([&](const MessageRequest&) {
            // The question comes while the sheet waits for its looks.
            waited = sheet && !sheet->PBOK()->isEnabled();
            return MessageButton::Cancel; // MC.Change
        });
        sheet->PBOK_Action();
    });
    // Only calls on paths under the test's folder count; the main thread may touch other files
    // meanwhile.
    std::vector<test::FsCall> mine;
    for (const test::FsCall& call : calls)
        if (QString::fromStdString(call.path).startsWith(root.NativePath())) mine.push_back(call);
    EXPECT_TRUE(mine.empty()) << test::Describe(mine);
    EXPECT_TRUE(waited);
    // The sheet may be hidden or already deleted by now; both count as closed.
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(test::ReadAll(root.Child(QStringLiteral("taken.png")).NativePath()), QByteArray("keep me"));
    EXPECT_FALSE(Exists(QStringLiteral("photo.jpg")));
    // Still two items with photo.jpg gone and taken.png unchanged: the photo landed under a third
    // name, which the test leaves open.
    EXPECT_EQ(int(root.Children().size()), 2);
}

// Two steps in order: an empty name has lost its jpg extension, so that question comes first;
// after the answer Change the empty name itself is refused. The single message shows that this
// refusal tells nothing more.
TEST_F(FNameEditorTest, EmptiedNameIsAskedAboutThenRefusedAndTheSheetStays) {
    ASSERT_TRUE(Open(Jpeg(QStringLiteral("photo.jpg"))));
    sheet->EFName()->clear();
    prompter->AnswerMessage(MessageButton::Cancel); // MC.Change
    sheet->PBOK_Action();
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message, MC::FillMsg(MC::Msg_FileName_DelExtension(), "jpg"));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(Exists(QStringLiteral("photo.jpg")));
    EXPECT_EQ(int(root.Children().size()), 1);
}

TEST_F(FNameEditorTest, ATakenNameIsNeverReplaced) {
    // The two files differ in content, so reading b.txt afterwards shows which one holds the name.
    // Both end in .txt, so no question about the extension gets in the way.
    Write(QStringLiteral("b.txt"), "keep me");
    ASSERT_TRUE(Open(Write(QStringLiteral("a.txt"), "moved")));
    sheet->EFName()->setText(QStringLiteral("b.txt"));
    sheet->PBOK_Action();
    EXPECT_EQ(test::ReadAll(root.Child(QStringLiteral("b.txt")).NativePath()), QByteArray("keep me"));
    EXPECT_FALSE(Exists(QStringLiteral("a.txt")));
    // Nothing was lost: a.txt is gone and b.txt is untouched, so the second item is the moved file
    // under another free name.
    EXPECT_EQ(int(root.Children().size()), 2);
}

TEST_F(FNameEditorTest, AVanishedItemIsNotRenamedAndTheSheetCloses) {
    ASSERT_TRUE(Open(Write(QStringLiteral("a.txt"))));
    // Deleted only after the sheet is up, so the loss is met when OK is pressed and not at
    // opening.
    ASSERT_EQ(root.Child(QStringLiteral("a.txt")).Delete(), 0);
    sheet->EFName()->setText(QStringLiteral("b.txt"));
    sheet->PBOK_Action();
    EXPECT_FALSE(sheet->isVisible());
    // An empty folder shows that b.txt was not created in place of the lost file.
    EXPECT_TRUE(root.Children().empty());
}

} // namespace
