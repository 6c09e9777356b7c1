// Plug-in authoring offscreen in a private library: the template a new
// plug-in gets, replacing only plug-ins (to the trash), the element editor
// (loading, saving, renumbering, cell edits, Cancel), Add with the type
// selector and its refusals, and the settings dialog on the sample picture.
#include "../ScriptingFixture.h"

#include "core/prefs/PlanePrefs.h"
#include "core/prefs/SpFolders.h"
#include "runtime/OpenDialog.h"
#include "runtime/SaveAsDialog.h"
#include "scripting/plugins/KSGraphicsPluginMng.h"
#include "scripting/plugins/KSGraphicsPluginSettingEditor.h"
#include "scripting/plugins/KSGraphicsPluginTypeSelector.h"
#include "scripting/plugins/KSGraphicsPluginWindow.h"
#include "scripting/plugins/KSGraphicsPluginCodeEditor.h"
#include "support/MainThreadFsCalls.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>
#include <optional>

namespace kavio::test {
namespace {

using EditorBody = std::function<void(KSGraphicsPluginSettingEditor&)>;
using SelectorBody = std::function<void(KSGraphicsPluginTypeSelector&)>;

// Fixture with a plug-in library inside a private home, so documents, new plug-ins and trashed
// folders stay within the test. Its helpers write documents, read them back in a comparable form
// and drive the element editor without a user.
class PluginAuthoring : public ScriptingTest {
protected:
    // The private home has to exist before AppDataFolder is asked, because the library's path is
    // meant to lie inside it.
    void SetUp() override {
        ScriptingTest::SetUp();
        home = std::make_unique<ScopedXdgHome>();
        library = QDir(SpFolders::AppDataFolder()).filePath(QStringLiteral("GraphicsPlugin"));
        ASSERT_TRUE(QDir().mkpath(library));
    }
    // The base fixture is torn down while the private home is still there; the home goes last.
    void TearDown() override {
        ScriptingTest::TearDown();
        home.reset();
    }

