// The folder window as built: frame, members, their designed state, edge
// locks, stacking and tab order; and the splitter's painting.
#include "WinTabFixture.h"

#include "support/ScopedLanguage.h"

#include "folderview/panels/SideFilePreview.h"
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/panels/single/KavioSingleViewPanel.h"
#include "folderview/tabs/FolderViewerDirTree.h"
#include "folderview/tabs/FolderViewerTabBar.h"
#include "folderview/toolbar/FolderViewerToolBar.h"
#include "folderview/window/BevelButton.h"
#include "folderview/window/FolderViewerSep.h"
#include "messages/MC.h"
#include "search/IncrementalFileSearch.h"
#include "style/KavioStyle.h"
#include "widgets/controls/SmoothSlider.h"
#include "widgets/lists/KavioFolderListbox.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

namespace kavio::window_test {
namespace {

using LayoutTest = WinTabFixture;

// The expected names, taken from the table itself in its order, for comparison with what a window
// really built.
QStringList TableNames() {
    QStringList names;
    for (const WinTabFolderView::MemberSpec& spec : WinTabFolderView::MemberTable())
        names << QString::fromLatin1(spec.name);
    return names;
}

TEST_F(LayoutTest, NewWindowHasItsFrameAndTheMembersInTableOrder) {
    // Made without a viewer, so the values checked here come from construction alone.
    TestWinTab window;
    EXPECT_EQ(window.size(), QSize(573, 470));
    EXPECT_EQ(window.minimumSize(), QSize(480, 300));
    EXPECT_EQ(window.maximumSize(), QSize(32000, 32000));
    EXPECT_EQ(window.windowTitle(), MC::Kavio());
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));

    ASSERT_EQ(window.MemberNames().size(), 26);
    EXPECT_EQ(window.MemberNames(), TableNames());
    for (const QString& name : window.MemberNames()) {
        QObject* member = window.FindMember(name);
        // Stops the test at a missing member, since the next line uses the pointer.
        ASSERT_NE(member, nullptr) << name.toStdString();
        EXPECT_EQ(member->objectName(), name);
    }
    // The accessors answer the members of their classes.
    EXPECT_EQ(window.MPanelM(), window.FindMember(QStringLiteral("MPanelM")));
    // Parents matter for placement: members of the side bar and toolbar are positioned inside
    // those, while the separator lies directly on the contents.
    EXPECT_EQ(window.MDirList()->parentWidget(), window.MSidebar());
    EXPECT_EQ(window.TFSearch()->parentWidget(), window.MToolbar());
    EXPECT_EQ(window.MSideSep()->parentWidget(), window.Contents());

    EXPECT_EQ(window.FindMember(QStringLiteral("Nope")), nullptr);
    // The two failures differ: an unknown name throws NilObjectException, while a member that
    // exists but is not a label throws IllegalCastException. FindMember throws nothing and answers
    // null.
    EXPECT_THROW(window.MemberAs<QLabel>("Nope"), NilObjectException);
    EXPECT_THROW(window.MemberAs<QLabel>("MBack"), IllegalCastException);
}

// The captions keep their designed widths: in either language, with the
// fonts of this machine and the theme's, no label's text is cut.
TEST_F(LayoutTest, EveryLabelsCaptionFitsItsDesignedWidth) {
    for (const char* language : {"en", "ja"}) {
        // Has to be set before the window is built, because the captions are fetched then, and
        // stays in force until the end of this round.
        const test::ScopedLanguage scoped{QString::fromLatin1(language)};
        // Opened, so that the toolbar has given its labels the theme's font.
        const ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("A")));
        TestWinTab& window = *Win(viewer);
        for (QLabel* label : window.Contents()->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            // Measured with the label's own font, so a change of theme, font or translation that
            // makes a caption too wide fails here.
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
                << language << " " << label->objectName().toStdString() << " " << label->text().toStdString();
            // Keeps a caption from being made to fit by shrinking it too far. A font sized in
            // pixels reports -1 here and fails as well.
            EXPECT_GE(label->font().pointSizeF(), 7.5) << label->objectName().toStdString();
        }
    }
}

