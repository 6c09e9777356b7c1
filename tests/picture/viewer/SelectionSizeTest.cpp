// The selection-size dialog over a picture window: the fields filled from
// the view's selection, the focused field, the range labels, the live
// preview clipped to the picture, and what OK and Cancel leave in the view
// and the tab.
#include "ViewerFixture.h"

#include "folderview/panels/single/MivoImgViewEdit.h"
#include "picture/viewer/WinSelectionSize.h"
#include "support/ScopedLanguage.h"

#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <functional>

namespace kavio::viewer_test {
namespace {

using SelSizeRect = Coordinates::sRect;

// Runs the selection-size dialog against a real picture window and compares the view's selection
// with the tab's after each step. OpenPicture loads a picture and hands the selection to the tab,
// from where a redraw brings it to the view. RunDialog puts a script in place of the modal show;
// the script types into the fields and ends the dialog, and the caller then checks what is left.
// The helpers reach the window through the shared viewer, so a test has to set that before it uses
// them.
class SelectionSizeTest : public ViewerFixture {
protected:
    // A viewer on a picture of the size with the selection set.
    void OpenPicture(int w, int h, SelSizeRect selection) {
        vif = PictureViewerInterface::New(PictureFile(QStringLiteral("p.png"), w, h, Qt::red));
        UntilRead(vif);
        Tab()->Selection = selection;
        vif->Redraw();
        ASSERT_EQ(View()->Selection(), selection);
    }
    PictureViewerStatusRef Tab() const { return vif->Status()->GetStatus(); }
    MivoImgViewEdit* View() const { return Window(vif)->MView(); }
    // Runs the dialog with the script; false when it was never shown.
    bool RunDialog(int64_t member, const std::function<void(WinSelectionSize&)>& script) {
        // Stays false unless the runner calls the script, which is how a refused request is told
        // from a shown dialog.
        bool shown = false;
        WinSelectionSize::ScopedModalRunner runner([&](WinSelectionSize& d) {
            shown = true;
            EXPECT_EQ(d.parentWidget(), Window(vif));
            EXPECT_EQ(d.windowModality(), Qt::WindowModal);
            script(d);
        });
        Window(vif)->OpenSelectionInput(member);
        return shown;
    }
    static void Focus(QLineEdit* field) {
        // Sent straight to the field, so its reaction does not depend on the window system making
        // the dialog active.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(field, &in);
    }
    // Replaces the field's text by typing.
    static void Type(QLineEdit* field, const QString& text) {
        // An empty text ends with the field cleared: the backspace removes the selected text and
        // no key follows.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // In the order left, top, width, height, which the expected lists below follow.
    static QStringList Ranges(const WinSelectionSize& d) {
        return {d.LbPxLeft()->text(), d.LbPxTop()->text(), d.LbPxWidth()->text(), d.LbPxHeight()->text()};
    }

    test::ScopedLanguage japanese_;
    VifRef vif;
};

TEST_F(SelectionSizeTest, TypingPreviewsTheClippedSelectionAndCancelRestoresIt) {
    OpenPicture(640, 480, {10, 20, 100, 50});
    ASSERT_TRUE(RunDialog(1, [&](WinSelectionSize& d) {
        EXPECT_EQ(d.windowTitle(), "選択範囲");
        EXPECT_EQ((QStringList{d.TFLeft()->text(), d.TFTop()->text(), d.TFWidth()->text(), d.TFHeight()->text()}),
                  (QStringList{"10", "20", "100", "50"}));
        EXPECT_EQ(d.focusWidget(), d.TFLeft());
        EXPECT_EQ(d.TFLeft()->selectedText(), "10");

        Focus(d.TFWidth());
        // Only the focused field shows its range. The width may reach from the left edge to the
        // picture's right side: 640 - 10 = 630.
        EXPECT_EQ(Ranges(d), (QStringList{"px", "px", "px (0 - 630)", "px"}));
        Type(d.TFWidth(), QStringLiteral("700"));
        EXPECT_EQ(View()->Selection(), (SelSizeRect{10, 20, 630, 50})) << "clipped to the picture";
        EXPECT_EQ(Tab()->Selection, View()->Selection()) << "the tab follows the view";
        Focus(d.TFLeft());
        // The limit is the picture's width less the width as typed: 640 - 700 = -60. With the
        // clipped 630 from the view it would be 10.
        EXPECT_EQ(Ranges(d), (QStringList{"px (0 - -60)", "px", "px", "px"}));
        Type(d.TFTop(), QStringLiteral("5"));
        // No focus event is sent for this field, yet the range moves to it: 480 - 50 = 430.
        EXPECT_EQ(Ranges(d), (QStringList{"px", "px (0 - 430)", "px", "px"}));
        // By now the preview has changed the view and the tab, so Cancel has to bring back the
        // values from the dialog's opening.
        d.PBCancel_Action();
    }));
    EXPECT_EQ(View()->Selection(), (SelSizeRect{10, 20, 100, 50}));
    EXPECT_EQ(Tab()->Selection, (SelSizeRect{10, 20, 100, 50}));
}

TEST_F(SelectionSizeTest, OkKeepsTheTypedRectangleClippedAndNothingLeftClearsIt) {
    struct Case {
        const char* left;
        const char* width;
        SelSizeRect expected;
    };
    // Top 20 and height 50 stay as they are. 600 + 100 passes 640, so 40 of the width remains; 700
    // lies wholly outside, and the whole rectangle becomes zero, top and height too. From -5 a
    // width of 20 ends at 15, so the left becomes 0 and the width 15. An empty left counts as 0.
    const Case cases[] = {
        {"600", "100", {600, 20, 40, 50}},
        {"700", "100", {0, 0, 0, 0}},
        {"-5", "20", {0, 20, 15, 50}},
        {"10", "0", {0, 0, 0, 0}},
        {"", "30", {0, 20, 30, 50}},
    };
    OpenPicture(640, 480, {10, 20, 100, 50});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // Each case leaves its own result behind, so the starting selection is set again for the
        // next.
        Tab()->Selection = {10, 20, 100, 50};
        vif->Redraw();
        ASSERT_TRUE(RunDialog(1, [&](WinSelectionSize& d) {
            Type(d.TFLeft(), QString::fromUtf8(c.left));
            Type(d.TFWidth(), QString::fromUtf8(c.width));
            d.PBOk_Action();
        }));
        EXPECT_EQ(View()->Selection(), c.expected);
        EXPECT_EQ(Tab()->Selection, c.expected);
    }
}

TEST_F(SelectionSizeTest, TheReadoutOpensTheDialogOnTheWidthOrTheHeight) {
    OpenPicture(640, 480, {10, 20, 100, 50});
    // The number is an index into the field array below: "w" leads to the width, "h" to the
    // height, and "x", which is neither, to the left field.
    const std::pair<const char*, int> cases[] = {{"w", 2}, {"h", 3}, {"x", 0}};
    for (const auto& [name, field] : cases) {
        // Through the view's own request, as a click on its readout raises it.
        bool shown = false;
        {
            WinSelectionSize::ScopedModalRunner runner([&](WinSelectionSize& d) {
                shown = true;
                QLineEdit* fields[4] = {d.TFLeft(), d.TFTop(), d.TFWidth(), d.TFHeight()};
                EXPECT_EQ(d.focusWidget(), fields[field]) << name;
                // Changes the field before Cancel, so that the unchanged selection checked below
                // is more than an untouched dialog.
                Type(fields[field], QStringLiteral("9"));
                d.PBCancel_Action();
            });
            // The answer is 0 although 100 is passed in; the selection is the dialog's business
            // alone.
            EXPECT_EQ(Window(vif)->MView_InputValue(QString::fromUtf8(name), 100), 0) << "the view changes nothing";
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(View()->Selection(), (SelSizeRect{10, 20, 100, 50}));
    }
}

TEST_F(SelectionSizeTest, WithoutASelectionTheFieldsShowZeroAndNothingGetsSelected) {
    OpenPicture(64, 48, {});
    for (const bool ok : {true, false}) {
        ASSERT_TRUE(RunDialog(1, [&](WinSelectionSize& d) {
            EXPECT_EQ(d.TFWidth()->text(), "0");
            EXPECT_EQ(d.TFHeight()->text(), "0");
            ok ? d.PBOk_Action() : d.PBCancel_Action();
        }));
        EXPECT_EQ(View()->Selection(), SelSizeRect{});
        EXPECT_EQ(Tab()->Selection, SelSizeRect{});
    }
}

TEST_F(SelectionSizeTest, CancelGivesBackASelectionReachingPastThePictureUnclipped) {
    OpenPicture(64, 48, {50, 40, 100, 100});
    ASSERT_TRUE(RunDialog(3, [&](WinSelectionSize& d) {
        Type(d.TFWidth(), QStringLiteral("4"));
        // The preview clips the side that was not typed too: 40 + 100 passes 48, so the height
        // shrinks to 8, while 50 + 4 fits within 64.
        EXPECT_EQ(View()->Selection(), (SelSizeRect{50, 40, 4, 8}));
        d.PBCancel_Action();
    }));
    EXPECT_EQ(View()->Selection(), (SelSizeRect{50, 40, 100, 100}));
}

TEST_F(SelectionSizeTest, WidePicturesTakeSevenDigitsAndNoMore) {
    OpenPicture(13000, 4, {});
    ASSERT_TRUE(RunDialog(3, [&](WinSelectionSize& d) {
        // Without a selection the height starts at 0, and a zero side clears the whole rectangle,
        // so a width alone would leave nothing.
        Type(d.TFHeight(), QStringLiteral("4"));
        Type(d.TFWidth(), QStringLiteral("123456789"));
        EXPECT_EQ(d.TFWidth()->text(), "1234567");
        Type(d.TFWidth(), QStringLiteral("12x000"));
        EXPECT_EQ(d.TFWidth()->text(), "12000") << "only digits go in";
        d.PBOk_Action();
    }));
    EXPECT_EQ(View()->Selection(), (SelSizeRect{0, 0, 12000, 4}));
}

TEST_F(SelectionSizeTest, TheRealModalShowEndsWithItsButtonsAndTheDialogGoes) {
    OpenPicture(64, 48, {1, 2, 3, 4});
    for (const bool ok : {true, false}) {
        bool clicked = false;
        // Queued before the dialog opens, because OpenSelectionInput does not return until the
        // dialog ends; the timer fires in the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* d = Window(vif)->findChild<WinSelectionSize*>();
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(d->isVisible());
            Type(d->TFWidth(), QStringLiteral("10"));
            (ok ? d->PBOk() : d->PBCancel())->click();
            clicked = true;
        });
        Window(vif)->OpenSelectionInput(3);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(View()->Selection(), (ok ? SelSizeRect{1, 2, 10, 4} : SelSizeRect{1, 2, 3, 4}));
        // Lets deferred deletes run before the search, which would otherwise still find a dialog
        // waiting for its deletion.
        Settle();
        EXPECT_EQ(Window(vif)->findChild<WinSelectionSize*>(), nullptr) << "each request has its own dialog";
        // The OK round leaves a width of 10; the Cancel round needs the 3 back.
        Tab()->Selection = {1, 2, 3, 4};
        vif->Redraw();
    }
}

TEST_F(SelectionSizeTest, AViewWithoutAPictureOpensNothing) {
    vif = PictureViewerInterface::New(nullptr);
    EXPECT_FALSE(RunDialog(1, [](WinSelectionSize& d) { d.PBOk_Action(); }));

    WinSelectionSize dialog;
    MivoImgView empty;
    // Called directly, with neither a parent nor a picture: the dialog must return without showing
    // and without taking the view as its preview.
    dialog.ShowModalWithin(nullptr, &empty, 1);
    EXPECT_TRUE(dialog.PreviewView.isNull());
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
} // namespace kavio::viewer_test