    // The caller supplies the whole document, header included. Lines are joined with line feeds
    // and the last one gets its own, so no entry is left unterminated.
    QString WriteDocument(const QString& folder, const QStringList& lines) {
        const QString path = QDir(library).filePath(folder + QStringLiteral("/pluginsetting.ppref"));
        WriteAll(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return path;
    }
    // The empty last string becomes the blank line between header and entries. A compVersion of
    // "101" makes a document that the editor refuses.
    static QStringList Header(const char* compVersion = "100") {
        return {"!Format=[PlanePrefs]", "!DocumentName=[Class:GraphicsPlugin]", "!DocumentVersion=[100]",
                QStringLiteral("!CompVersion=[%1]").arg(QLatin1String(compVersion)), ""};
    }
    // Every key of the document as "key=value", sorted.
    static QStringList Keys(const QString& path) {
        // The document is read anew from the file, so the result shows what was really saved and
        // not what an editor holds. The braces are needed: with round brackets the line would
        // declare a function. Sorting frees the expectations from the order of entries in the
        // file.
        PlanePrefs doc{FolderItem(path)};
        QStringList out;
        for (int64_t i = 0; i < doc.Count(); ++i)
            out << doc.GetKeyAtIndex(i) + QLatin1Char('=') + doc.GetPrefForKey(doc.GetKeyAtIndex(i));
        out.sort();
        return out;
    }
    // Gives each row as "first|second". Both cells must hold an item, since text() is called on
    // them without a null check.
    static QStringList Rows(const QTableWidget* list) {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out << list->item(r, 0)->text() + QLatin1Char('|') + list->item(r, 1)->text();
        return out;
    }
    // Runs the element editor on the document with the body driving it.
    bool Edit(const QString& path, const EditorBody& body) {
        // The runner must be in place before the call, because the editor waits modally inside it.
        // The result is true after a successful save and false after Cancel or a refused document.
        const KSGraphicsPluginSettingEditor::ScopedModalRunner runner(body);
        return KSGraphicsPluginMng::EditPluginSetting(FolderItem(path));
    }

    // How many files of that name the trash holds.
    int TrashedFiles(const QString& name) const {
        // A replaced plug-in is trashed as a whole folder, so its files lie one level down and the
        // search has to enter subfolders. If there is no trash folder yet, the iterator finds
        // nothing and the count is 0.
        int count = 0;
        QDirIterator it(home->Data() + QStringLiteral("/Trash/files"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (QFileInfo(it.next()).fileName() == name) ++count;
        return count;
    }

    std::unique_ptr<ScopedXdgHome> home;
    QString library;
};

// What the selector answers, pressed as given.
SelectorBody Choose(const QString& type, const QString& name, bool create = true) {
    // The values are captured by copy, so the body can be kept in a table and run later. An empty
    // type leaves the selector's own preset in place, which is how the "untouched type" row tests
    // the default.
    return [=](KSGraphicsPluginTypeSelector& s) {
        if (!type.isEmpty()) s.PopupMenu1()->setCurrentText(type);
        s.EditField1()->setText(name);
        (create ? s.PushButton1() : s.PushButton2())->click();
    };
}

TEST_F(PluginAuthoring, TheTypeSelectorAnswers) {
    struct Case {
        const char* what;
        SelectorBody body;
        const char* type;
        const char* name;
    };
    // The selector hands a name back exactly as typed, even " 1 x ü" or an empty one; judging
    // names is left to the element editor. Cancel and Escape both leave type and name empty,
    // although a name had been entered.
    const Case cases[] = {
        {"untouched type", Choose(QString(), QStringLiteral("Level")), "Slider", "Level"},
        {"a type and an odd name", Choose(QStringLiteral("ColorWell"), QStringLiteral(" 1 x ü")), "ColorWell", " 1 x ü"},
        {"empty name", Choose(QStringLiteral("PopupMenu"), QString()), "PopupMenu", ""},
        {"cancel", Choose(QStringLiteral("FileSelector"), QStringLiteral("Path"), false), "", ""},
        {"escape", [](KSGraphicsPluginTypeSelector& s) {
             s.EditField1()->setText(QStringLiteral("Path"));
             QTest::keyClick(&s, Qt::Key_Escape);
         }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set up ahead of ShowModalWithin, which would otherwise wait for a user.
        const KSGraphicsPluginTypeSelector::ScopedModalRunner runner(c.body);
        KSGraphicsPluginTypeSelector selector(nullptr);
        EXPECT_EQ(selector.PopupMenu1()->count(), 5);
        selector.ShowModalWithin();
        EXPECT_FALSE(selector.isVisible());
        EXPECT_EQ(selector.AnsType(), QString::fromUtf8(c.type));
        EXPECT_EQ(selector.AnsName(), QString::fromUtf8(c.name));
    }
}

TEST_F(PluginAuthoring, TheEditorLoadsAndSavesTheDocument) {
    // The document mixes what is kept with what is dropped. Other is no key the editor knows, Odd
    // has an unknown type, and Late stands behind the gap at Item(2), so the list ends after two
    // elements.
    const QString path = WriteDocument(QStringLiteral("P"), Header() + QStringList{
        "ScriptFile=[script.zbs]", "HasSetting=[True]", "PluginInfo=[Info]", "Other=[x]",
        "Item(0)=[Radius]", "Radius.Type=[Slider]", "Radius.Caption=[R]", "Radius.Value=[5]", "Radius.Maximum=[50]",
        "Radius.Minimum=[1]",
        "Item(1)=[Odd]", "Odd.Type=[Knob]", "Odd.Caption=[never read]",
        "Item(3)=[Late]", "Late.Type=[EditField]", "Late.Value=[v]"});
    WriteAll(QDir(library).filePath(QStringLiteral("P/script.zbs")), "Print 1");
    const bool ok = Edit(path, [](KSGraphicsPluginSettingEditor& e) {
        EXPECT_EQ(Rows(e.LBElem()), QStringList({"Radius|Slider", "Odd|Knob"}));
        EXPECT_EQ(e.EFInfo()->text(), QStringLiteral("Info"));
        // Selecting a row fills the property table. Its order is fixed by the editor and not by
        // the document, where Maximum stands before Minimum only by chance.
        e.LBElem()->selectRow(0);
        EXPECT_EQ(Rows(e.LBProp()), QStringList({"Caption|R", "Value|5", "Maximum|50", "Minimum|1"}));
        EXPECT_EQ(e.STElemName()->text(), QStringLiteral("Radiusのプロパティ"));
        // Row 1 is Value. The selection moves on before saving, so the 7 must already have reached
        // the element when the table is filled for Odd.
        e.LBProp()->item(1, 1)->setText(QStringLiteral("7"));
        e.LBElem()->selectRow(1);
        EXPECT_EQ(Rows(e.LBProp()), QStringList()) << "an unknown type has Name and Type only";
        e.PushButton3()->click();
    });
    EXPECT_TRUE(ok);
    // Saving writes only what the editor loaded, plus its fixed keys. Script appears empty
    // although the document had none, while Other, Late, Item(3) and Odd.Caption are gone.
    EXPECT_EQ(Keys(path), QStringList({"HasSetting=True", "Item(0)=Radius", "Item(1)=Odd", "Odd.Type=Knob",
                                       "PluginInfo=Info", "Radius.Caption=R", "Radius.Maximum=50",
                                       "Radius.Minimum=1", "Radius.Type=Slider", "Radius.Value=7", "Script=",
                                       "ScriptFile=script.zbs"}));
}

// Covers three documents: one with too high a CompVersion, one of another class, and a proper one
// that is edited and then cancelled.
TEST_F(PluginAuthoring, RefusedDocumentsAndCancelChangeNothing) {
    const QString newer = WriteDocument(QStringLiteral("N"), Header("101") + QStringList{"Script=[Print 1]"});
    const QString other = WriteDocument(QStringLiteral("O"), QStringList{"!Format=[PlanePrefs]",
        "!DocumentName=[Class:Theme]", "!DocumentVersion=[100]", "", "Script=[Print 1]"});
    const QString fine = WriteDocument(QStringLiteral("F"), Header() + QStringList{"Script=[Print 1]",
        "Item(0)=[A]", "A.Type=[EditField]", "A.Caption=[a]", "A.Value=[x]"});
    int shown = 0;
    for (const QString& path : {newer, other}) {
        SCOPED_TRACE(path.toStdString());
        // The body only counts, so shown stays 0 if the editor is refused before it opens.
        EXPECT_FALSE(Edit(path, [&](KSGraphicsPluginSettingEditor&) { ++shown; }));
        KSGraphicsPluginSettingEditor editor;
        // The same refusal is tried directly on the editor. If it were not refused, this call
        // would open the window and wait.
        editor.InitWithPPref(std::make_shared<PlanePrefs>(FolderItem(path))); // no runner: refused before any wait
        EXPECT_FALSE(editor.UserSelectOk);
    }
    EXPECT_EQ(shown, 0);
    // The bytes are compared, not the keys, so even a rewrite with the same content would be
    // noticed.
    const QByteArray before = ReadAll(fine);
    EXPECT_FALSE(Edit(fine, [](KSGraphicsPluginSettingEditor& e) {
        e.LBElem()->selectRow(0);
        e.LBProp()->item(0, 1)->setText(QStringLiteral("changed"));
        e.EFInfo()->setText(QStringLiteral("changed"));
        // PushButton2 deletes the selected element and PushButton4 cancels. The changed caption,
        // the new info text and the deletion live in the editor alone until it saves.
        e.PushButton2()->click();
        e.PushButton4()->click();
    }));
    EXPECT_EQ(ReadAll(fine), before);
    // Neither the refusals nor Cancel show a message.
    EXPECT_TRUE(prompter->Messages().empty());
}

TEST_F(PluginAuthoring, AddMoveAndDeleteRenumberTheElements) {
    const QString path = WriteDocument(QStringLiteral("P"), Header() + QStringList{"Script=[Print 1]"});
    const bool ok = Edit(path, [&](KSGraphicsPluginSettingEditor& e) {
        // The selector opens modally within the click, so its runner has to exist beforehand. It
        // ends with each call, which lets the next one bring its own answer.
        const auto add = [&](const QString& type, const QString& name, bool create = true) {
            const KSGraphicsPluginTypeSelector::ScopedModalRunner runner(Choose(type, name, create));
            e.PushButton1()->click();
        };
        add(QStringLiteral("Slider"), QStringLiteral("A"));
        add(QStringLiteral("PopupMenu"), QStringLiteral("B"));
        add(QStringLiteral("ColorWell"), QStringLiteral("C"));
        add(QStringLiteral("EditField"), QStringLiteral("D"), false); // cancelled
        add(QStringLiteral("EditField"), QString());                   // no name
        EXPECT_TRUE(prompter->Messages().empty());
        // Refused names, each with its message.
        for (const char* name : {"a", "1x", "x y", "Dim", "isPreviewRun", "ü"}) {
            // The answer is queued before the click, because the message comes up while the click
            // is still being handled.
            prompter->AnswerMessage(MessageButton::Action);
            // "a" clashes with A regardless of case, "1x" starts with a digit, "x y" holds a
            // space, and "Dim" is a word of the script language. "isPreviewRun" matches, but for
            // its case, the variable declared ahead of each script. "ü" lies outside the plain
            // letters.
            add(QStringLiteral("EditField"), QString::fromUtf8(name));
        }
        // Six refused names give six messages; the cancelled and the nameless additions before
        // them gave none.
        EXPECT_EQ(prompter->Messages().size(), 6u);
        EXPECT_EQ(Rows(e.LBElem()), QStringList({"A|Slider", "B|PopupMenu", "C|ColorWell"}));
        EXPECT_TRUE(e.LBElem()->selectedItems().isEmpty()) << "the new element is not selected";

        e.LBElem()->selectRow(2);
        // The selection moves along with the element, from row 2 to row 1, and the property table
        // shows C with the values a new ColorWell starts with.
        e.PushButton5()->click(); // C up
        EXPECT_EQ(Rows(e.LBElem()), QStringList({"A|Slider", "C|ColorWell", "B|PopupMenu"}));
        EXPECT_EQ(e.LBElem()->selectedItems().first()->row(), 1);
        EXPECT_EQ(Rows(e.LBProp()), QStringList({"Caption|キャプション", "Value|RGB(0,0,0)"}));
        e.LBElem()->selectRow(0);
        // Moving the first element up or the last one down leaves the order alone instead of
        // wrapping round.
        e.PushButton5()->click(); // the first: nothing
        e.LBElem()->selectRow(2);
        e.PushButton6()->click(); // the last: nothing
        EXPECT_EQ(Rows(e.LBElem()), QStringList({"A|Slider", "C|ColorWell", "B|PopupMenu"}));
        e.LBElem()->selectRow(0);
        e.PushButton6()->click(); // A down
        EXPECT_EQ(Rows(e.LBElem()), QStringList({"C|ColorWell", "A|Slider", "B|PopupMenu"}));
        e.LBElem()->clearSelection();
        // With the selection cleared, Delete has no target and must not fall back on the first or
        // last element. The row count after the next deletion shows that only C went.
        e.PushButton2()->click(); // nothing selected: nothing deleted
        e.LBElem()->selectRow(0);
        e.PushButton2()->click(); // C goes
        EXPECT_EQ(Rows(e.LBElem()), QStringList({"A|Slider", "B|PopupMenu"}));
        // A cell edit reaches the selected element only; a line break is refused.
        e.LBElem()->selectRow(1);
        // For a PopupMenu the rows are Caption, Value and List, so row 2 is the list and row 1 the
        // value.
        e.LBProp()->item(2, 1)->setText(QStringLiteral("x,y"));
        prompter->AnswerMessage(MessageButton::Action);
        e.LBProp()->item(1, 1)->setText(QStringLiteral("one\ntwo"));
        // The refused text is taken back, and the cell shows its former value again.
        EXPECT_EQ(e.LBProp()->item(1, 1)->text(), QStringLiteral("Row1"));
        e.PushButton3()->click();
    });
    EXPECT_TRUE(ok);
    // The numbers are given afresh on saving: A and B become Item(0) and Item(1), and nothing of C
    // remains. A carries the starting values of a Slider, and HasSetting is written as True
    // although the document had no such key.
    EXPECT_EQ(Keys(path), QStringList({"A.Caption=キャプション", "A.Maximum=100", "A.Minimum=0", "A.Type=Slider",
                                       "A.Value=0", "B.Caption=キャプション", "B.List=x,y", "B.Type=PopupMenu",
                                       "B.Value=Row1", "HasSetting=True", "Item(0)=A", "Item(1)=B", "PluginInfo=",
                                       "Script=Print 1", "ScriptFile="}));
}

TEST_F(PluginAuthoring, AFailedSaveKeepsTheEditorOpen) {
    const QString path = WriteDocument(QStringLiteral("P"), Header() + QStringList{"Script=[Print 1]"});
    const QByteArray before = ReadAll(path);
    bool stayed = false;
    const bool ok = Edit(path, [&](KSGraphicsPluginSettingEditor& e) {
        e.EFInfo()->setText(QStringLiteral("new"));
        // The folder "gone" does not exist, so the save that follows has nowhere to write and
        // fails.
        e.PPref->SetPrefFile(FolderItem(QDir(library).filePath(QStringLiteral("gone/pluginsetting.ppref"))));
        prompter->AnswerMessage(MessageButton::Action);
        e.PushButton3()->click();
        // Noted before Cancel, since the window is closed afterwards and could no longer show that
        // the failed save had left it open.
        stayed = e.isVisible() && !e.UserSelectOk;
        // Cancel is still needed to end the modal wait, and it makes EditPluginSetting answer
        // false.
        e.PushButton4()->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].kind, 3);
    EXPECT_EQ(ReadAll(path), before);
}

// Runs the whole creation for each kind of target. The save dialog names the folder, the template
// is written, the element editor opens, and only if that is confirmed does the settings dialog
// follow.
TEST_F(PluginAuthoring, CreatingWritesTheTemplateAndOnlyReplacesPlugins) {
    struct Case {
        const char* what;
        std::function<void(const QString& target)> before; // what is there already
        bool confirm;                                       // the element editor's answer
        bool made;                                          // a new plug-in is there afterwards
        bool oldInTrash;
    };
    const Case cases[] = {
        {"a new name, confirmed", [](const QString&) {}, true, true, false},
        {"a new name, cancelled", [](const QString&) {}, false, false, false},
        {"an existing plug-in", [](const QString& t) { WriteAll(t + "/pluginsetting.ppref", "old"); WriteAll(t + "/mine.txt"); },
         true, true, true},
        {"a plain folder", [](const QString& t) { WriteAll(t + "/mine.txt"); }, true, false, false},
        {"a file", [](const QString& t) { WriteAll(t, "mine"); }, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row's position serves as the folder's number, giving "Neu 0", "Neu 1" and so on.
        // This works only because the loop takes each row by reference; a copy's address would not
        // lie in the array.
        const QString target = QDir(library).filePath(QStringLiteral("Neu %1").arg(&c - cases));
        c.before(target);
        // Recorded after the row's preparation and before creation, so "left untouched" can be
        // checked against it. Where the target is a file the list is empty, and its bytes are kept
        // instead.
        const QStringList oldEntries = QDir(target).entryList(QDir::Files);
        const QByteArray oldFile = QFileInfo(target).isFile() ? ReadAll(target) : QByteArray();
        // Stays empty unless the save dialog was really asked, which the assertion after creation
        // checks before its fields are read.
        std::optional<SaveAsDialog> asked;
        const SaveAsDialog::ScopedRunner save([&](const SaveAsDialog& d) {
            asked = d;
            return FolderItem(target);
        });
        int editors = 0;
        const KSGraphicsPluginSettingEditor::ScopedModalRunner editor([&](KSGraphicsPluginSettingEditor& e) {
            ++editors;
            EXPECT_EQ(e.LBElem()->rowCount(), 0);
            (c.confirm ? e.PushButton3() : e.PushButton4())->click();
        });
        int dialogs = 0;
        const KSGraphicsPluginWindow::ScopedModalRunner dialog([&](KSGraphicsPluginWindow& w) {
            ++dialogs;
            // Asks whether the button is shown within its dialog, so the answer does not depend on
            // the dialog's own visibility.
            EXPECT_TRUE(w.PBEdit()->isVisibleTo(&w));
            EXPECT_GT(w.PreviewRuns(), 0);
            // Cancelling here does not undo the creation: the new plug-in is still expected in
            // place below.
            w.PushButton2()->click();
        });
        // All rows share one home, so a file trashed in an earlier row is still counted. Only the
        // difference tells what this row did.
        const int trashedBefore = TrashedFiles(QStringLiteral("mine.txt"));
        KSGraphicsPluginMng::CreateNewPlugin();
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->SuggestedFileName, QStringLiteral("新規プラグイン"));
        EXPECT_EQ(asked->InitialDirectory.NativePath(), library);
        const QString settings = target + QStringLiteral("/pluginsetting.ppref");
        if (c.made) {
            EXPECT_EQ(editors, 1);
            EXPECT_EQ(dialogs, 1);
            // For the existing plug-in this also shows that its mine.txt is no longer in the
            // folder: the new plug-in replaces the old one and is not merged into it.
            EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList({"pluginsetting.ppref", "script.zbs"}));
            EXPECT_EQ(ReadAll(target + QStringLiteral("/script.zbs")),
                      KSGraphicsPluginMng::TemplateScriptLine().toUtf8() + "\n");
            EXPECT_EQ(Keys(settings), QStringList({"HasSetting=True", "PluginInfo=", "Script=",
                                                   "ScriptFile=script.zbs"}));
        } else if (QString(c.what).contains(QStringLiteral("cancelled"))) {
            // The editor had opened, so the template was already on disk; Cancel has to remove the
            // folder again.
            EXPECT_EQ(editors, 1);
            EXPECT_FALSE(QFileInfo::exists(target)) << "nothing left behind";
        } else {
            // A plain folder and a file are turned down before the element editor opens.
            EXPECT_EQ(editors, 0);
            EXPECT_EQ(QDir(target).entryList(QDir::Files), oldEntries) << "left untouched";
            if (!oldFile.isEmpty()) {
                EXPECT_EQ(ReadAll(target), oldFile);
            }
        }
        // The old plug-in is in the trash, whole.
        EXPECT_EQ(TrashedFiles(QStringLiteral("mine.txt")), trashedBefore + (c.oldInTrash ? 1 : 0));
    }
}

TEST_F(PluginAuthoring, TheTemplateWrittenByteForByte) {
    const QString target = QDir(library).filePath(QStringLiteral("T"));
    const SaveAsDialog::ScopedRunner save([&](const SaveAsDialog&) { return FolderItem(target); });
    // The files are read from within the editor's runner, the only moment when the bare template
    // exists: saving would rewrite the document, and Cancel removes the folder.
    const KSGraphicsPluginSettingEditor::ScopedModalRunner editor([&](KSGraphicsPluginSettingEditor& e) {
        // What the template holds, before the editor writes.
        EXPECT_EQ(ReadAll(target + QStringLiteral("/pluginsetting.ppref")),
                  QByteArray("!Format=[PlanePrefs]\n!DocumentName=[Class:GraphicsPlugin]\n!DocumentVersion=[100]\n"
                             "!CompVersion=[100]\n\nHasSetting=[True]\nScriptFile=[script.zbs]\n"));
        EXPECT_EQ(ReadAll(target + QStringLiteral("/script.zbs")),
                  QStringLiteral("DrawString \"新規プラグインを作成しました。スクリプトを編集ボタンを押して"
                                 "プラグインの処理を実装してください\",10,30,180\n").toUtf8());
        e.PushButton4()->click();
    });
    KSGraphicsPluginMng::CreateNewPlugin();
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A plug-in made on a disk of the user's choice and edited there: the new
// folder and its template, the element editor's load and save, the dialog's
// reading of the script, the script editor's Save and Revert: every call on
// those files is a worker's, none the main thread's.
TEST_F(PluginAuthoring, MakingAndEditingAPluginAsksItsDiskNothingOnTheMainThread) {
    // Without the guard no calls are recorded, and the empty list would pass while proving
    // nothing.
    if (!FsGuardWatching()) GTEST_SKIP() << "the program runs without the main thread's file-system guard";
    // A folder of its own outside the library, so its path alone picks out the calls that concern
    // the plug-in.
    const QTemporaryDir users;
    const QString target = QDir(users.path()).filePath(QStringLiteral("Mine"));
    const SaveAsDialog::ScopedRunner save([&](const SaveAsDialog&) { return FolderItem(target); });
    const KSGraphicsPluginSettingEditor::ScopedModalRunner editor([&](KSGraphicsPluginSettingEditor& e) {
        e.EFInfo()->setText(QStringLiteral("Mine"));
        e.PushButton3()->click();
    });
    QString typed, reverted;
    const KSGraphicsPluginWindow::ScopedModalRunner dialog([&](KSGraphicsPluginWindow& w) {
        // Code editors already under the dialog are noted first, so that the one opened by the
        // click can be told apart from them.
        const QList<KSGraphicsPluginCodeEditor*> before = w.findChildren<KSGraphicsPluginCodeEditor*>();
        w.PBEdit()->click();
        KSGraphicsPluginCodeEditor* code = nullptr;
        for (KSGraphicsPluginCodeEditor* e : w.findChildren<KSGraphicsPluginCodeEditor*>())
            if (!code && !before.contains(e)) code = e;
        ASSERT_TRUE(code);
        // The cursor goes to the end first, because the check on the typed text expects the
        // addition as its last characters.
        code->EFImp()->moveCursor(QTextCursor::End);
        code->EFImp()->insertPlainText(QStringLiteral("' mine"));
        typed = code->ScriptText();
        code->PBSave()->click();
        // Typed after saving, so the text now differs from the file and Revert has something to
        // discard. Its question is answered in advance, and the text must return to what was
        // saved.
        code->EFImp()->insertPlainText(QStringLiteral(" more"));
        prompter->AnswerMessage(MessageButton::Action);
        code->PushButton1()->click();
        reverted = code->ScriptText();
        code->close();
        w.PushButton2()->click();
    });
    // The whole creation runs under the recorder, dialogs included. Calls on other paths are
    // allowed and filtered out next.
    const std::vector<FsCall> calls = MainThreadFsCalls([] { KSGraphicsPluginMng::CreateNewPlugin(); });
    std::vector<FsCall> onThePlugin;
    for (const FsCall& c : calls)
        if (QString::fromStdString(c.path).startsWith(users.path())) onThePlugin.push_back(c);
    EXPECT_TRUE(onThePlugin.empty()) << Describe(onThePlugin);
    EXPECT_EQ(prompter->Messages().size(), 1u) << "the revert's question alone";
    EXPECT_TRUE(typed.endsWith(QStringLiteral("' mine"))) << typed.toStdString();
    EXPECT_EQ(reverted, typed) << "Revert read the saved script back";
    // The file equals the text at the moment of saving, so " more" never reached the disk.
    EXPECT_EQ(ReadAll(target + QStringLiteral("/script.zbs")), typed.toUtf8());
    EXPECT_TRUE(Keys(target + QStringLiteral("/pluginsetting.ppref")).contains(QStringLiteral("PluginInfo=Mine")));
}

TEST_F(PluginAuthoring, TheDialogOnTheSampleAndDocumentsOfOtherKinds) {
    // The template plug-in and one whose script draws nothing, each shown on the sample.
    const auto previewOf = [&](const QString& folder, const QByteArray& script) {
        // The helper writes a plug-in with a setting step, opens it through EditPluginScript and
        // returns a grab of the canvas. Its folder name is expected as the window title, which
        // ties the picture to the right plug-in.
        const QString path = WriteDocument(folder, Header() + QStringList{"HasSetting=[True]", "ScriptFile=[script.zbs]"});
        WriteAll(QDir(library).filePath(folder + QStringLiteral("/script.zbs")), script);
        QImage grab;
        QString title;
        bool editable = false;
        const KSGraphicsPluginWindow::ScopedModalRunner dialog([&](KSGraphicsPluginWindow& w) {
            // Grabbing earlier could catch the canvas before the script's result is on it.
            EXPECT_TRUE(WaitUntil([&] { return !w.PreviewPending(); }));
            grab = w.Canvas1()->grab().toImage();
            title = w.windowTitle();
            editable = w.PBEdit()->isVisibleTo(&w);
            w.PushButton1()->click();
        });
        KSGraphicsPluginMng::EditPluginScript(FolderItem(path));
        EXPECT_EQ(title, folder);
        EXPECT_TRUE(editable);
        return grab;
    };
    const QImage note = previewOf(QStringLiteral("Note"), KSGraphicsPluginMng::TemplateScriptLine().toUtf8());
    // This script only declares a variable, so its preview is the sample alone and serves as the
    // picture to compare with.
    const QImage plain = previewOf(QStringLiteral("Plain"), "Dim a As Integer");
    ASSERT_FALSE(note.isNull());
    // The loop below takes its bounds from the first picture only, so both must have the same size
    // before pixels are read from the second.
    ASSERT_EQ(note.size(), plain.size());
    // The note's text lies from y 30 down, wrapped at 180: many pixels there differ.
    int changed = 0;
    // At full size this covers 180 by 100 pixels, 18000 in all. More than 100 must differ, so a
    // few stray pixels are not taken for text.
    for (int y = 10; y < 110 && y < note.height(); ++y)
        for (int x = 10; x < 190 && x < note.width(); ++x) changed += note.pixel(x, y) != plain.pixel(x, y);
    EXPECT_GT(changed, 100);

    const QString other = WriteDocument(QStringLiteral("O"), QStringList{"!Format=[PlanePrefs]",
        "!DocumentName=[Class:Theme]", "!DocumentVersion=[100]", "", "Script=[Print 1]"});
    int windows = 0;
    const KSGraphicsPluginSettingEditor::ScopedModalRunner editor([&](KSGraphicsPluginSettingEditor&) { ++windows; });
    const OpenDialog::ScopedRunner open([&](const OpenDialog& d) {
        EXPECT_EQ(d.Filter, QStringLiteral("PlanePref"));
        return FolderItem(other);
    });
    // A null item makes the manager ask for a document through the open dialog, which is answered
    // with one of class Theme. It is turned down quietly: no editor opens and no message appears.
    KSGraphicsPluginMng::OpenPlugInToEdit(FolderItem());
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(prompter->Messages().empty());
}

} // namespace
} // namespace kavio::test
