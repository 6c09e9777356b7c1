// The runtime's choosers: a scripted runner answers while it is installed and
// the previous one comes back after; without one, Qt's dialog asks in the
// mode each chooser needs and its answer (or Cancel) comes back as an item.
#include "runtime/FileType.h"
#include "runtime/OpenDialog.h"
#include "runtime/SaveAsDialog.h"
#include "runtime/SelectFolderDialog.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kavio {
namespace {

// Answers the next Qt file dialog once it is shown: hands the dialog to
// `answer` every 10 ms until it returns true (it has accepted or rejected).
// Qt's dialog lists the folder on its own thread, so a pick can take a few
// rounds to hold.
void AnswerNextFileDialog(std::function<bool(QFileDialog&)> answer) {
    auto* timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !answer(*dialog)) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start(10);
}

// Picks `path` in the dialog and accepts once the dialog holds exactly it.
// A focused name field ignores selectFile (it would overwrite what a user
// types), so the focus leaves it first.
bool PickAndAccept(QFileDialog& d, const QString& path) {
    if (QWidget* focused = d.focusWidget()) focused->clearFocus();
    d.selectFile(path);
    if (d.selectedFiles() != QStringList{path}) return false;
    static_cast<QDialog&>(d).accept(); // QFileDialog's own accept is protected
    return true;
}

TEST(ChooserDialog, AScopedRunnerAnswersWhileInstalledAndThePreviousComesBack) {
    QTemporaryDir dir;
    const FolderItem picked(dir.path());
    std::vector<QString> titles;
    {
        OpenDialog::ScopedRunner outer([&](const OpenDialog& d) {
            titles.push_back(QStringLiteral("outer:") + d.Title);
            return FolderItem();
        });
        {
            OpenDialog::ScopedRunner inner([&](const OpenDialog& d) {
                titles.push_back(QStringLiteral("inner:") + d.Title);
                return picked;
            });
            OpenDialog open;
            open.Title = QStringLiteral("a");
            EXPECT_EQ(open.ShowModal().NativePath(), picked.NativePath());
            // The choosers keep separate slots: the folder chooser has none.
            SelectFolderDialog::ScopedRunner folder([&](const SelectFolderDialog& d) {
                titles.push_back(QStringLiteral("folder:") + d.Title);
                return picked;
            });
            SelectFolderDialog select;
            select.Title = QStringLiteral("b");
            EXPECT_FALSE(select.ShowModal().IsNull());
        }
        OpenDialog open;
        open.Title = QStringLiteral("c");
        EXPECT_TRUE(open.ShowModal().IsNull());
    }
    EXPECT_EQ(titles, (std::vector<QString>{"inner:a", "folder:b", "outer:c"}));
}

TEST(ChooserDialog, TheFolderChooserAsksForADirectoryAndAnswersIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Trip photos")));
    const QString wanted = dir.path() + QStringLiteral("/Trip photos");
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    AnswerNextFileDialog([&](QFileDialog& d) {
        mode = d.fileMode();
        return PickAndAccept(d, wanted);
    });
    SelectFolderDialog select;
    select.InitialDirectory = FolderItem(dir.path());
    const FolderItem chosen = select.ShowModal();
    EXPECT_EQ(mode, QFileDialog::Directory);
    EXPECT_EQ(chosen.NativePath(), wanted);
    EXPECT_TRUE(chosen.IsFolder());
}

TEST(ChooserDialog, TheFileChooserOffersTheFilterAndCancelGivesNil) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::WriteAll(dir.path() + QStringLiteral("/a.txt")));
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptSave;
    AnswerNextFileDialog([&](QFileDialog& d) {
        mode = d.fileMode();
        accept = d.acceptMode();
        d.reject();
        return true;
    });
    OpenDialog open;
    open.InitialDirectory = FolderItem(dir.path());
    EXPECT_TRUE(open.ShowModal().IsNull());
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(accept, QFileDialog::AcceptOpen);

    AnswerNextFileDialog([&](QFileDialog& d) { return PickAndAccept(d, dir.path() + QStringLiteral("/a.txt")); });
    EXPECT_EQ(open.ShowModal().NativePath(), dir.path() + QStringLiteral("/a.txt"));
}

