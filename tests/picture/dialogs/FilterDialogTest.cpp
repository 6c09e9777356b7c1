// The custom filter dialog, as the filter edit drives it: the filter its grid
// builds, the weight, the amount across openings, Clear, the previews, and
// filter files saved and loaded.
#include "picture/dialogs/WinFilterCustom.h"

#include "DialogFixture.h"
#include "picture/dialogs/DialogCanvas.h"
#include "picture/edit/PicEditOutLink.h"
#include "picture/edit/TPicEditFilter.h"
#include "runtime/OpenDialog.h"
#include "runtime/SaveAsDialog.h"
#include "support/MainThreadFsCalls.h"
#include "support/Pixels.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <map>

namespace kavio {
namespace {

// Drives the custom filter dialog through real key presses and clicks and checks what it leaves in
// its controls, in the edit-settings table, in the filter edit and in saved files. Most runs go
// through the filter edit: an action is queued first, the edit then opens the dialog modally, and
// the action works on it and closes it. Other tests build the dialog directly and read it without
// a modal run. Both ways meet in one table entry, which a dialog reads when it is built and writes
// on Apply and on loading a file, so the order of dialogs within a test matters. Filters are
// compared as their comma-separated text.
const QString kFilterDialogTestName = QStringLiteral("FilterCustom");
// The three channels differ, so a swapped channel shows in a comparison; halved by a weight of 2
// they give (100, 50, 25).
const QColor kGrey(200, 100, 50);

// Asks the table anew on each call, so a value read after a step shows what that step stored. The
// tests use the result without a null check, and do so only once a dialog has been built.
DictionaryRef FilterDialogTestStored() { return PicEditPrefCenter::GetDict(kFilterDialogTestName); }

// A filter's text: size, weight, the cells row by row, mode, transparency.
QString Archive(int size, const QString& weight, const std::map<int, int>& cells, int mode, const char* alpher) {
    // The weight and the transparency come in as text, so the expected string holds exactly the
    // digits given, such as 2.5 or 0.340, with no number formatting of its own.
    QString text = QString::number(size) + QStringLiteral(",") + weight + QStringLiteral(",");
    // Cells absent from the map are written as 0. The index counts row by row within the given
    // size, so the centre is 12 in a 5 × 5 filter (2 × 5 + 2) but 4 in a 3 × 3 one.
    for (int i = 0; i < size * size; ++i) text += QString::number(cells.count(i) ? cells.at(i) : 0) + QStringLiteral(",");
    // The last field ends in a comma as well; the comparisons are exact, so leaving it out would
    // fail them.
    return text + QString::number(mode) + QStringLiteral(",") + QString::fromLatin1(alpher) + QStringLiteral(",");
}

// A file that can't be opened gives a marker text instead of empty bytes, so a save that wrote
// nothing can't be mistaken for an empty file.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Adds the modal opening and the two input steps to the shared fixture. Cell indices refer to the
// dialog's 5 × 5 grid: 12 is the centre, and 6 to 8, 11 to 13 and 16 to 18 form the inner 3 × 3
// block.
class FilterDialog : public test::DialogFixture {
protected:
    // Opens the dialog through the filter edit; `act` runs in its modal run.
    bool Open(TPicEditFilter& task, const std::function<void(WinFilterCustom&)>& act,
              const Picture& picture = test::SolidPicture(200, 160, kGrey)) {
        // Has to be queued before the edit opens its window, because that call blocks until the
        // dialog closes. The action must therefore close the dialog itself, or the call would not
        // return. The result is true after Apply and false after Cancel or the close box.
        test::WhenModal<WinFilterCustom>([act](WinFilterCustom& d) { act(d); });
        return task.OpenSettingWindow(picture);
    }
    // Types into the cell by index.
    static void Cell(WinFilterCustom& d, int index, const QString& text) {
        // Focus goes to the cell first, as it would for a user. An empty text clears the cell with
        // a single Backspace.
        d.EFCell(index)->setFocus();
        test::TypeInto(d.EFCell(index), text);
    }
    // Moves the amount slider as a release of its knob does.
    static void Amount(WinFilterCustom& d, int percent) { d.SlAlpher()->setValue(percent); }
};

// Runs one modal opening per row and compares the text in the table with the filter handed to the
// edit, so the two can't drift apart.
TEST_F(FilterDialog, ApplyStoresTheFilterTheGridBuilds) {
    struct Row {
        const char* label;
        std::function<void(WinFilterCustom&)> act;
        QString archive;
    };
    // The expected weight is the sum of the cells unless a row types its own. Eight ones around
    // the centre's 1 give 9; a 2 in the top right corner plus the centre gives 3, and that one
    // outer cell makes the stored grid 5 × 5.
    const Row rows[] = {
        {"untouched: the identity", [](WinFilterCustom&) {}, QStringLiteral("3,1,0,0,0,0,1,0,0,0,0,0,0.000,")},
        {"nine ones: a 3 × 3 box with weight 9",
         [](WinFilterCustom& d) {
             for (int i : {6, 7, 8, 11, 13, 16, 17, 18}) Cell(d, i, QStringLiteral("1"));
         },
         QStringLiteral("3,9,1,1,1,1,1,1,1,1,1,0,0.000,")},
        {"an outer cell makes it 5 × 5",
         [](WinFilterCustom& d) { Cell(d, 4, QStringLiteral("2")); },
         Archive(5, QStringLiteral("3"), {{4, 2}, {12, 1}}, 0, "0.000")},
        {"numbers cut toward zero, letters 0",
         [](WinFilterCustom& d) {
             // Cell 6 is stored as 1, cell 8 as -1 and cell 16 as 0. With the centre's 1 the
             // weight is 1 again, so only the cells differ from the identity.
             Cell(d, 6, QStringLiteral("1.9"));
             Cell(d, 8, QStringLiteral("-1.9"));
             Cell(d, 16, QStringLiteral("abc"));
         },
         QStringLiteral("3,1,1,0,-1,0,1,0,0,0,0,0,0.000,")},
        {"mode and amount 66",
         [](WinFilterCustom& d) {
             d.PopMode()->setCurrentIndex(4);
             Amount(d, 66);
         },
         QStringLiteral("3,1,0,0,0,0,1,0,0,0,0,4,0.340,")},
        {"amount 1", [](WinFilterCustom& d) { Amount(d, 1); }, QStringLiteral("3,1,0,0,0,0,1,0,0,0,0,0,0.990,")},
        {"a weight typed after the cells",
         [](WinFilterCustom& d) {
             // The cell comes first because a cell change sums the weight again: it reads 2 here,
             // and the 2.5 typed afterwards replaces it with its fraction kept.
             Cell(d, 7, QStringLiteral("1"));
             QTest::mouseClick(d.CheckBox1(), Qt::LeftButton);
             d.EFWeight()->setFocus();
             test::TypeInto(d.EFWeight(), QStringLiteral("2.5"));
         },
         QStringLiteral("3,2.5,0,1,0,0,1,0,0,0,0,0,0.000,")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // Without this the grid would open with the filter that the row before applied, and the
        // expected texts assume the identity as the start.
        PicEditPrefCenter::ResetForTesting();
        TPicEditFilter task;
        ASSERT_TRUE(Open(task, [&r](WinFilterCustom& d) {
            r.act(d);
            QTest::mouseClick(d.PushButton1(), Qt::LeftButton);
        }));
        EXPECT_EQ(FilterDialogTestStored()->Value(QStringLiteral("FilterString")).StringValue(), r.archive);
        // Stops the test before the next line would dereference a missing filter.
        ASSERT_TRUE(task.ParamFilter());
        EXPECT_EQ(task.ParamFilter()->Archive(), r.archive) << "the edit takes the filter";
    }
}

// Uses a dialog shown without a modal run. It has to be the active window, since the check of the
// first focus depends on keyboard focus.
TEST_F(FilterDialog, TheWeightFollowsTheCellsAndTheCheckBoxOnlyLocksIt) {
    WinFilterCustom d;
    d.show();
    ASSERT_TRUE(test::Activate(d));
    EXPECT_EQ(d.EFCell(12)->text(), QStringLiteral("1"));
    EXPECT_EQ(d.EFWeight()->text(), QStringLiteral("1"));
    EXPECT_FALSE(d.EFWeight()->isEnabled());
    EXPECT_TRUE(d.CheckBox1()->isChecked());
    EXPECT_TRUE(d.EFCell(12)->hasFocus());
    QTest::mouseClick(d.CheckBox1(), Qt::LeftButton);
    EXPECT_TRUE(d.EFWeight()->isEnabled());
    // This 7 does not last: the next cell change replaces it with the sum 3 + 1 = 4.
    test::TypeInto(d.EFWeight(), QStringLiteral("7"));
    Cell(d, 0, QStringLiteral("3"));
    EXPECT_EQ(d.EFWeight()->text(), QStringLiteral("4")) << "even unchecked, a cell change sums";
    // The cells are added in index order and the running total loses its fraction each time: 3,
    // then 2.5 cut to 2, then 2.7 cut to 2, then the centre's 1 makes 3. Adding first and cutting
    // once would turn 4.2 into 4.
    Cell(d, 1, QStringLiteral("-0.5"));
    Cell(d, 2, QStringLiteral("0.7"));
    EXPECT_EQ(d.EFWeight()->text(), QStringLiteral("3")) << "the total is cut after each cell, not once (4)";
    // Return in a cell presses nothing.
    QTest::keyClick(d.EFCell(2), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
}

// Shows that typing a weight and typing a cell both make a new preview, whereas Clear resets the
// grid and keeps the preview made before it.
TEST_F(FilterDialog, ClearLeavesTheCentreAndTheLastPreview) {
    WinFilterCustom d;
    d.show();
    ASSERT_TRUE(test::Activate(d));
    d.SetPreviewSource(test::SolidPicture(200, 160, kGrey));
    QTest::mouseClick(d.CheckBox1(), Qt::LeftButton);
    // The centre stays 1, so a weight of 2 halves the colour: (200, 100, 50) becomes (100, 50,
    // 25), with one step of rounding allowed.
    test::TypeInto(d.EFWeight(), QStringLiteral("2"));
    const Picture halved = d.GetPreviewOfresult();
    ASSERT_TRUE(halved);
    EXPECT_TRUE(test::Near(d.Canvas2()->Grab().pixelColor(60, 60), QColor(100, 50, 25), 1));
    Cell(d, 3, QStringLiteral("5"));
    const Picture beforeClear = d.GetPreviewOfresult();
    // Compares the picture objects, not their pixels: a different object means the cell change
    // drew a new preview, and the same object after Clear means nothing was drawn.
    EXPECT_NE(beforeClear, halved);
    QTest::mouseClick(d.PushButton5(), Qt::LeftButton);
    for (int i = 0; i < WinFilterCustom::kCells; ++i)
        EXPECT_EQ(d.EFCell(i)->text(), i == 12 ? QStringLiteral("1") : QString()) << i;
    EXPECT_EQ(d.EFWeight()->text(), QStringLiteral("1"));
    EXPECT_TRUE(d.EFCell(12)->hasFocus());
    EXPECT_EQ(d.GetPreviewOfresult(), beforeClear) << "Clear draws no preview";
}

// Follows a single white pixel through the crop, the filtered preview and the real run, so a shift
// by one pixel would show.
TEST_F(FilterDialog, ThePreviewsAreTheMiddleCropBeforeAndAfterAndTheEditRunsTheFilter) {
    // A picture whose middle differs from its edges; a small one.
    QImage image = test::Filled(400, 300, QColor(0, 0, 0), QImage::Format_ARGB32_Premultiplied);
    // The 120 × 120 crop of a 400 × 300 picture starts at (140, 90), which puts the white pixel at
    // (60, 60) in both previews.
    image.setPixelColor(200, 150, QColor(255, 255, 255));
    const Picture picture = PictureObject::FromImage(image);
    TPicEditFilter task;
    ASSERT_TRUE(Open(
        task,
        [](WinFilterCustom& d) {
            const QImage before = d.Canvas1()->Grab();
            EXPECT_EQ(before.pixelColor(60, 60), QColor(255, 255, 255)) << "the middle at full size";
            EXPECT_EQ(before.pixelColor(59, 60), QColor(0, 0, 0));
            // Centre and left neighbour now weigh 1 each, so the weight is 2. The white pixel
            // averages with black to 255 / 2, cut to 127, and so does the pixel to its right,
            // whose left neighbour it is. The pixel at 59 sees only black.
            Cell(d, 11, QStringLiteral("1")); // the pixel to the left weighs too
            const QImage after = d.Canvas2()->Grab();
            EXPECT_EQ(after.pixelColor(60, 60), QColor(127, 127, 127));
            EXPECT_EQ(after.pixelColor(61, 60), QColor(127, 127, 127));
            EXPECT_EQ(after.pixelColor(59, 60), QColor(0, 0, 0));
            QTest::mouseClick(d.PushButton1(), Qt::LeftButton);
        },
        picture));
    ASSERT_TRUE(task.GetPreviewOfResult());
    EXPECT_EQ(task.GetPreviewOfResult()->Image().size(), QSize(120, 120));
    // The run returns the picture it was given, changed in place. The right neighbour, at (201,
    // 150) in the full picture, has the same 127 as in the preview.
    EXPECT_EQ(task.Run(Variant(picture)).ObjectAs<PictureObject>(), picture);
    EXPECT_EQ(picture->Image().pixelColor(201, 150), QColor(127, 127, 127));

    WinFilterCustom small;
    // A source smaller than the crop is centred in it: 20 × 10 in 120 × 120 covers x from 50 to 69
    // and y from 55 to 64, so (55, 57) lies inside and the corner stays transparent.
    small.SetPreviewSource(test::SolidPicture(20, 10, kGrey));
    const QImage crop = small.ParamPreviewPic()->Image();
    EXPECT_EQ(crop.pixelColor(55, 57), kGrey);
    EXPECT_EQ(qAlpha(crop.pixel(0, 0)), 0) << "beyond the source";
}

// Three openings share the table: one cancelled, one applied, and one that must show what the
// second applied.
TEST_F(FilterDialog, AnAmountAppliedComesBackAndACancelledFirstOpeningIsHarmless) {
    TPicEditFilter first;
    EXPECT_FALSE(Open(first, [](WinFilterCustom& d) { QTest::mouseClick(d.PushButton2(), Qt::LeftButton); }));
    // The cancelled first opening leaves an empty filter text in the table; the next opening must
    // still show the identity and draw a preview from it.
    EXPECT_EQ(FilterDialogTestStored()->Value(QStringLiteral("FilterString")).StringValue(), QString());
    TPicEditFilter task;
    ASSERT_TRUE(Open(task, [](WinFilterCustom& d) {
        EXPECT_EQ(d.EFCell(12)->text(), QStringLiteral("1"));
        EXPECT_TRUE(d.GetPreviewOfresult()) << "previews work";
        Amount(d, 66);
        d.PopMode()->setCurrentIndex(2);
        QTest::mouseClick(d.PushButton1(), Qt::LeftButton);
    }));
    TPicEditFilter again;
    EXPECT_FALSE(Open(again, [](WinFilterCustom& d) {
        EXPECT_EQ(d.SlAlpher()->value(), 66);
        EXPECT_EQ(d.Alpher(), 34);
        EXPECT_EQ(d.PopMode()->currentIndex(), 2);
        EXPECT_EQ(d.Mode(), 2);
        // While this run is open the flag reads false, although the opening before it ended with
        // Apply.
        EXPECT_FALSE(FilterDialogTestStored()->Value(QStringLiteral("UserSelectedOK")).BooleanValue());
        d.close(); // the close box: no Apply
    }));
}

TEST_F(FilterDialog, FilesSavedAndLoaded) {
    const QString folder = PicEditOutLink::LibFolder().Child(QStringLiteral("Filter")).NativePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Edge");
    // Both choosers add to this list, so entry 0 belongs to the first save and entry 1 to the
    // first load.
    QStringList openedIn;
    SaveAsDialog::ScopedRunner saveAs([&](const SaveAsDialog& dialog) {
        openedIn << dialog.InitialDirectory.NativePath() + QStringLiteral(" ") + dialog.SuggestedFileName;
        return FolderItem(path);
    });
    // Captured by reference: later blocks point the chooser at another file by changing it, and an
    // empty text makes the chooser answer with an empty item, as after Cancel.
    QString toLoad = path;
    OpenDialog::ScopedRunner open([&](const OpenDialog& dialog) {
        openedIn << dialog.InitialDirectory.NativePath() + QStringLiteral(" ") + dialog.Filter;
        return toLoad.isEmpty() ? FolderItem() : FolderItem(toLoad);
    });
    // These cells sum to 4 - 3 = 1 while the file says 4, so the two weights can be told apart
    // after loading. Cells 9 and 19 lie in the outer ring and keep the filter at 5 × 5.
    const std::map<int, int> edgeCells = {{9, -1}, {13, -1}, {14, 4}, {19, -1}};
    const QString edge = Archive(5, QStringLiteral("4"), edgeCells, 3, "0.250");

    // Saved as typed, byte for byte, no line end.
    {
        WinFilterCustom d;
        for (int i : {7, 11, 13, 17}) Cell(d, i, QStringLiteral("-1"));
        Cell(d, 12, QStringLiteral("4"));
        Cell(d, 0, QStringLiteral("0"));
        QTest::mouseClick(d.CheckBox1(), Qt::LeftButton);
        test::TypeInto(d.EFWeight(), QStringLiteral("4"));
        d.PopMode()->setCurrentIndex(3);
        Amount(d, 75);
        // This change of a cell sums the weight again, 4 - 4 = 0, and so replaces the 4 typed
        // above. The outer cells 0 and 4 hold a typed 0, which counts like an empty cell and
        // leaves the size at 3 × 3.
        Cell(d, 4, QStringLiteral("0"));
        QFile::remove(path);
        QTest::mouseClick(d.PushButton3(), Qt::LeftButton);
    }
    EXPECT_EQ(openedIn.value(0), folder + QStringLiteral(" NewFilter"));
    const QByteArray saved = FileBytes(path);
    EXPECT_FALSE(saved.endsWith('\n'));
    EXPECT_EQ(saved, QStringLiteral("3,0,0,-1,0,-1,4,-1,0,-1,0,3,0.250,").toUtf8())
        << "the outer ring is 0: saved as 3 × 3, with the weight the cells sum to";

    // A 5 × 5 file loads into the grid; Cancel afterwards still keeps it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(edge.toUtf8());
    f.close();
    TPicEditFilter task;
    EXPECT_FALSE(Open(task, [](WinFilterCustom& d) {
        QTest::mouseClick(d.PushButton4(), Qt::LeftButton);
        EXPECT_EQ(d.EFCell(9)->text(), QStringLiteral("-1"));
        EXPECT_EQ(d.EFCell(14)->text(), QStringLiteral("4"));
        EXPECT_EQ(d.EFWeight()->text(), QStringLiteral("1")) << "the cells' sum, not the stored 4";
        EXPECT_FALSE(d.CheckBox1()->isChecked()) << "the stored weight is not 1";
        EXPECT_EQ(d.PopMode()->currentIndex(), 3);
        EXPECT_EQ(d.SlAlpher()->value(), 75);
        QTest::mouseClick(d.PushButton2(), Qt::LeftButton);
    }));
    EXPECT_EQ(openedIn.value(1), folder + QStringLiteral(" "));
    // Loading puts the file's text into the table at once, with its own weight of 4, and Cancel
    // does not take it back.
    EXPECT_EQ(FilterDialogTestStored()->Value(QStringLiteral("FilterString")).StringValue(), edge);
    {
        WinFilterCustom next;
        EXPECT_EQ(next.EFCell(14)->text(), QStringLiteral("4")) << "shown next time";
        // Saved again: the file holds what was loaded, byte for byte.
        QTest::mouseClick(next.PushButton3(), Qt::LeftButton);
        EXPECT_EQ(QString::fromUtf8(FileBytes(path)), Archive(5, QStringLiteral("1"), edgeCells, 3, "0.250"))
            << "the weight field shows the cells' sum, so that is saved";
    }

    // An empty file empties the remembered filter and changes no control.
    const QString empty = folder + QStringLiteral("/Empty");
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    {
        WinFilterCustom d;
        toLoad = empty;
        QTest::mouseClick(d.PushButton4(), Qt::LeftButton);
        // The 4 comes from the filter remembered before the load; only the table's text has been
        // emptied.
        EXPECT_EQ(d.EFCell(14)->text(), QStringLiteral("4"));
        EXPECT_EQ(FilterDialogTestStored()->Value(QStringLiteral("FilterString")).StringValue(), QString());
    }

    // A 10 MB file: only the start is read, and loading ends.
    const QString big = folder + QStringLiteral("/Big");
    QFile b(big);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("3,2,0,0,0,0,1,0,0,0,0,1,0.500,");
    // The spaces follow a complete filter, so the values must come out right although the text is
    // cut at the limit.
    b.write(QByteArray(10 * 1024 * 1024, ' '));
    b.close();
    {
        WinFilterCustom d;
        toLoad = big;
        QTest::mouseClick(d.PushButton4(), Qt::LeftButton);
        EXPECT_LE(FilterDialogTestStored()->Value(QStringLiteral("FilterString")).StringValue().size(), PictureFilter::kMaxFileBytes);
        EXPECT_EQ(d.EFCell(12)->text(), QStringLiteral("1"));
        EXPECT_EQ(d.EFCell(0)->text(), QString());
        EXPECT_EQ(d.PopMode()->currentIndex(), 1);
        EXPECT_EQ(d.SlAlpher()->value(), 50);
        // A chooser cancelled changes nothing.
        toLoad.clear();
        QTest::mouseClick(d.PushButton4(), Qt::LeftButton);
        EXPECT_EQ(d.SlAlpher()->value(), 50);
    }

    // An unknown blend mode shows the first row, and the dialog stays usable.
    const QString odd = folder + QStringLiteral("/Odd");
    QFile o(odd);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write("3,1,0,0,0,0,1,0,0,0,0,9,0.000,");
    o.close();
    {
        WinFilterCustom d;
        // Moves away from the first row beforehand; otherwise the 0 expected below could simply be
        // the starting value.
        d.PopMode()->setCurrentIndex(2);
        toLoad = odd;
        QTest::mouseClick(d.PushButton4(), Qt::LeftButton);
        EXPECT_EQ(d.PopMode()->currentIndex(), 0);
        // A filter can be built from the controls again, which shows that the unknown mode did not
        // leave the dialog in its loading state.
        EXPECT_TRUE(d.CreateFilter()) << "loading has ended";
    }
}

// A filter saved into and loaded from a folder the user chose (a share that
// may not answer): the file is written and read on a worker, the dialog
// waiting, its disk asked nothing on the main thread.
TEST_F(FilterDialog, AFilterFileElsewhereIsWrittenAndReadOffTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString path = elsewhere.filePath(QStringLiteral("Sharpen"));
    SaveAsDialog::ScopedRunner saveAs([&](const SaveAsDialog&) { return FolderItem(path); });
    OpenDialog::ScopedRunner open([&](const OpenDialog&) { return FolderItem(path); });
    // The canonical path is used because the temporary folder may be reached through a symbolic
    // link, and the prefix comparison below needs the resolved form.
    const std::string root = QFileInfo(elsewhere.path()).canonicalFilePath().toStdString();
    const auto expectNoCall = [&](const std::vector<test::FsCall>& calls) {
        // Only calls whose path starts with the chosen folder fail the test; file access elsewhere
        // on the main thread is allowed here.
        for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
    };
    {
        WinFilterCustom d;
        Cell(d, 12, QStringLiteral("5"));
        Cell(d, 7, QStringLiteral("-1"));
        // The click returns only when the worker is done, so the checks that follow can read the
        // file straight away.
        expectNoCall(test::MainThreadFsCalls([&] { QTest::mouseClick(d.PushButton3(), Qt::LeftButton); }));
        EXPECT_TRUE(d.isEnabled()) << "usable again once the file is written";
    }
    const QByteArray saved = FileBytes(path);
    EXPECT_TRUE(saved.startsWith("3,")) << saved.toStdString();
    {
        WinFilterCustom d;
        // Both cells are set to something else first, so the 5 and the -1 expected below can only
        // come from the file.
        Cell(d, 12, QStringLiteral("1"));
        Cell(d, 7, QString());
        expectNoCall(test::MainThreadFsCalls([&] { QTest::mouseClick(d.PushButton4(), Qt::LeftButton); }));
        EXPECT_EQ(d.EFCell(12)->text(), QStringLiteral("5"));
        EXPECT_EQ(d.EFCell(7)->text(), QStringLiteral("-1"));
        EXPECT_TRUE(d.isEnabled());
    }
}

} // namespace
} // namespace kavio