TEST_F(LayoutTest, MembersStartHiddenDisabledAndPressedAsDesigned) {
    TestWinTab window;
    // Only members hidden in their own right. isHidden() ignores the parents, so the search field
    // counts as not hidden although its toolbar is.
    const QStringList hidden{"MPanelM", "MTabbar", "MToolbar", "MSidebar", "MPreviewS", "MPanelS", "MScrollY"};
    const QStringList disabled{"MBack", "MPrev", "MUp"};
    for (const QString& name : window.MemberNames()) {
        auto* widget = qobject_cast<QWidget*>(window.FindMember(name));
        if (!widget) continue; // the timer
        EXPECT_EQ(widget->isHidden(), hidden.contains(name)) << name.toStdString();
        // Unlike isHidden(), isEnabled() also depends on the parents: disabling the toolbar would
        // make its other children fail here.
        EXPECT_EQ(widget->isEnabled(), !disabled.contains(name)) << name.toStdString();
    }
    EXPECT_TRUE(window.BBViewModeM()->Value());
    EXPECT_FALSE(window.BBViewModeS()->Value());
    EXPECT_TRUE(window.BBViewModeM()->isCheckable());
    EXPECT_FALSE(window.MBack()->isCheckable());
    // Without a focus policy, a click on the button leaves the keys with the widget that had them.
    EXPECT_EQ(window.MBack()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window.MIconSize()->value(), 100);
    EXPECT_EQ(window.MIconSize()->minimum(), 24);
    EXPECT_EQ(window.MIconSize()->maximum(), 512);
    EXPECT_EQ(window.STSize()->text(), QStringLiteral("100"));
    EXPECT_EQ(window.MScrollY()->maximum(), 100);
    EXPECT_EQ(window.MScrollY()->pageStep(), 20);

    // The labels keep their captions after their designed properties.
    EXPECT_EQ(window.StaticText3()->text(), MC::Search());
    EXPECT_EQ(window.STSize1()->text(), MC::ViewSize_c());
    EXPECT_EQ(window.StaticText21()->text(), MC::View());
    EXPECT_EQ(window.StaticText1()->text(), MC::Back());
    EXPECT_EQ(window.StaticText11()->text(), MC::Up());

    QTimer* timer = window.TimerContInitChecker();
    // Already running though the window was never shown: the 2 s count from construction.
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 2000);
}

TEST_F(LayoutTest, NestedMembersTakeWindowCoordinatesMappedIntoTheirParent) {
    TestWinTab window;
    // The side bar lies at (0, 90), so its children lose 90 in y: 283 becomes 193 and 307 becomes
    // 217. The toolbar lies at the origin and the separator sits on the contents, so their
    // rectangles are the same in both systems. The dummy's y of -53 with a height of 22 puts it
    // wholly above the visible area.
    struct Case {
        const char* name;
        QRect inWindow;
        QRect inParent;
    } cases[] = {
        {"MDirList", {0, 90, 126, 177}, {0, 0, 126, 177}},
        {"MSidebarSepV", {-1, 283, 127, 10}, {-1, 193, 127, 10}},
        {"MPreviewM", {0, 307, 125, 163}, {0, 217, 125, 163}},
        {"TFSearch", {421, 11, 132, 22}, {421, 11, 132, 22}},
        {"MSideSep", {132, 78, 10, 392}, {132, 78, 10, 392}},
        {"TF_Focus_Dummy", {0, -53, 80, 22}, {0, -53, 80, 22}},
    };
    for (const Case& c : cases) {
        auto* member = window.MemberAs<QWidget>(c.name);
        EXPECT_EQ(window.WindowRect(member), c.inWindow) << c.name;
        EXPECT_EQ(member->geometry(), c.inParent) << c.name;
    }
}

TEST_F(LayoutTest, LaterMembersLieAboveAndTheDummyLeadsTheTabOrder) {
    TestWinTab window;
    // Qt stacks siblings in the order of this list, the last one on top, so a higher index means
    // lying above.
    const QObjectList stack = window.Contents()->children();
    EXPECT_GT(stack.indexOf(window.MSideSep()), stack.indexOf(window.MPanelM()));
    EXPECT_GT(stack.indexOf(window.MScrollY()), stack.indexOf(window.MPanelS()));

    // The focus chain from the window: the dummy first, then the grid, the
    // scroll bar, and the toolbar's field only after them.
    QList<QWidget*> chain;
    // The focus chain is a ring that leads back to the window. The limit of 200 ends the loop if
    // it should not.
    for (QWidget* w = window.nextInFocusChain(); w != &window && chain.size() < 200; w = w->nextInFocusChain())
        chain << w;
    const auto at = [&](QWidget* w) { return chain.indexOf(w); };
    // indexOf gives -1 for a widget that is not in the chain. Once the dummy is known to be
    // present, each comparison below also proves that the next widget is.
    ASSERT_GE(at(window.TF_Focus_Dummy()), 0);
    EXPECT_LT(at(window.TF_Focus_Dummy()), at(window.MPanelM()));
    EXPECT_LT(at(window.MPanelM()), at(window.MScrollY()));
    EXPECT_LT(at(window.MScrollY()), at(window.TFSearch()));
    // Widgets may precede the dummy in the chain, but none of them may accept the Tab key; so the
    // dummy is the first stop.
    for (int i = 0; i < at(window.TF_Focus_Dummy()); ++i)
        EXPECT_EQ(chain[i]->focusPolicy() & Qt::TabFocus, 0) << chain[i]->objectName().toStdString();
}