// Qt's dialog shows a name that is not UTF-8 (a lone 0xFF, a Latin-1 "é")
// decoded and answers text: accepted as shown, the suggested name comes back
// with its own bytes, in the folder the dialog showed (a folder it cannot
// list: the nearest one above); a name the user types is UTF-8.
TEST(ChooserDialog, ASuggestedNameAcceptedAsShownKeepsItsBytes) {
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const test::ScopedTreeRemoval removal(root);
    const struct {
        const char* label;
        QByteArray folder;
        QByteArray name;
    } cases[] = {
        {"0xFF in the name", "", "p\xff.jpg"},
        {"0xE9 in the name", "", "l\xe9.jpg"},
        {"0xFF in the folder too: shown in the folder above", "/d\xff", "p\xff.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray folder = root + c.folder;
        if (!c.folder.isEmpty()) {
            ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        }
        SaveAsDialog save;
        save.InitialDirectory = FolderItem::FromNativeBytes(folder);
        save.SuggestName(c.name);
        EXPECT_EQ(save.SuggestedFileName, QFile::decodeName(c.name));
        QString shown;
        AnswerNextFileDialog([&](QFileDialog& d) {
            if (d.selectedFiles().isEmpty()) return false;
            shown = d.selectedFiles().constFirst();
            static_cast<QDialog&>(d).accept();
            return true;
        });
        EXPECT_EQ(save.ShowModal().PathBytes(), root + '/' + c.name) << shown.toStdString();
        const QString typed = QFile::decodeName(folder) + QStringLiteral("/typed\u00e9.jpg");
        EXPECT_EQ(save.ItemForAnswer(typed).PathBytes(), folder + "/typed\xc3\xa9.jpg");
    }
}

// Answers the next message box once it is shown with `button`, noting its
// text.
void AnswerNextMessageBox(QMessageBox::StandardButton button, QString* text) {
    auto* timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        *text = box->text();
        box->button(button)->click();
        timer->stop();
        timer->deleteLater();
    });
    timer->start(10);
}

