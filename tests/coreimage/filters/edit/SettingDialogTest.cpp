// The Core Image setting dialog base, driven through the test dialog: the
// dialog table, the preview's scale and target, the answers and the cancel
// button.
#include "EditFixtures.h"

#include "../FilterFixtures.h"
#include "core/archive/ArchiveService.h"
#include "coreimage/filters/FilterClasses.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/GeometryFilters.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "coreimage/filters/WinCIFilterPreview.h"
#include "coreimage/filters/ZbCICustom.h"
#include "runtime/PictureLater.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "support/SyslogCapture.h"
#include "widgets/windows/ModalWindows.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QLabel>
#include <QtTest/QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace kavio {
namespace {

using ZbCoreImage::ZbCIFilter;
using ZbCoreImage::ZbCIFilterRef;

// The static_cast holds only while a ScopedTestDialogs lives, since then each dialog class of the
// table makes a TestSettingDialog. Ownership moves from one unique_ptr to the other, and a null
// dialog stays null.
std::unique_ptr<test::TestSettingDialog> DialogFor(const ZbCIFilterRef& filter) {
    auto dialog = ZbCoreImageSettingDialog::NewDialogForFilter(filter);
    return std::unique_ptr<test::TestSettingDialog>(static_cast<test::TestSettingDialog*>(dialog.release()));
}

// Gives -1 when the filter has no "inputRadius" yet. The test slider runs from 0 to 100, so -1
// can't be mistaken for a written value.
double Radius(const ZbCIFilter& f) {
    return f.GetSettings()->Lookup(QStringLiteral("inputRadius"), Variant(-1.0)).DoubleValue();
}

TEST(CoreImageSettingDialog, EachFilterClassGetsItsDialogFromTheRegistry) {
    // Filter classes are registered first because the loop creates each row's filter from nothing
    // but its type name.
    FilterClasses::RegisterClasses();
    test::ScopedTestDialogs dialogs;
    ASSERT_EQ(ZbCoreImageSettingDialog::DialogTable().size(), 21u);
    for (const auto& row : ZbCoreImageSettingDialog::DialogTable()) {
        SCOPED_TRACE(row.filterClass.toStdString());
        const auto filter =
            std::dynamic_pointer_cast<ZbCIFilter>(ArchiveService::NewObjectByTypeName(row.filterClass));
        ASSERT_NE(filter, nullptr);
        const auto dialog = DialogFor(filter);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->dialogClass, row.dialogClass);
    }
    EXPECT_EQ(ZbCoreImageSettingDialog::DialogTable().front().dialogClass, QStringLiteral("WinCICHueAdjust"));
    // Remembers how many dialogs the table's rows made. The count must stay the same below: a
    // filter without a row, or no filter, has to give null without a factory being called.
    const int made = dialogs.made;
    for (const ZbCIFilterRef& none : {ZbCIFilterRef(std::make_shared<ZbCIAffineTransform>()),
                                      ZbCIFilterRef(std::make_shared<ZbCICustom>()), ZbCIFilterRef()})
        EXPECT_EQ(ZbCoreImageSettingDialog::NewDialogForFilter(none), nullptr);
    EXPECT_EQ(dialogs.made, made);
}

TEST(CoreImageSettingDialog, UnregisteredDialogGivesNothingAndALogLine) {
    test::SyslogCapture log;
    // No ScopedTestDialogs lives in this test, and those of other tests leave nullptr behind, so
    // the blur has a row in the table but nothing that makes its dialog. The log line has to name
    // the dialog class that was looked for.
    EXPECT_EQ(ZbCoreImageSettingDialog::NewDialogForFilter(std::make_shared<ZbCIGaussianBlur>()), nullptr);
    EXPECT_TRUE(log.Contains(QStringLiteral("WinCIGaussianBlur")));
}

TEST(CoreImageSettingDialog, PreviewScaleIsTheLargerQuotient) {
    test::ScopedTestDialogs dialogs;
    auto filter = std::make_shared<ZbCIGaussianBlur>();
    auto dialog = DialogFor(filter);
    float scale = 0;
    test::WhenModal([&](test::TestSettingDialog& d) {
        // Read while the dialog runs, since the scale depends on the pictures handed to
        // ShowModalWithFilter.
        scale = d.PreviewScale();
        d.cancel->click();
    });
    EXPECT_EQ(dialog->ShowModalWithFilter(filter, test::NoisyPicture(1000, 500, 1), test::SolidPicture(200, 200, Qt::white),
                                          nullptr, false),
              nullptr);
    // Output over input is 200 / 1000 = 0.2 across and 200 / 500 = 0.4 down; the larger one
    // counts.
    EXPECT_FLOAT_EQ(scale, 0.4f);
}