// Shows the window and the members the viewer shows when it opens.
void ShowMembers(TestWinTab& window) {
    // Both bars are built hidden, and children of a hidden parent follow a new size only when it
    // is shown. Shown here, they follow each resize at once.
    window.show();
    window.MToolbar()->show();
    window.MSidebar()->show();
}

TEST_F(LayoutTest, LockedMembersFollowTheirParentsEdges) {
    TestWinTab window;
    ShowMembers(window);
    // Distance from the widget's right edge to its parent's. It uses x plus width because
    // QRect::right() is one pixel less.
    const auto rightGap = [&](QWidget* w) { return w->parentWidget()->width() - (w->x() + w->width()); };

    // The toolbar grows from 573 to 900. The search field ended at 421 + 132 = 553, a gap of 20;
    // locked to the right edge only, it keeps its width of 132 and moves to 748. The buttons are
    // locked to the left and stay.
    window.MToolbar()->resize(900, 58);
    EXPECT_EQ(rightGap(window.TFSearch()), 20);
    EXPECT_EQ(rightGap(window.StaticText3()), 64);
    EXPECT_EQ(window.TFSearch()->width(), 132);
    EXPECT_EQ(window.MBack()->x(), 135);
    EXPECT_EQ(window.BBViewModeS()->x(), 220);

    // The side bar widens from 125 to 200, and its children, locked at both sides, gain the same
    // 75: the list goes from 126 to 201 and the separator from 127 to 202. Their heights stay.
    window.MSidebar()->resize(200, 380);
    EXPECT_EQ(window.MDirList()->geometry(), QRect(0, 0, 201, 177));
    EXPECT_EQ(window.MSidebarSepV()->geometry(), QRect(-1, 193, 202, 10));
    EXPECT_EQ(window.MPreviewM()->width(), 200);
    EXPECT_EQ(window.MPreviewS()->width(), 200);

    // The window gets 130 higher, so the separator grows from 392 to 522. It keeps its x although
    // the window also gets wider, as its place is set by the side bar's width and not by the right
    // edge.
    window.resize(700, 600);
    EXPECT_EQ(window.MSideSep()->geometry(), QRect(132, 78, 10, 522));
    EXPECT_EQ(window.TF_Focus_Dummy()->geometry(), QRect(0, -53, 80, 22));
}

TEST_F(LayoutTest, AHiddenParentsChildrenFollowWhenItIsShown) {
    TestWinTab window;
    window.show();
    // Resized while hidden, so Qt holds the resize event back until the toolbar is shown. The
    // children must catch up then, or the search field would stay where it was designed.
    window.MToolbar()->resize(800, 58);
    EXPECT_TRUE(window.MToolbar()->isHidden());
    window.MToolbar()->show();
    // right() is x + width - 1, hence the extra 1: at a width of 800 the field's last pixel is
    // 779, and 800 - 779 - 1 = 20.
    EXPECT_EQ(window.MToolbar()->width() - window.TFSearch()->geometry().right() - 1, 20);
}

// ---------------------------------------------------------------- the splitter

