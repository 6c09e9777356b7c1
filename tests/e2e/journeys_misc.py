"""Journeys of the window stacking: a filter's preview window stays below its
dialog and neither stays minimized while the dialog runs, no other modal
window stays minimized either, minimized windows come back when they are
brought forward, and the information window, made active by its command,
closes with its own keys."""

import os
import re
import subprocess
import time

from harness import COLOURS, JourneyError, read_bytes, solid, wait_until, write_png
from journeys import Journey


class MiscJourney(Journey):

    # -- shared steps

    def minimized(self, window):
        """Whether the window manager keeps the window minimized (iconic)."""
        state = self.session.x(["xprop", "-id", str(window), "WM_STATE"], check=False).decode()
        return "Iconic" in state

    def minimize(self, window):
        s = self.session
        s.x(["xdotool", "windowminimize", "--sync", str(window)])
        wait_until(lambda: self.minimized(window), "window %d minimized" % window)

    def minimized_comes_back(self, minimized, front, window, name):
        """Minimizes a window as its title bar's button does (openbox
        minimizes with it the windows it belongs to and those that belong to
        it): once the window manager has made it iconic, it must be back, the
        modal window `front` the active one above the folder window, none of
        them left minimized."""
        s = self.session
        seen = os.path.join(s.root, "state-of-%d" % minimized)
        with open(seen, "wb") as out:
            spy = subprocess.Popen(["xprop", "-spy", "-id", str(minimized), "WM_STATE"], env=s.env(), stdout=out,
                                   stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: b"Normal" in read_bytes(seen), "the watch on the %s's state" % name)
            # The watch reads the state after each change: a program that
            # restores the window at once may be read back as Normal both
            # times, so a change seen at all is the minimize done.
            changes = read_bytes(seen).count(b"window state:")
            s.x(["xdotool", "windowminimize", str(minimized)])
            wait_until(lambda: b"Iconic" in read_bytes(seen) or read_bytes(seen).count(b"window state:") > changes,
                       "the %s minimized" % name)
        finally:
            spy.terminate()
            spy.wait()
        wait_until(lambda: not any(self.minimized(w) for w in (minimized, front, window)) and s.active() == front
                   and s.above(front, window),
                   "the %s back in front with its window after minimizing it" % name)
        s.screenshot("back-after-minimizing-" + name.replace(" ", "-"))

    def start_in(self, name, pictures):
        """Starts kavio on a new folder of the home holding the pictures, each
        of its own colour; answers the folder and its window once the
        thumbnails show."""
        s = self.session
        folder = s.path(name)
        os.makedirs(folder)
        for i, picture in enumerate(pictures):
            write_png(os.path.join(folder, picture), 320, 240, solid(COLOURS[i]))
        s.start(folder)
        window = self.folder_window(name)
        self.thumbnails_shown(window, COLOURS[:len(pictures)], 40)
        return folder, window

    def open_picture(self, title, name):
        s = self.session
        shown = s.wait_probe("^%s$" % title, lambda w: w.find("cell", "^%s$" % re.escape(name)), "the cell of " + name)
        s.click_widget(shown.find("cell", "^%s$" % re.escape(name))[0], double=True)

    def blur_dialog_open(self):
        """Starts in a folder of one picture, selects it and opens Image >
        Blur...; answers the folder window, the preview, the dialog and the
        dialog's probe, once the dialog stands above its preview. (xdotool
        matches titles ignoring case: the folder is not named "preview".)"""
        s = self.session
        folder = s.path("filters")
        os.makedirs(folder)
        write_png(os.path.join(folder, "a.png"), 640, 480, solid(COLOURS[0]))
        s.start(folder)
        window = self.folder_window("filters")
        self.thumbnails_shown(window, COLOURS[:1], 40)
        shown = s.wait_probe("^filters$", lambda w: w.find("cell", "^a\\.png$"), "the cell of a.png")
        s.click_widget(shown.find("cell", "^a\\.png$")[0])
        self.wait_selected("filters", ["a.png"], "the picture selected")
        s.menu("^filters$", "Image", re.escape("Blur..."))
        preview = s.wait_window("^Preview$", "the preview window")
        dialog_probe = s.wait_probe("", lambda w: w.get("active") and w.find("button", "^Cancel$"), "the Blur dialog")
        dialog = s.wait_window("^%s$" % re.escape(dialog_probe.title), "the dialog's window")
        wait_until(lambda: s.above(dialog, preview), "the dialog above its preview")
        return window, preview, dialog, dialog_probe

    def stays(self, condition, seconds, what):
        """Fails as soon as condition() no longer holds within `seconds`."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if not condition():
                raise JourneyError("no longer %s" % what)
            time.sleep(0.1)

    # -- journeys

    def test_misc_filter_preview_stays_below_its_dialog(self):
        s = self.session
        window, preview, dialog, dialog_probe = self.blur_dialog_open()
        s.screenshot("opened")

        # A click on the preview where the dialog does not cover it: the
        # dialog stays above it, whole on the screen.
        px, py, pw, ph = s.frame(preview)
        dx, dy, dw, dh = s.frame(dialog)
        spot = next(((x, y) for y in range(py + 40, py + ph - 10, 20) for x in range(px + 10, px + pw - 10, 20)
                     if not (dx <= x < dx + dw and dy <= y < dy + dh)), None)
        self.assertIsNotNone(spot, "the dialog %s covers its preview %s whole" % ((dx, dy, dw, dh), (px, py, pw, ph)))
        s.click_at(*spot)
        self.stays(lambda: s.above(dialog, preview), 2, "the dialog above its preview after a click on the preview")
        s.screenshot("preview-clicked")

        # The dialog still takes the user's answer.
        s.click_widget(s.wait_probe("^%s$" % re.escape(dialog_probe.title), lambda w: w.find("button", "^Cancel$"),
                                    "the dialog's Cancel button").find("button", "^Cancel$")[0])
        s.wait_no_window("^Preview$", "the preview to close with its dialog")
        self.quit_program(window)

    def test_misc_minimized_windows_come_forward(self):
        s = self.session
        _folder, window = self.start_in("pictures", ["a.png", "b.png"])

        def in_front(viewer, title, what):
            wait_until(lambda: not self.minimized(viewer) and s.title(viewer) == title and s.active() == viewer
                       and s.above(viewer, window), what)

        s.activate(window)
        self.open_picture("pictures", "a.png")
        viewer = s.wait_window("^Kavio a\\.png$", "the picture window")
        in_front(viewer, "Kavio a.png", "the picture window in front")

        # A picture opened into a minimized picture window brings it back.
        self.minimize(viewer)
        s.activate(window)
        self.open_picture("pictures", "b.png")
        in_front(viewer, "Kavio b.png", "the minimized picture window back in front with the second picture")
        s.screenshot("opened-into-minimized")

        # So does its tab chosen in the Window menu.
        self.minimize(viewer)
        s.activate(window)
        s.menu("^pictures$", "Window", "\\s*a\\.png")
        in_front(viewer, "Kavio a.png", "the minimized picture window back in front after the Window menu")

        # And a minimized folder window chosen in the picture window's Window
        # menu.
        self.minimize(window)
        s.menu("^Kavio a\\.png$", "Window", "\\s*pictures")
        wait_until(lambda: not self.minimized(window) and s.active() == window and s.above(window, viewer),
                   "the minimized folder window back in front after the Window menu")
        s.screenshot("folder-window-back")
        # Quitting asks about the picture window's two pictures.
        s.key("ctrl+q", window=window)
        question = s.wait_probe("", lambda w: w.find("button", "^OK$") and w.find("label", "Close all"),
                                "the question about the open pictures")
        s.click_widget(question.find("button", "^OK$")[0])
        self.assertEqual(s.wait_exit("kavio to quit"), 0)

    def test_misc_items_leaving_the_trash_take_their_entries(self):
        s = self.session
        back = s.path("data", "back")
        os.makedirs(back)
        folder, window = self.start_in("pics", ["a.png", "b.png"])

        def select(title, name):
            shown = s.wait_probe("^%s$" % title, lambda w: w.find("cell", "^%s$" % re.escape(name)),
                                 "the cell of " + name)
            s.click_widget(shown.find("cell", "^%s$" % re.escape(name))[0])
            self.wait_selected(title, [name], name + " selected")

        first_place = s.wait_probe("^pics$", lambda w: w.find("cell", "^a\\.png$"),
                                   "the cell of a.png").find("cell", "^a\\.png$")[0].rect[:2]
        for name in ["a.png", "b.png"]:
            select("pics", name)
            s.menu("^pics$", "File", "Move to Trash")
            wait_until(lambda: not os.path.exists(os.path.join(folder, name)), name + " gone from its folder")
            # And from the grid. Until the grid's next paint the other cells
            # stand (and take clicks) where they stood; on a busy machine
            # that paint may come late: the next cell is clicked once it
            # stands in the first place.
            s.wait_probe("^pics$", lambda w, name=name: not w.find("cell", "^%s$" % re.escape(name)) and
                         all(c.rect[:2] == first_place for c in w.find("cell", "")[:1]),
                         name + " gone from the grid and the grid drawn again")
        self.assertEqual(sorted(s.trash_list()), [os.path.join(folder, "a.png"), os.path.join(folder, "b.png")])

        # In the Trash window Move to Trash is not offered.
        s.menu("^pics$", "Go", "Trash")
        select("Trash", "a.png")
        self.see_disabled("^Trash$", "File", "Move to Trash", "trash-file-menu")

        # Dragged from the Trash window onto a folder of its folder tree: the
        # picture is there, its trash entry gone with it; the other stays in
        # the trash with its entry. (The tree shows the trash's own folder
        # open: the target lies beside it.)
        self.drag_cell_to_tree("^Trash$", "^a\\.png$", "back", "the trashed picture")
        wait_until(lambda: os.path.exists(os.path.join(back, "a.png")), "a.png moved out of the trash")
        wait_until(lambda: s.trash_list() == [os.path.join(folder, "b.png")], "a.png's trash entry gone")
        s.wait_probe("^Trash$", lambda w: not w.find("cell", "^a\\.png$") and w.find("cell", "^b\\.png$"),
                     "the Trash window listing b.png alone")
        s.screenshot("dragged-out")
        self.quit_program(window)

    def test_misc_a_trash_entry_that_cannot_go_is_told_and_goes_later(self):
        """A picture dragged out of the Trash whose entry there cannot be
        removed (its folder made immutable) is told; the entry goes the
        next time the Trash is read once it can."""
        s = self.session
        back = s.path("data", "back")
        os.makedirs(back)
        folder, window = self.start_in("pics", ["a.png", "b.png"])
        s.key("ctrl+a", window=window)
        self.wait_selected("pics", ["a.png", "b.png"], "both pictures selected")
        s.menu("^pics$", "File", "Move to Trash")
        wait_until(lambda: os.listdir(folder) == [], "both pictures gone from their folder")
        info = os.path.join(s.home, "data", "Trash", "info")
        if subprocess.run(["chattr", "+i", info], capture_output=True).returncode != 0:
            self.skipTest("no immutable folders here (chattr +i needs root and a file system that keeps the flag)")
        try:
            s.menu("^pics$", "Go", "Trash")
            self.drag_cell_to_tree("^Trash$", "^a\\.png$", "back", "the trashed picture")
            wait_until(lambda: os.path.exists(os.path.join(back, "a.png")), "a.png moved out of the trash")
            box = s.wait_probe("", lambda w: any("could not be removed" in t for t in w.texts("label")),
                               "the message about the entry left")
            s.screenshot("entry-left-told")
            self.assertTrue(any("a.png" in t for t in box.texts("label")), box)
            s.click_widget(box.find("button", "^OK$")[0])
            self.assertIn("(no file) " + os.path.join(folder, "a.png"), s.trash_list())
        finally:
            subprocess.run(["chattr", "-i", info], check=True)
        # The Trash read again (b.png dragged out too): both entries go.
        self.drag_cell_to_tree("^Trash$", "^b\\.png$", "back", "the other trashed picture")
        wait_until(lambda: os.path.exists(os.path.join(back, "b.png")), "b.png moved out of the trash")
        wait_until(lambda: s.trash_list() == [], "both entries gone")
        self.assertEqual(sorted(os.listdir(back)), ["a.png", "b.png"])
        self.quit_program(window)

    def test_misc_rename_in_the_trash_onto_a_taken_name(self):
        """In the Trash window an item renamed onto the name of another
        trashed item takes the next free name, as in any folder, and its
        entry goes with it: each item keeps an entry of its own, so each
        can still go back to its folder."""
        s = self.session
        folder, window = self.start_in("bin", ["a.png", "b.png"])
        s.key("ctrl+a", window=window)
        self.wait_selected("bin", ["a.png", "b.png"], "both pictures selected")
        s.menu("^bin$", "File", "Move to Trash")
        wait_until(lambda: os.listdir(folder) == [], "both pictures gone from their folder")
        trash = os.path.join(s.home, "data", "Trash")
        kept = {name: read_bytes(os.path.join(trash, "files", name)) for name in ["a.png", "b.png"]}

        s.menu("^bin$", "Go", "Trash")
        shown = s.wait_probe("^Trash$", lambda w: w.find("cell", "^b\\.png$"), "the Trash window listing b.png")
        s.click_widget(shown.find("cell", "^b\\.png$")[0])
        self.wait_selected("Trash", ["b.png"], "b.png selected in the Trash window")
        s.key("Return", window=s.wait_window("^Trash$", "the Trash window"))
        editor = s.wait_probe("", lambda w: w.find("edit", "^b\\.png$"), "the name editor")
        s.fill("^%s$" % re.escape(editor.title), lambda w: (w.find("edit", "") or [None])[0], "a.png",
               "the name editor")
        s.key("Return")
        s.wait_probe("^Trash$", lambda w: w.find("cell", "^a_2\\.png$") and w.find("cell", "^a\\.png$"),
                     "the Trash window listing a.png and the renamed a_2.png")
        self.assertEqual(sorted(os.listdir(os.path.join(trash, "files"))), ["a.png", "a_2.png"])
        self.assertEqual(sorted(os.listdir(os.path.join(trash, "info"))), ["a.png.trashinfo", "a_2.png.trashinfo"])
        self.assertEqual(read_bytes(os.path.join(trash, "files", "a.png")), kept["a.png"])
        self.assertEqual(read_bytes(os.path.join(trash, "files", "a_2.png")), kept["b.png"])
        # a.png's entry is untouched; the renamed item's entry went with it and
        # puts it back under the name it has now, beside a.png.
        self.assertEqual(sorted(s.trash_list()), [os.path.join(folder, "a.png"), os.path.join(folder, "a_2.png")])
        self.thumbnails_shown(s.wait_window("^Trash$", "the Trash window"), COLOURS[:2], 40)
        s.screenshot("renamed-in-the-trash")
        self.quit_program(window)

    def test_misc_info_window_closes_with_its_own_keys(self):
        """Ctrl+W and Escape typed in the information window close it; the
        folder window behind it stays, and the program runs on."""
        s = self.session
        _folder, window = self.start_in("keys", ["a.png"])
        for key in ("ctrl+w", "Escape"):
            s.key("Left", window=window)
            self.wait_selected("keys", ["a.png"], "the picture selected")
            s.key("ctrl+i")
            info = s.wait_window("^a\\.png Info$", "the information window")
            s.activate(info)
            s.wait_probe("^a\\.png Info$", lambda w: w.get("active"), "the information window in front")
            s.screenshot("info-before-" + key)
            s.key(key)
            s.wait_no_window("^a\\.png Info$", "the information window to close after " + key)
            self.stays(lambda: s.running() and s.windows("^keys$"), 1.5,
                       "the folder window open after %s in the information window" % key)
            s.screenshot("info-closed-" + key)
        self.quit_program(window)

    def test_misc_info_window_shown_by_its_command_takes_the_keys(self):
        """Ctrl+I makes the information window the active one: Ctrl+W or
        Escape typed next, with no click between, closes it and not the
        folder window behind it (the program's last window, which would
        quit). Made active, it still follows the folder window's
        selection."""
        s = self.session
        _folder, window = self.start_in("shown", ["a.png", "b.png"])

        def select(name):
            shown = s.wait_probe("^shown$", lambda w: w.find("cell", "^%s$" % re.escape(name)), "the cell of " + name)
            s.click_widget(shown.find("cell", "^%s$" % re.escape(name))[0])
            self.wait_selected("shown", [name], name + " selected")

        for key in ("ctrl+w", "Escape"):
            select("a.png")
            s.key("ctrl+i")
            s.wait_probe("^a\\.png Info$", lambda w: w.get("active"), "the information window active after Ctrl+I")
            info = s.wait_window("^a\\.png Info$", "the information window")
            wait_until(lambda: s.active() == info, "the window manager's keys on the information window")
            s.screenshot("info-active-before-" + key)
            s.key(key)
            s.wait_no_window("^a\\.png Info$", "the information window to close after " + key)
            self.stays(lambda: s.running() and s.windows("^shown$"), 1.5,
                       "the folder window open after Ctrl+I then %s" % key)

        # Active, it follows a click on another picture of the folder window.
        select("a.png")
        s.key("ctrl+i")
        s.wait_probe("^a\\.png Info$", lambda w: w.get("active"), "the information window active again")
        select("b.png")
        s.wait_window("^b\\.png Info$", "the information window following the selection to b.png")
        s.screenshot("info-follows-selection")
        self.quit_program(window)

    def test_misc_print_settings_stand_above_the_information_window(self):
        """The information window floats above the folder window but gives
        way to Print Settings while the user works there: its Cancel is not
        covered, and a click on it cancels. Back in the folder window, the
        information window floats again."""
        s = self.session
        _folder, window = self.start_in("printing", ["a.png"])
        shown = s.wait_probe("^printing$", lambda w: w.find("cell", "^a\\.png$"), "the cell of a.png")
        s.click_widget(shown.find("cell", "^a\\.png$")[0])
        self.wait_selected("printing", ["a.png"], "a.png selected")
        s.key("ctrl+i")
        info = s.wait_window("^a\\.png Info$", "the information window")
        # File > Print Image... (Ctrl+P): the page set up first (no printer
        # was set up yet), then the Print Settings window.
        s.key("ctrl+p", window=window)
        s.wait_probe("^Page Setup$", lambda w: w.get("active") and w.find("button", "OK"), "the page setup")
        s.key("Return")
        settings = s.wait_window("^Print Settings$", "the Print Settings window")
        wait_until(lambda: s.above(settings, info), "Print Settings above the information window")
        s.screenshot("print-settings-over-info")
        probe = s.wait_probe("^Print Settings$", lambda w: w.find("button", "^Cancel$"), "the Cancel button")
        s.click_widget(probe.find("button", "^Cancel$")[0])
        s.wait_no_window("^Print Settings$", "Print Settings closed by its Cancel")
        s.activate(window)
        wait_until(lambda: s.above(info, window), "the information window above the folder window again")
        self.quit_program(window)

    def test_misc_filter_dialog_and_preview_come_back_when_minimized(self):
        """A filter's dialog holds the program while it runs: neither it nor
        its preview window stays minimized, and the dialog still takes the
        user's answer; the folder window takes keys afterwards."""
        s = self.session
        window, preview, dialog, dialog_probe = self.blur_dialog_open()

        for minimized, name in ((preview, "preview"), (dialog, "dialog")):
            self.minimized_comes_back(minimized, dialog, window, "filter " + name)
            wait_until(lambda: s.windows("^Preview$") and s.above(dialog, preview),
                       "the dialog above its preview after minimizing the " + name)

        s.click_widget(s.wait_probe("^%s$" % re.escape(dialog_probe.title), lambda w: w.find("button", "^Cancel$"),
                                    "the dialog's Cancel button").find("button", "^Cancel$")[0])
        s.wait_no_window("^Preview$", "the preview to close with its dialog")
        self.quit_program(window)

    def test_misc_modal_windows_come_back_when_minimized(self):
        """A minimized modal window would hold the program out of sight: the
        copy and move question, a plain message box, the chooser and the
        dialogs of a new plug-in each come back in front when minimized, and
        still take the user's answer; the folder window takes clicks
        afterwards."""
        s = self.session
        held = s.path("held")
        os.makedirs(held)
        write_png(os.path.join(held, "a.png"), 32, 32, solid(COLOURS[2]))
        kept = read_bytes(os.path.join(held, "a.png"))
        folder, window = self.start_in("modal", ["a.png", "b.png"])

        # A.png dragged onto the folder holding one of that name: the move's
        # question.
        shown = s.wait_probe("^modal$", lambda w: w.find("cell", "^a\\.png$") and w.find("item", "^held$"),
                             "the cell of a.png and the folder held")
        s.click_widget(shown.find("cell", "^a\\.png$")[0])
        self.wait_selected("modal", ["a.png"], "a.png selected")
        self.drag_cell_to_tree("^modal$", "^a\\.png$", "held", "a.png")
        question = s.wait_window("^Kavio : Move$", "the move's question")
        self.minimized_comes_back(question, question, window, "move question")
        answer = s.wait_probe("^Kavio : Move$", lambda w: w.find("button", "^Abort$"), "the question's Abort")
        s.click_widget(answer.find("button", "^Abort$")[0])
        s.wait_no_window("^Kavio : Move$", "the question to close")
        self.assertEqual(read_bytes(os.path.join(held, "a.png")), kept)
        self.assertTrue(os.path.exists(os.path.join(folder, "a.png")))

        # A plain message box: the Help menu's website, which is not set.
        s.menu("^modal$", "Help", "Open Kavio Website")
        box = s.wait_probe("", lambda w: w.find("label", "^No Kavio website is set") and w.find("button", "^OK$"),
                           "the message box")
        box_window = s.xid_of(box)
        self.minimized_comes_back(box_window, box_window, window, "message box")
        box = s.wait_probe("", lambda w: w.find("label", "^No Kavio website is set") and w.find("button", "^OK$"),
                           "the message box back")
        s.click_widget(box.find("button", "^OK$")[0])
        wait_until(lambda: not any(w.find("label", "^No Kavio website is set") for w in s.probe()),
                   "the message box to close")

        # A new plug-in: its name's chooser, its settings and its dialog.
        s.menu("^modal$", "Image", "Plug-ins", r"Create New Plug-in\.\.\.")
        chooser = s.wait_window("^Save As$", "the new plug-in's name")
        self.minimized_comes_back(chooser, chooser, window, "chooser")
        chosen = s.wait_probe("^Save As$", lambda w: w.find("button", "^&Save$"), "the chooser's Save")
        s.click_widget(chosen.find("button", "^&Save$")[0])
        elements = s.wait_probe("^Edit Plug-in Settings$", lambda w: w.find("button", "^Create the Plug-in$"),
                                "the plug-in's settings")
        elements_window = s.xid_of(elements)
        self.minimized_comes_back(elements_window, elements_window, window, "plug-in settings")
        elements = s.wait_probe("^Edit Plug-in Settings$", lambda w: w.find("button", "^Create the Plug-in$"),
                                "the plug-in's settings back")
        s.click_widget(elements.find("button", "^Create the Plug-in$")[0])
        dialog = s.wait_window("^New Plug-in$", "the new plug-in's dialog")
        self.minimized_comes_back(dialog, dialog, window, "plug-in dialog")
        shown = s.wait_probe("^New Plug-in$", lambda w: w.find("button", "^Cancel$"), "the dialog's Cancel")
        s.click_widget(shown.find("button", "^Cancel$")[0])
        s.wait_no_window("^New Plug-in$", "the plug-in's dialog to close")

        # The folder window takes clicks again.
        s.activate(window)
        shown = s.wait_probe("^modal$", lambda w: w.find("cell", "^b\\.png$"), "the cell of b.png")
        s.click_widget(shown.find("cell", "^b\\.png$")[0])
        self.wait_selected("modal", ["b.png"], "b.png selected by a click after the modal windows")
        self.quit_program(window)

# The loader collects every journey a class has, inherited ones too: this
# class runs only its own.
for _name in dir(Journey):
    if _name.startswith("test") and _name not in vars(MiscJourney):
        setattr(MiscJourney, _name, None)