TEST(CoreImageSettingDialog, WithoutOutputOrWindowOkStillAnswersTheApplier) {
    test::ScopedTestDialogs dialogs;
    auto filter = std::make_shared<ZbCIGaussianBlur>();
    auto dialog = DialogFor(filter);
    test::WhenModal([](test::TestSettingDialog& d) {
        // The preview box is checked, so this move does call UpdatePreview. With neither an output
        // picture nor a window there is nothing to draw into, and UpdateFilter must not be
        // reached: `updates` stays 0 below.
        d.slider->setValue(30);
        d.ok->click();
    });
    const auto applier = dialog->ShowModalWithFilter(filter, test::NoisyPicture(50, 50, 1), nullptr, nullptr, false);
    ASSERT_NE(applier, nullptr);
    ASSERT_FALSE(applier->Filters().empty());
    // The applier holds the very filter that was passed in, not a copy of it.
    EXPECT_EQ(applier->Filters().front(), filter);
    EXPECT_EQ(dialog->updates, 0);
    EXPECT_EQ(dialog->PreviewBox(), nullptr);
    EXPECT_EQ(dialog->inits, 1);
}

TEST(CoreImageSettingDialog, OkAnswersTheLastInputsEveryOtherWayOutAnswersNothing) {
    struct Case {
        const char* what;
        std::function<void(test::TestSettingDialog&)> leave;
        bool answered;
    };
    const Case cases[] = {
        {"OK", [](test::TestSettingDialog& d) { d.ok->click(); }, true},
        {"Cancel", [](test::TestSettingDialog& d) { d.cancel->click(); }, false},
        {"Escape", [](test::TestSettingDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"close box", [](test::TestSettingDialog& d) { d.close(); }, false},
    };
    test::ScopedTestDialogs dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto filter = std::make_shared<ZbCIGaussianBlur>();
        auto dialog = DialogFor(filter);
        test::WhenModal([&](test::TestSettingDialog& d) {
            d.slider->setValue(25);
            // Two moves with no wait between them or before leaving: whichever way the dialog is
            // left, the filter must end with the last value, 33, and not with 25 or the slider's
            // first 10.
            d.slider->setValue(33);
            c.leave(d);
        });
        const auto applier = dialog->ShowModalWithFilter(filter, test::NoisyPicture(40, 40, 2),
                                                         test::SolidPicture(40, 40, Qt::white), nullptr, false);
        EXPECT_EQ(applier != nullptr, c.answered);
        // Checked for each way out, because the dialog object outlives its run: it is hidden, not
        // destroyed, when ShowModalWithFilter returns.
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(Radius(*filter), 33.0) << "nothing restores what the previews wrote";
        if (applier) {
            EXPECT_EQ(Radius(*applier->Filters().front()), 33.0);
        }
    }
}

