// The runtime's choosers: a scripted runner answers while it is installed and
// the previous one comes back after; without one, the program's own chooser
// asks in the mode each needs and its answer (or Cancel) comes back as an
// item, the disk asked on workers alone.
#include "runtime/FileType.h"
#include "runtime/OpenDialog.h"
#include "runtime/SaveAsDialog.h"
#include "runtime/SelectFolderDialog.h"
#include "support/AnswerChooser.h"
#include "support/FileTreeSupport.h"
#include "support/MainThreadFsCalls.h"
#include "support/SlowMount.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kavio {
namespace {

using test::AnswerNextChooser;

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

QLineEdit* NameField(QDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("name")); }
QLineEdit* PathField(QDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("path")); }
QListWidget* Entries(QDialog& d) { return d.findChild<QListWidget*>(QStringLiteral("entries")); }

// Whether the folder shown has been listed (no "Loading..." left).
bool Listed(QDialog& d) {
    QListWidget* list = Entries(d);
    return list->count() == 0 || (list->item(0)->flags() & Qt::ItemIsEnabled);
}

// The entries listed, in order.
QStringList Shown(QDialog& d) {
    QStringList names;
    for (int i = 0; i < Entries(d)->count(); ++i) names << Entries(d)->item(i)->text();
    return names;
}

QListWidgetItem* EntryNamed(QDialog& d, const QString& name) {
    const QList<QListWidgetItem*> found = Entries(d)->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.constFirst();
}

// The button of the chooser that accepts (Save, Open or Choose).
QPushButton* Accepting(QDialog& d) {
    for (QPushButton* button : d.findChildren<QPushButton*>())
        if (button->isDefault()) return button;
    return nullptr;
}

// Whether the chooser answers a user again: listed, no answer being looked
// at, no question of its own open (one answered may not have ended yet).
bool Ready(QDialog& d) { return Listed(d) && Accepting(d)->isEnabled() && !d.findChild<QMessageBox*>(); }

// Types `text` into the name field and accepts it as a user pressing Enter
// there does.
void TypeAndAccept(QDialog& d, const QString& text) {
    NameField(d)->setFocus();
    NameField(d)->setText(text);
    d.accept();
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

// The folder chooser lists folders only, enters one by a double click and
// answers the one picked, or the one shown when nothing is named; a name
// where no folder is says so and the chooser stays.
TEST(ChooserDialog, TheFolderChooserListsFoldersAndAnswersTheOnePicked) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Trip photos/day 1")));
    ASSERT_TRUE(test::WriteAll(dir.path() + QStringLiteral("/notes.txt")));
    SelectFolderDialog select;
    select.InitialDirectory = FolderItem(dir.path());

    QStringList shown;
    QString accepting;
    AnswerNextChooser([&](QDialog& d) {
        if (!Listed(d)) return false;
        shown = Shown(d);
        accepting = Accepting(d)->text();
        Entries(d)->itemClicked(EntryNamed(d, QStringLiteral("Trip photos")));
        Accepting(d)->click();
        return true;
    });
    EXPECT_EQ(select.ShowModal().NativePath(), dir.path() + QStringLiteral("/Trip photos"));
    EXPECT_EQ(shown, QStringList({QStringLiteral("Trip photos")})) << "no file among the folders";
    EXPECT_EQ(accepting, QStringLiteral("&Choose"));

    QString told;
    AnswerNextMessageBox(QMessageBox::Ok, &told);
    int step = 0;
    AnswerNextChooser([&](QDialog& d) {
        if (!Listed(d)) return false;
        if (step == 0) {
            ++step;
            TypeAndAccept(d, QStringLiteral("nowhere"));
            return false;
        }
        if (step == 1) {
            if (!Ready(d) || told.isEmpty()) return false;
            ++step;
            Entries(d)->itemDoubleClicked(EntryNamed(d, QStringLiteral("Trip photos")));
            return false;
        }
        if (PathField(d)->text() != dir.path() + QStringLiteral("/Trip photos") || !EntryNamed(d, QStringLiteral("day 1")))
            return false;
        NameField(d)->clear();
        Accepting(d)->click();
        return true;
    });
    EXPECT_EQ(select.ShowModal().NativePath(), dir.path() + QStringLiteral("/Trip photos"));
    EXPECT_TRUE(told.startsWith(QStringLiteral("nowhere\nDirectory not found."))) << told.toStdString();
}