// A name accepted where a file stands asks before that file is replaced,
// whatever the bytes of its name: Qt's own question, which looks for the
// name as text, finds nothing for a name that is not UTF-8. No keeps the
// dialog open (and the file as it is); Yes answers the file by its bytes.
TEST(ChooserDialog, AcceptingTheNameOfAFileThatIsThereAsksBeforeReplacingItWhateverItsBytes) {
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const test::ScopedTreeRemoval removal(root);
    const struct {
        const char* label;
        QByteArray name;
        bool there;
    } cases[] = {
        {"UTF-8", "photo\xc3\xa9.jpg", true},
        {"0xE9 in the name", "l\xe9.jpg", true},
        {"0xFF in the name", "p\xff.jpg", true},
        {"a name where nothing is", "new\xe9.jpg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray path = root + '/' + c.name;
        if (c.there) {
            ASSERT_TRUE(test::WriteBytes(path, "old"));
        }
        SaveAsDialog save;
        save.InitialDirectory = FolderItem::FromNativeBytes(root);
        save.SuggestName(c.name);
        for (const auto button : {QMessageBox::No, QMessageBox::Yes}) {
            if (!c.there && button == QMessageBox::No) continue;
            QString question;
            bool stayedOpen = false;
            if (c.there) AnswerNextMessageBox(button, &question);
            AnswerNextFileDialog([&](QFileDialog& d) {
                if (d.selectedFiles().isEmpty()) return false;
                static_cast<QDialog&>(d).accept();
                stayedOpen = d.isVisible();
                if (stayedOpen) d.reject();
                return true;
            });
            const FolderItem chosen = save.ShowModal();
            if (c.there) {
                EXPECT_EQ(question,
                          QFile::decodeName(c.name) + QStringLiteral(" already exists.\nDo you want to replace it?"));
            }
            EXPECT_EQ(stayedOpen, button == QMessageBox::No && c.there);
            EXPECT_EQ(chosen.PathBytes(), stayedOpen ? QByteArray() : path);
        }
        const test::TreeSnapshot left = test::SnapshotTree(root);
        EXPECT_EQ(left.count(c.name), c.there ? 1u : 0u) << "the dialog writes nothing";
        if (c.there) {
            EXPECT_EQ(left.at(c.name).size, 3);
        }
    }
}

// Qt's save dialog gives the name it shows the first extension of the filter
// it selects: the suggested name keeps its own extension where a filter
// holds it, a type registered twice offers the extensions both hold first
// (TIFF, also listed with the rare ".jfx" in front), and a name no filter
// holds (a GIF, which is not written) takes the first filter's common one.
TEST(ChooserDialog, TheSaveDialogShowsTheSuggestedNameWithItsOwnExtension) {
    const auto tiffWithRareFirst = FileType::CreateImported(QStringLiteral("test/tiff"), QStringLiteral(".jfx;.tif;.tiff"),
                                                            QStringLiteral("TIFF"), QStringLiteral("????"));
    const auto tiff = FileType::CreateImported(QStringLiteral("test/tiff"), QStringLiteral(".tif;.tiff"),
                                               QStringLiteral("TIFF"), QStringLiteral("????"));
    const auto jpeg = FileType::CreateImported(QStringLiteral("test/jpeg"), QStringLiteral(".jpeg;.jpg;.jpe"),
                                               QStringLiteral("JPEG"), QStringLiteral("????"));
    for (const auto& type : {tiffWithRareFirst, tiff, jpeg}) type->ToString(); // registers it
    QTemporaryDir dir;
    const struct {
        const char* label;
        const char* suggested;
        const char* filter;
        const char* shown;
    } cases[] = {
        {"a TIFF, its type first", "multi.tif", "test/tiff;test/jpeg", "multi.tif"},
        {"a JPEG named .jpg", "photo.jpg", "test/jpeg;test/tiff", "photo.jpg"},
        {"upper case", "PHOTO.JPG", "test/jpeg;test/tiff", "PHOTO.JPG"},
        {"a JPEG behind the TIFF filter", "photo.jpe", "test/tiff;test/jpeg", "photo.jpe"},
        {"a GIF no filter holds", "anim.gif", "test/tiff;test/jpeg", "anim.tif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SaveAsDialog save;
        save.InitialDirectory = FolderItem(dir.path());
        save.SuggestName(c.suggested);
        save.Filter = QString::fromLatin1(c.filter);
        QString shown;
        AnswerNextFileDialog([&](QFileDialog& d) {
            if (d.selectedFiles().isEmpty()) return false;
            shown = QFileInfo(d.selectedFiles().constFirst()).fileName();
            d.reject();
            return true;
        });
        EXPECT_TRUE(save.ShowModal().IsNull());
        EXPECT_EQ(shown.toStdString(), c.shown);
    }
    SaveAsDialog save;
    save.Filter = QStringLiteral("test/tiff;test/jpeg");
    EXPECT_EQ(save.NameFilters(),
              QStringList({QStringLiteral("test/tiff (*.tif *.tiff *.jfx)"), QStringLiteral("test/jpeg (*.jpeg *.jpg *.jpe)")}));
    // The suggested name's extension leads the filter that holds it, so a
    // user who picks another type and comes back to it gets the name back
    // as it was (Qt puts the filter's first extension on it).
    save.SuggestName("PHOTO.JPG");
    EXPECT_EQ(save.NameFilters(),
              QStringList({QStringLiteral("test/tiff (*.tif *.tiff *.jfx)"), QStringLiteral("test/jpeg (*.jpg *.jpeg *.jpe)")}));
}

// A chooser given a stop button shows it in Qt's dialog beside OK and
// Cancel; pressing it runs its action and answers nil, as Cancel does.
TEST(ChooserDialog, TheStopButtonRunsItsActionAndAnswersNil) {
    QTemporaryDir dir;
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder chooser" : "file chooser");
        int pressed = 0;
        const ChooserStop stop{QStringLiteral("Stop Script"), [&pressed] { ++pressed; }};
        QStringList captions;
        AnswerNextFileDialog([&](QFileDialog& d) {
            QAbstractButton* stopButton = nullptr;
            for (QAbstractButton* button : d.findChildren<QAbstractButton*>()) {
                if (!button->isVisible() || button->text().isEmpty()) continue;
                captions << button->text();
                if (button->text() == stop.caption) stopButton = button;
            }
            // Without one the dialog still ends, and the case fails.
            if (stopButton)
                stopButton->click();
            else
                d.reject();
            return true;
        });
        FolderItem chosen(dir.path());
        if (folder) {
            SelectFolderDialog select;
            select.InitialDirectory = FolderItem(dir.path());
            select.Stop = stop;
            chosen = select.ShowModal();
        } else {
            OpenDialog open;
            open.InitialDirectory = FolderItem(dir.path());
            open.Stop = stop;
            chosen = open.ShowModal();
        }
        EXPECT_TRUE(chosen.IsNull());
        EXPECT_EQ(pressed, 1);
        EXPECT_TRUE(captions.contains(stop.caption)) << captions.join(',').toStdString();
        EXPECT_TRUE(captions.contains(QStringLiteral("Cancel"))) << captions.join(',').toStdString();
    }
}

} // namespace
} // namespace kavio
