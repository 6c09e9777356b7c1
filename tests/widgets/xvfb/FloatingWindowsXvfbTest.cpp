// Floating and transparent windows on a real X server (run inside xvfb-run):
// what reaches the X server, and the keyboard focus when they show.
#include "widgets/windows/BorderlessFloatWindow.h"
#include "widgets/windows/TransparentWindow.h"
#include "widgets/windows/WindowTranslucency.h"

#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <cstdlib>
#include <vector>

using namespace kavio;

namespace {

// Null on any platform but xcb, which is what SetUp() tests for. Qt owns the connection, so
// callers must not close it.
xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(const char* name) {
    xcb_connection_t* c = Connection();
    // The 0 means the atom is created when the server does not know the name yet. The call waits
    // for the reply, which xcb allocates and the caller must free.
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The 32-bit items of a window property.
std::vector<uint32_t> Property(WId window, xcb_atom_t property) {
    xcb_connection_t* c = Connection();
    // Reads at most 64 items from the start of the property, of any type, and the first 0 leaves
    // the property in place.
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window), property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    std::vector<uint32_t> items;
    // A property that is not set comes back with format 0, so it yields an empty vector, as does a
    // failed request.
    if (reply && reply->format == 32) {
        auto* data = static_cast<uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 36 bytes give 9 items. They are copied out because the reply is
        // freed below.
        items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

bool Contains(const std::vector<uint32_t>& items, uint32_t value) {
    return std::find(items.begin(), items.end(), value) != items.end();
}

// The focus as the server sees it, independent of what Qt believes is active.
xcb_window_t InputFocus() {
    xcb_connection_t* c = Connection();
    auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
}

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, so the helpers above can use the
        // connection without checking it for null.
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !Connection()) {
            GTEST_SKIP() << "no X server (platform " << QGuiApplication::platformName().toStdString() << ")";
        }
    }
};

} // namespace

TEST_F(XvfbTest, FloatingAndTransparentWindowsShowWithoutTakingTheFocus) {
    QWidget owner;
    auto* edit = new QLineEdit(&owner);
    owner.setGeometry(50, 50, 400, 300);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    edit->setFocus();
    // The starting point for the later checks: the server must already give the focus to the
    // owner, or finding it there afterwards would prove nothing.
    ASSERT_EQ(InputFocus(), xcb_window_t(owner.winId()));

    BorderlessFloatWindow list(&owner);
    list.setGeometry(80, 120, 200, 150);
    list.Show();
    TransparentWindow balloon;
    balloon.setGeometry(100, 100, 160, 90);
    balloon.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&balloon));
    // A focus change could arrive after the windows are exposed, so events get another 100 ms to
    // be handled before the focus is compared.
    QTest::qWait(100);

    EXPECT_EQ(QApplication::activeWindow(), &owner);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(InputFocus(), xcb_window_t(owner.winId()));
    // Typing still reaches the field.
    QTest::keyClick(owner.windowHandle(), Qt::Key_K);
    EXPECT_EQ(edit->text(), "k");

    // What the X server and a window manager are told.
    const xcb_atom_t utility = Atom("_NET_WM_WINDOW_TYPE_UTILITY");
    for (QWidget* w : {static_cast<QWidget*>(&list), static_cast<QWidget*>(&balloon)}) {
        const std::vector<uint32_t> hints = Property(w->winId(), XCB_ATOM_WM_HINTS);
        // An assertion rather than an expectation, because the next lines index the first two
        // items: the flags word, then the input field.
        ASSERT_GE(hints.size(), 2u);
        EXPECT_TRUE(hints[0] & 1u);  // InputHint present...
        EXPECT_EQ(hints[1], 0u);     // ...and no input wanted
        EXPECT_TRUE(Contains(Property(w->winId(), Atom("_NET_WM_WINDOW_TYPE")), utility));
    }
    // Compared as a whole list: exactly one item, the owner's window id.
    EXPECT_EQ(Property(list.winId(), XCB_ATOM_WM_TRANSIENT_FOR),
              std::vector<uint32_t>{uint32_t(owner.winId())});
    // The state property is a list of atoms, so membership is tested. Only the transparent window
    // asks to stay above everything; the list stays above its owner through the transient hint
    // alone.
    EXPECT_TRUE(Contains(Property(balloon.winId(), Atom("_NET_WM_STATE")), Atom("_NET_WM_STATE_ABOVE")));
    EXPECT_FALSE(Contains(Property(list.winId(), Atom("_NET_WM_STATE")), Atom("_NET_WM_STATE_ABOVE")));
}

TEST_F(XvfbTest, TransparentWindowIsOpaqueUnlessACompositorRuns) {
    // A bare X server has no compositing manager.
    ASSERT_FALSE(WindowTranslucencyAvailable());
    {
        TransparentWindow opaque;
        EXPECT_FALSE(opaque.IsTranslucent());
        EXPECT_FALSE(opaque.testAttribute(Qt::WA_TranslucentBackground));
        // Without a compositor the window fills its own background instead of leaving it
        // see-through.
        EXPECT_TRUE(opaque.autoFillBackground());
    }

    // Play compositor: own the compositing manager selection of screen 0.
    xcb_connection_t* c = Connection();
    // The iterator starts at the first screen, number 0, which matches the S0 suffix of the
    // selection name used below.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t owner = xcb_generate_id(c);
    // A 1 by 1 input-only window that is never mapped: it exists just to own the selection.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, owner, Atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
    // xcb buffers requests, so the flush sends them on before availability is asked again.
    xcb_flush(c);
    EXPECT_TRUE(WindowTranslucencyAvailable());
    {
        // Built after the selection has an owner; translucency is already settled when the
        // constructor returns, without a show.
        TransparentWindow clear;
        EXPECT_TRUE(clear.IsTranslucent());
        EXPECT_TRUE(clear.testAttribute(Qt::WA_TranslucentBackground));
    }
    xcb_destroy_window(c, owner); // the selection goes with its owner
    xcb_flush(c);
    // False, true, then false again within one process: the answer follows the current selection
    // owner and is not remembered from the first call.
    EXPECT_FALSE(WindowTranslucencyAvailable());
}