// The file chooser lists folders first, then the files of the filter
// chosen; a folder's name typed goes into it, a missing file says so, an
// existing one is answered, and Cancel answers nil.
TEST(ChooserDialog, TheFileChooserGoesThroughFoldersAndAnswersAnExistingFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("inner")));
    for (const char* name : {"b.txt", "a.txt", "c.jpg", ".hidden.txt"})
        ASSERT_TRUE(test::WriteAll(dir.path() + QLatin1Char('/') + QLatin1String(name)));
    ASSERT_TRUE(test::WriteAll(dir.path() + QStringLiteral("/inner/deep.txt")));
    const auto text = FileType::CreateImported(QStringLiteral("test/text"), QStringLiteral(".txt"), QStringLiteral("Text"),
                                               QStringLiteral("????"));
    text->ToString(); // registers it
    OpenDialog open;
    open.InitialDirectory = FolderItem(dir.path());

    QStringList shown;
    AnswerNextChooser([&](QDialog& d) {
        if (!Listed(d)) return false;
        shown = Shown(d);
        d.reject();
        return true;
    });
    EXPECT_TRUE(open.ShowModal().IsNull());
    EXPECT_EQ(shown, QStringList({"inner", "a.txt", "b.txt", "c.jpg"}));

    open.Filter = QStringLiteral("test/text");
    QString told;
    AnswerNextMessageBox(QMessageBox::Ok, &told);
    int step = 0;
    AnswerNextChooser([&](QDialog& d) {
        if (!Ready(d)) return false;
        switch (step++) {
            case 0:
                shown = Shown(d);
                TypeAndAccept(d, QStringLiteral("inner"));
                return false;
            case 1:
                if (PathField(d)->text() != dir.path() + QStringLiteral("/inner")) {
                    --step;
                    return false;
                }
                TypeAndAccept(d, QStringLiteral("gone.txt"));
                return false;
            default:
                if (told.isEmpty()) return false;
                TypeAndAccept(d, QStringLiteral("deep.txt"));
                return true;
        }
    });
    EXPECT_EQ(open.ShowModal().NativePath(), dir.path() + QStringLiteral("/inner/deep.txt"));
    EXPECT_EQ(shown, QStringList({"inner", "a.txt", "b.txt"})) << "the filter's files only";
    EXPECT_TRUE(told.startsWith(QStringLiteral("gone.txt\nFile not found."))) << told.toStdString();
}

// The chooser shows a name that is not UTF-8 (a lone 0xFF, a Latin-1 "é")
// decoded: accepted as shown, the suggested name comes back with its own
// bytes, in the folder the chooser showed, whatever that folder's bytes; a
// name the user types is UTF-8. A listed entry picked keeps its bytes too.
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
        {"0xFF in the folder too", "/d\xff", "p\xff.jpg"},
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
        AnswerNextChooser([&](QDialog& d) {
            shown = NameField(d)->text();
            Accepting(d)->click();
            return true;
        });
        EXPECT_EQ(save.ShowModal().PathBytes(), folder + '/' + c.name);
        EXPECT_EQ(shown, save.SuggestedFileName);
        const QString typed = QFile::decodeName(folder) + QStringLiteral("/typed\u00e9.jpg");
        EXPECT_EQ(save.ItemForAnswer(typed).PathBytes(), folder + "/typed\xc3\xa9.jpg");
    }
    // An entry of a folder whose name is not UTF-8, picked from the list.
    ASSERT_TRUE(test::WriteBytes(root + "/d\xff/old\xe9.png", "x"));
    OpenDialog open;
    open.InitialDirectory = FolderItem::FromNativeBytes(root);
    AnswerNextChooser([&](QDialog& d) {
        if (!Listed(d)) return false;
        if (QListWidgetItem* folder = EntryNamed(d, QFile::decodeName("d\xff"))) {
            Entries(d)->itemDoubleClicked(folder);
            return false;
        }
        QListWidgetItem* file = EntryNamed(d, QFile::decodeName("old\xe9.png"));
        if (!file) return false;
        Entries(d)->itemClicked(file);
        Accepting(d)->click();
        return true;
    });
    EXPECT_EQ(open.ShowModal().PathBytes(), root + "/d\xff/old\xe9.png");
}