QImage Painted(FolderViewerSep& sep, const QSize& size) {
    // Sets size, colours and line width by hand before painting, so the expected pixels do not
    // depend on the installed style.
    sep.resize(size);
    sep.FillColor = QColor(200, 200, 200);
    sep.LineColor = QColor(10, 20, 30);
    sep.LineWidth = 1;
    return sep.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(FolderViewerSepTest, PaintsFillLongEdgesAndACentredDot) {
    const QColor fill(200, 200, 200), line(10, 20, 30);
    // The longer side decides the direction: 10 x 100 is vertical, with lines at x = 0 and x = 9
    // and none at the short ends; 100 x 10 is the same turned round. The dot sits at half of each
    // side, (5, 50), and does not reach 10 pixels along to (5, 40).
    struct Probe {
        const char* what;
        QSize size;
        QPoint at;
        QColor expected;
    } probes[] = {
        {"vertical: fill", {10, 100}, {3, 20}, fill},
        {"vertical: left edge", {10, 100}, {0, 20}, line},
        {"vertical: right edge", {10, 100}, {9, 20}, line},
        {"vertical: no top edge", {10, 100}, {4, 0}, fill},
        {"vertical: dot centre", {10, 100}, {5, 50}, line},
        {"vertical: beside the dot", {10, 100}, {5, 40}, fill},
        {"horizontal: fill", {100, 10}, {20, 3}, fill},
        {"horizontal: top edge", {100, 10}, {20, 0}, line},
        {"horizontal: bottom edge", {100, 10}, {20, 9}, line},
        {"horizontal: no left edge", {100, 10}, {0, 4}, fill},
        {"horizontal: dot centre", {100, 10}, {50, 5}, line},
    };
    for (const Probe& p : probes) {
        // A new separator for each probe, so no size or state carries over from the one before.
        FolderViewerSep sep;
        const QImage image = Painted(sep, p.size);
        EXPECT_EQ(QColor(image.pixel(p.at)), p.expected) << p.what;
    }
}

TEST(FolderViewerSepTest, OpeningTakesTheStyleAndRaisesOpenOnce) {
    QWidget holder;
    // Owned by the holder, which deletes it at the end of the test.
    auto* sep = new FolderViewerSep(&holder);
    int opens = 0;
    QObject::connect(sep, &FolderViewerSep::Open, [&] { ++opens; });
    // Showing the holder shows the child and raises Open for the first time. The hide and show
    // after it must not raise it again, so the count stays at 1.
    holder.show();
    sep->hide();
    sep->show();
    EXPECT_EQ(opens, 1);
    // The fields are compared with the style read afresh, which proves that opening filled them
    // in.
    const KavioStyleRef style = KavioStyle::StyleForPackage(QStringLiteral("app.folderView.sep"));
    EXPECT_EQ(sep->FillColor, style->PropColor(QStringLiteral("fillColor")).ToQColor());
    EXPECT_EQ(sep->LineColor, style->PropColor(QStringLiteral("lineColor")).ToQColor());
    EXPECT_EQ(sep->LineWidth, style->PropInteger(QStringLiteral("lineWidth")));
}

} // namespace
} // namespace kavio::window_test

namespace kavio::window_test {
namespace {

// The members the viewer shows when it opens, at a status's places: a
// picture of the window for a look (KAVIO_SHOTS), and the search field's
// white field in it.
TEST_F(LayoutTest, ShownMembersDrawTheirDesignedLook) {
    ViewerInterfaceRef viewer = ViewerOn(NumberedFolder(QStringLiteral("A"), 12));
    TestWinTab* window = Win(viewer);
    window->resize(760, 520);
    window->show();
    for (QWidget* w : {static_cast<QWidget*>(window->MToolbar()), static_cast<QWidget*>(window->MTabbar()),
                       window->MSidebar(), static_cast<QWidget*>(window->MScrollY())})
        w->show();
    // Sizes are given by hand after the members are shown, so their children have followed by the
    // time the picture is taken.
    window->MToolbar()->resize(760, 58);
    window->MTabbar()->resize(760, 20);
    window->MSidebar()->setGeometry(0, 81, 200, 439);
    window->MSideSep()->move(200, 81);
    const QImage shot = window->grab().toImage();
    // Writes a file only when the variable is set; the checks below run either way.
    if (qEnvironmentVariableIsSet("KAVIO_SHOTS")) shot.save(qEnvironmentVariable("KAVIO_SHOTS") + "/folder-window.png");
    const QRect field = window->WindowRect(window->TFSearch());
    // The toolbar is as wide as the window, 760, and the field keeps its gap of 20. As right()
    // names the last pixel inside, that is 739.
    EXPECT_EQ(field.right(), 760 - 21);
    // A quarter of the field's width of 132 puts the probe 33 pixels right of the centre, still
    // well inside the frame.
    EXPECT_EQ(QColor(shot.pixel(field.center() + QPoint(field.width() / 4, 0))), QColor(Qt::white));
}

} // namespace
} // namespace kavio::window_test