TEST(CoreImageSettingDialog, ButtonCaptionedCancelBecomesTheCancelButton) {
    test::ScopedTestDialogs dialogs;
    auto filter = std::make_shared<ZbCIGaussianBlur>();
    auto dialog = DialogFor(filter);
    QPushButton* chosen = nullptr;
    test::WhenModal([&](test::TestSettingDialog& d) {
        // The button is asked for during the run and compared after it. The fixture captions its
        // button with MC::Cancel(), which is the text the dialog has to recognise.
        chosen = d.CancelButton();
        d.ok->click();
    });
    dialog->ShowModalWithFilter(filter, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(chosen, dialog->cancel);

    auto other = DialogFor(filter);
    // Renamed before the run, so no button carries the caption any more and CancelButton() must be
    // null. Escape has to end the run without one, again with no answer.
    other->cancel->setText(QStringLiteral("Abort"));
    bool none = false;
    test::WhenModal([&](test::TestSettingDialog& d) {
        none = d.CancelButton() == nullptr;
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(other->ShowModalWithFilter(filter, nullptr, nullptr, nullptr, false), nullptr);
    EXPECT_TRUE(none);
}

TEST(CoreImageSettingDialog, OwnPreviewWindowShowsThePreviewAndClosesWithTheDialog) {
    test::ScopedTestDialogs dialogs;
    auto filter = std::make_shared<ZbCIGaussianBlur>();
    auto dialog = DialogFor(filter);
    // A QPointer turns null when its window is destroyed, which lets the test tell a window that
    // is merely hidden from one that is gone.
    QPointer<WinCIFilterPreview> box;
    bool shownWithPreview = false;
    test::WhenModal([&](test::TestSettingDialog& d) {
        box = d.PreviewBox();
        // Compares picture objects, not pixels: the window's view must show the same picture the
        // dialog draws its preview into.
        shownWithPreview = box && box->isVisible() && box->MainView()->PreviewImg() == d.PreviewOut();
        // KAVIO_SHOT=<folder>: the screen with the dialog and its preview.
        if (qEnvironmentVariableIsSet("KAVIO_SHOT")) {
            d.move(40, 40);
            d.slider->setValue(4);
            // Handles events for a while so that the moved dialog and the new preview are painted
            // before the screen is grabbed.
            QTest::qWait(300);
            const QString folder = qEnvironmentVariable("KAVIO_SHOT");
            if (QScreen* screen = QGuiApplication::primaryScreen())
                screen->grabWindow(0).save(folder + QStringLiteral("/screen.png"));
            box->grab().save(folder + QStringLiteral("/preview.png"));
        }
        d.ok->click();
    });
    Picture picture = test::SolidPicture(300, 200, QColor(30, 60, 140));
    {
        // The painter lives in a block of its own, so it has finished with the image before the
        // dialog reads the picture.
        QPainter p(&picture->Image());
        p.setBrush(QColor(250, 220, 60));
        p.drawEllipse(QRect(100, 50, 100, 100));
        p.fillRect(QRect(20, 20, 60, 30), QColor(220, 30, 30));
    }
    EXPECT_NE(dialog->ShowModalWithFilter(filter, picture, nullptr, nullptr, true), nullptr);
    EXPECT_TRUE(shownWithPreview);
    ASSERT_FALSE(box.isNull()) << "hiding the dialog leaves the window to the close";
    dialog->close();
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(dialog->PreviewBox(), nullptr);
}

// A picture still being read: the dialog and its preview window show at
// once, the window "Loading..."; once the picture comes the window previews
// it as for a picture given at once. One that comes as nil closes the window;
// the answer never waits for the picture.
TEST(CoreImageSettingDialog, APictureStillComingIsPreviewedWhenItComes) {
    test::ScopedTestDialogs dialogs;
    struct Case {
        const char* what;
        Picture comes; // nullptr: none could be read
        bool ok;
    };
    const Case cases[] = {
        {"a picture, then OK", test::NoisyPicture(300, 200, 1), true},
        {"none, then OK", nullptr, true},
        {"Cancel before it came", test::NoisyPicture(300, 200, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto filter = std::make_shared<ZbCIGaussianBlur>();
        auto dialog = DialogFor(filter);
        // Stands for a picture that isn't there yet; the dialog gets it now and hears of the
        // result when Give is called.
        const PictureLaterRef coming = PictureLater::Coming();
        bool loading = false, previewed = false, closed = false;
        test::WhenModal([&](test::TestSettingDialog& d) {
            QPointer<WinCIFilterPreview> box = d.PreviewBox();
            // Loading means that the window and its label are visible while no output picture
            // exists yet, since its size can't be known before the picture comes.
            loading = box && box->isVisible() && box->Loading()->isVisible() && !d.PreviewOut();
            if (!c.ok) {
                // Leaves while the picture is still outstanding; the test hands it over after the
                // run instead.
                d.cancel->click();
                return;
            }
            coming->Give(c.comes);
            if (c.comes) {
                test::WaitForPreview(d);
                previewed = box && !box->Loading()->isVisible() && d.PreviewOut() &&
                            box->MainView()->PreviewImg() == d.PreviewOut();
            } else {
                // Looked at straight after Give with no events handled in between, so a null
                // picture has to destroy the window at once and not at some later turn of the
                // event loop.
                closed = box.isNull();
            }
            d.ok->click();
        });
        const auto answer = dialog->ShowModalWithFilterWhileReading(filter, coming);
        EXPECT_EQ(answer != nullptr, c.ok);
        EXPECT_TRUE(loading) << "the window says the picture is coming";
        // The three cases give previewed and closed as true/false, false/true and false/false.
        // After Cancel neither was ever set, because the action returned before Give.
        EXPECT_EQ(previewed, c.ok && c.comes != nullptr);
        EXPECT_EQ(closed, c.ok && !c.comes);
        dialog->close();
        if (!c.ok) coming->Give(c.comes); // after the run: dropped
        // Holds for the late picture too: Give after the close must not bring a preview window
        // back.
        EXPECT_EQ(dialog->PreviewBox(), nullptr);
    }
}

// A window manager keeps a window above the one it is transient for: the
// dialog is transient for its preview, the preview for the dialog's own
// window, so that a click on the preview never buries the modal dialog.
// Once the preview is gone, the dialog belongs to its window again.
TEST(CoreImageSettingDialog, TheDialogStaysAboveItsPreviewWindow) {
    test::ScopedTestDialogs dialogs;
    QWidget owner;
    owner.show();
    auto filter = std::make_shared<ZbCIGaussianBlur>();
    auto dialog = DialogFor(filter);
    // The flags are passed along because setParent with the parent alone would drop the window
    // type and turn the dialog into a child widget inside the owner, with no window of its own to
    // be transient.
    dialog->setParent(&owner, dialog->windowFlags());
    const QWindow* dialogOver = nullptr;
    const QWindow* previewOver = nullptr;
    const QWindow* preview = nullptr;
    test::WhenModal([&](test::TestSettingDialog& d) {
        // Window pointers are collected during the run, while both windows exist, and afterwards
        // serve as addresses to compare; none of them is dereferenced after the close.
        preview = d.PreviewBox()->windowHandle();
        dialogOver = d.windowHandle()->transientParent();
        previewOver = preview ? preview->transientParent() : nullptr;
        d.ok->click();
    });
    EXPECT_NE(dialog->ShowModalWithFilter(filter, test::SolidPicture(300, 200, Qt::blue), nullptr, nullptr, true),
              nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(dialogOver, preview);
    EXPECT_EQ(previewOver, owner.windowHandle());
    dialog->close();
    // The dialog was hidden and closed but not destroyed, so its window handle is still there to
    // be asked.
    EXPECT_EQ(dialog->windowHandle()->transientParent(), owner.windowHandle());
}

// The dialog holds the program while it runs: its preview window asks for no
// minimise button, and a minimise by the window manager of either window
// brings both back, the dialog in front (the preview is in the dialog's
// chain of windows).
TEST(CoreImageSettingDialog, NeitherTheDialogNorItsPreviewStaysMinimizedWhileItRuns) {
    test::ScopedTestDialogs dialogs;
    ModalWindows::Install();
    QWidget owner;
    owner.show();
    auto filter = std::make_shared<ZbCIGaussianBlur>();
    auto dialog = DialogFor(filter);
    dialog->setParent(&owner, dialog->windowFlags());
    bool noMinimizeButton = false;
    QStringList log;
    test::WhenModal([&](test::TestSettingDialog& d) {
        WinCIFilterPreview* preview = d.PreviewBox();
        noMinimizeButton = preview && !(preview->windowFlags() & Qt::WindowMinimizeButtonHint);
        // Even without a preview the action must end the run. WhenModal acts just once, so
        // returning without a click would leave the modal loop running and the test hanging.
        if (!preview) return d.ok->click();
        for (const QString& which : {QStringLiteral("preview"), QStringLiteral("dialog")}) {
            QWidget* minimized = which == QLatin1String("preview") ? static_cast<QWidget*>(preview) : &d;
            // Adds the minimised bit to the current state, so other bits such as maximised
            // survive, as they do when a window manager minimises.
            minimized->setWindowState(minimized->windowState() | Qt::WindowMinimized);
            // Gives the state change and the answer to it time to pass through the event loop
            // before the states are read.
            QTest::qWait(50);
            // Notes the preview's state first, then the dialog's. "dialog: 0 0" thus says that
            // after the dialog was minimised neither window was left so.
            log << QStringLiteral("%1: %2 %3").arg(which).arg(preview->isMinimized()).arg(d.isMinimized());
        }
        d.ok->click();
    });
    EXPECT_NE(dialog->ShowModalWithFilter(filter, test::SolidPicture(300, 200, Qt::blue), nullptr, nullptr, true),
              nullptr);
    EXPECT_TRUE(noMinimizeButton);
    EXPECT_EQ(log, QStringList({QStringLiteral("preview: 0 0"), QStringLiteral("dialog: 0 0")}));
    dialog->close();
}

// A blur's edges are translucent: drawn over an earlier preview they would
// pile up. The preview after a wide and then a narrow blur equals the one
// made with the narrow blur alone.
TEST(CoreImageSettingDialog, BlurPreviewsDoNotPileUp) {
    test::ScopedTestDialogs dialogs;
    const Picture in = test::SolidPicture(60, 60, QColor(200, 40, 40));
    // Runs one dialog through the given radii and returns its last preview. The first radius is
    // set before the run, the others during it: {20, 5} passes the loop once, {5} not at all and
    // goes straight to the final wait.
    auto preview = [&](std::vector<int> radii) {
        auto filter = std::make_shared<ZbCIGaussianBlur>();
        auto dialog = DialogFor(filter);
        dialog->slider->setValue(radii.front());
        QImage shot;
        test::WhenModal([&](test::TestSettingDialog& d) {
            for (size_t i = 1; i < radii.size(); ++i) {
                // Each preview must have been shown before the next radius is set. Otherwise the
                // wide blur might be skipped, and nothing would be there for the narrow one to
                // pile up on.
                test::WaitForPreview(d);
                d.slider->setValue(radii[i]);
            }
            test::WaitForPreview(d);
            // A deep copy, because the dialog ends with this lambda and the image must not depend
            // on its picture.
            shot = d.PreviewOut()->Image().copy();
            d.ok->click();
        });
        dialog->ShowModalWithFilter(filter, in, test::SolidPicture(60, 60, Qt::white), nullptr, false);
        return shot;
    };
    const QImage piled = preview({20, 5});
    const QImage alone = preview({5});
    ASSERT_FALSE(alone.isNull());
    // With opaque edges a second preview would cover the first completely, and the comparison
    // below would pass even if previews were drawn over each other.
    EXPECT_LT(qAlpha(alone.pixel(0, 0)), 255) << "the fixture needs translucent edges";
    EXPECT_EQ(piled, alone);
}

// The preview of a picture that shows transparency is what the edit will
// make of it as a view shows it, over white: the picture as it was does not
// show through the result's transparency.
TEST(CoreImageSettingDialog, APreviewOfATransparentPictureIsTheResultAsItWillBeShown) {
    test::ScopedTestDialogs dialogs;
    const Picture in = test::NoisyPicture(60, 40, 7, true);
    auto filter = std::make_shared<ZbCIGaussianBlur>();
    auto dialog = DialogFor(filter);
    dialog->slider->setValue(3);
    QImage shot;
    test::WhenModal([&](test::TestSettingDialog& d) {
        test::WaitForPreview(d);
        shot = d.PreviewOut()->Image().copy();
        d.ok->click();
    });
    ASSERT_TRUE(dialog->ShowModalWithFilter(filter, in, test::SolidPicture(60, 40, Qt::white), nullptr, false));
    // Runs the real edit with the filter the dialog used, which still holds radius 3 from the
    // preview. The output has the picture's size, 60 x 40, so the preview scale is 1 and the two
    // results can be compared pixel by pixel.
    TPicEditCoreImageFilter edit(in, filter);
    const Picture result = edit.Run(Variant(in)).ObjectAs<PictureObject>();
    ASSERT_TRUE(result);
    // Without an alpha channel there would be nothing for white to show through, and the test
    // would prove nothing.
    ASSERT_TRUE(result->HasAlphaChannel());
    QImage shown(60, 40, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    // The unnamed painter ends with this statement, so the pixels can be read right after it.
    QPainter(&shown).drawImage(0, 0, result->Image());
    int worst = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const QRgb a = shot.pixel(x, y), b = shown.pixel(x, y);
            // Keeps the largest difference found in a single channel over the whole picture;
            // averaging could hide a few badly wrong pixels.
            worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                              std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    // One step of 255 is allowed for rounding, as the two pictures are blended over white by
    // different routes.
    EXPECT_LE(worst, 1);
}

} // namespace
} // namespace kavio