// A name accepted where a file stands asks before that file is replaced,
// whatever the bytes of its name. No keeps the chooser open (and the file
// as it is); Yes answers the file by its bytes.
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
            bool accepted = false;
            AnswerNextChooser([&](QDialog& d) {
                if (!accepted) {
                    accepted = true;
                    Accepting(d)->click();
                    return false;
                }
                // Back after the question, with the chooser still open.
                if (!Ready(d)) return false;
                stayedOpen = true;
                d.reject();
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
        EXPECT_EQ(left.count(c.name), c.there ? 1u : 0u) << "the chooser writes nothing";
        if (c.there) {
            EXPECT_EQ(left.at(c.name).size, 3);
        }
    }
}

// The save chooser shows the suggested name with its own extension where a
// filter holds it, selected up to that extension: a type registered twice
// offers the extensions both hold first (TIFF, also listed with the rare
// ".jfx" in front), and a name no filter holds (a GIF, which is not written)
// takes the first filter's common one; choosing another filter gives the
// name that one's first extension.
TEST(ChooserDialog, TheSaveChooserShowsTheSuggestedNameWithItsOwnExtension) {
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
        const char* otherFilter; // the name once the other filter is chosen
    } cases[] = {
        {"a TIFF, its type first", "multi.tif", "test/tiff;test/jpeg", "multi.tif", "multi.jpeg"},
        {"a JPEG named .jpg", "photo.jpg", "test/jpeg;test/tiff", "photo.jpg", "photo.tif"},
        {"upper case", "PHOTO.JPG", "test/jpeg;test/tiff", "PHOTO.JPG", "PHOTO.tif"},
        {"a JPEG behind the TIFF filter", "photo.jpe", "test/tiff;test/jpeg", "photo.jpe", "photo.tif"},
        {"a GIF no filter holds", "anim.gif", "test/tiff;test/jpeg", "anim.tif", "anim.jpeg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SaveAsDialog save;
        save.InitialDirectory = FolderItem(dir.path());
        save.SuggestName(c.suggested);
        save.Filter = QString::fromLatin1(c.filter);
        QString shown, selected, other, title;
        bool focused = false;
        AnswerNextChooser([&](QDialog& d) {
            title = d.windowTitle();
            shown = NameField(d)->text();
            selected = NameField(d)->selectedText();
            focused = d.focusWidget() == NameField(d);
            auto* types = d.findChild<QComboBox*>();
            types->setCurrentIndex(types->currentIndex() == 0 ? 1 : 0);
            other = NameField(d)->text();
            d.reject();
            return true;
        });
        EXPECT_TRUE(save.ShowModal().IsNull());
        EXPECT_EQ(shown.toStdString(), c.shown);
        EXPECT_EQ(selected, shown.left(shown.lastIndexOf(QLatin1Char('.'))));
        EXPECT_TRUE(focused);
        EXPECT_EQ(other.toStdString(), c.otherFilter);
        EXPECT_EQ(title, QStringLiteral("Save As")) << "Qt's own title where none is given";
    }
    SaveAsDialog save;
    save.Filter = QStringLiteral("test/tiff;test/jpeg");
    EXPECT_EQ(save.NameFilters(),
              QStringList({QStringLiteral("test/tiff (*.tif *.tiff *.jfx)"), QStringLiteral("test/jpeg (*.jpeg *.jpg *.jpe)")}));
    // The suggested name's extension leads the filter that holds it, so a
    // user who picks another type and comes back to it gets the name back
    // as it was (the chooser puts the filter's first extension on it).
    save.SuggestName("PHOTO.JPG");
    EXPECT_EQ(save.NameFilters(),
              QStringList({QStringLiteral("test/tiff (*.tif *.tiff *.jfx)"), QStringLiteral("test/jpeg (*.jpg *.jpeg *.jpe)")}));
}

// A whole path typed is answered as the owner reads it; "~" is the home
// folder; a folder's name goes into it, and Up comes back. A folder that is
// gone shows the nearest one above it.
TEST(ChooserDialog, TheSaveChooserTakesATypedPathAndGoesThroughFolders) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    SaveAsDialog save;
    save.InitialDirectory = FolderItem(dir.path() + QStringLiteral("/gone/deeper"));
    save.SuggestName("photo.png");
    QString shownFolder;
    AnswerNextChooser([&](QDialog& d) {
        if (!Listed(d)) return false;
        shownFolder = PathField(d)->text();
        d.reject();
        return true;
    });
    EXPECT_TRUE(save.ShowModal().IsNull());
    EXPECT_EQ(shownFolder, dir.path());

    save.InitialDirectory = FolderItem(dir.path());
    const QString elsewhere = dir.path() + QStringLiteral("/sub/my gallery");
    AnswerNextChooser([&](QDialog& d) {
        TypeAndAccept(d, elsewhere);
        return true;
    });
    EXPECT_EQ(save.ShowModal().NativePath(), elsewhere);

    QStringList paths;
    AnswerNextChooser([&](QDialog& d) {
        if (!Ready(d)) return false;
        const QString at = PathField(d)->text();
        if (paths.isEmpty() || paths.constLast() != at) paths << at;
        if (paths.size() == 1) {
            TypeAndAccept(d, QStringLiteral("sub"));
        } else if (paths.size() == 2) {
            EXPECT_TRUE(NameField(d)->text().isEmpty());
            d.findChild<QToolButton*>(QStringLiteral("up"))->click();
        } else {
            TypeAndAccept(d, QStringLiteral("~/x.png"));
            return true;
        }
        return false;
    });
    EXPECT_EQ(save.ShowModal().NativePath(), QDir::homePath() + QStringLiteral("/x.png"));
    EXPECT_EQ(paths, QStringList({dir.path(), dir.path() + QStringLiteral("/sub"), dir.path()}));
}

// Shown on a folder, listed, gone through and answered, the chooser asks
// the disk nothing on the main thread: its listing and the look at the
// answer are a worker's.
TEST(ChooserDialog, TheChooserAsksItsDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("inner")));
    ASSERT_TRUE(test::WriteAll(dir.path() + QStringLiteral("/inner/there.png")));
    SaveAsDialog save;
    save.InitialDirectory = FolderItem(dir.path());
    save.SuggestName("there.png");
    FolderItem chosen;
    QString question;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        AnswerNextMessageBox(QMessageBox::Yes, &question);
        int step = 0;
        AnswerNextChooser([&](QDialog& d) {
            if (!Ready(d)) return false;
            if (step == 0) {
                ++step;
                Entries(d)->itemDoubleClicked(EntryNamed(d, QStringLiteral("inner")));
                return false;
            }
            if (!EntryNamed(d, QStringLiteral("there.png"))) return false;
            TypeAndAccept(d, QStringLiteral("there.png"));
            return true;
        });
        chosen = save.ShowModal();
    });
    EXPECT_EQ(chosen.NativePath(), dir.path() + QStringLiteral("/inner/there.png"));
    EXPECT_FALSE(question.isEmpty()) << "the file there was seen, on a worker";
    const std::string root = QFileInfo(dir.path()).absoluteFilePath().toStdString();
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
}

// On a disk that does not answer, the chooser shows at once, says it is
// loading, and Cancel ends it at once; an answer looked at there leaves
// Cancel working too.
TEST(ChooserDialog, AChooserOnADiskThatDoesNotAnswerShowsAndCancels) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(QDir(disk.Source()).mkpath(QStringLiteral("Far")));
    disk.Hang();
    test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(10));
    for (const bool accepting : {false, true}) {
        SCOPED_TRACE(accepting ? "cancelled while the answer is looked at" : "cancelled while listing");
        SaveAsDialog save;
        save.InitialDirectory = FolderItem(disk.FilePath("Far"));
        save.SuggestName("new.png");
        QStringList shown;
        bool waited = false;
        AnswerNextChooser([&](QDialog& d) {
            shown = Shown(d);
            if (accepting) {
                Accepting(d)->click();
                waited = !Accepting(d)->isEnabled();
            }
            d.reject();
            return true;
        });
        EXPECT_TRUE(save.ShowModal().IsNull());
        EXPECT_EQ(shown, QStringList({QStringLiteral("Loading...")}));
        if (accepting) {
            EXPECT_TRUE(waited) << "the accepting button waits for the disk";
        }
    }
    EXPECT_TRUE(watchdog.Returned()) << "the chooser waited for the disk";
}

// A chooser given a stop button shows it beside its own and Cancel;
// pressing it runs its action and answers nil, as Cancel does.
TEST(ChooserDialog, TheStopButtonRunsItsActionAndAnswersNil) {
    QTemporaryDir dir;
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder chooser" : "file chooser");
        int pressed = 0;
        const ChooserStop stop{QStringLiteral("Stop Script"), [&pressed] { ++pressed; }};
        QStringList captions;
        AnswerNextChooser([&](QDialog& d) {
            QAbstractButton* stopButton = nullptr;
            for (QAbstractButton* button : d.findChildren<QAbstractButton*>()) {
                if (!button->isVisible() || button->text().isEmpty()) continue;
                captions << button->text();
                if (button->text() == stop.caption) stopButton = button;
            }
            // Without one the chooser still ends, and the case fails.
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
