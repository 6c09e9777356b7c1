"""Journeys of quitting: the windows that hold unsaved work are asked first
(by Ctrl+Q, SIGTERM and a hang-up alike),
the window that asked stays in front after Cancel, the quit key works from a
modal dialog, and a quit after a long session ends the program at once."""

import os
import re
import shutil
import signal
import subprocess
import time

from harness import COLOURS, decode, gradient, near, pixel_of, solid, wait_until, write_png
from journeys import Journey


class QuitJourney(Journey):
    ALT_CLICKS = Journey.ALT_CLICKS | {"test_quit_1_typed_script_asks_first"}

    def wait_gone(self, label, what):
        wait_until(lambda: not any(w.find("label", label) for w in self.session.probe()), what)

    def test_quit_1_typed_script_asks_first(self):
        """A line typed in the script console, then Ctrl+Q: the console's
        close question comes before anything is saved. Cancel keeps the
        program and the line; Ctrl+Q again and Close ends the program, which
        saves its settings as on any quit."""
        s = self.session
        folder = s.path("typed")
        os.makedirs(folder)
        s.start(folder)
        window = self.folder_window("typed")
        line = 'KS_MsgBox("mine")'
        self.script_in_console(window, "typed", [line])
        typed = "^%s $" % re.escape(line)
        s.wait_probe("^KavioZBScript$", lambda w: w.find("edit", typed), "the typed line in the console")
        question = "^The script was edited"
        before = self.settings_time()

        s.key("ctrl+q")
        box = s.wait_probe("", lambda w: w.find("label", question), "the console's question")
        s.screenshot("question")
        self.assertTrue(box.find("button", "^Close$") and box.find("button", "^Cancel$"), box)
        s.click_widget(box.find("button", "^Cancel$")[0])
        self.wait_gone(question, "the question to close")
        console = s.wait_probe("^KavioZBScript$", lambda w: w.find("edit", typed), "the console with the line")
        self.assertTrue(s.running(), "kavio ended after Cancel")
        self.assertEqual(self.settings_time(), before, "the settings were saved by a cancelled quit")
        s.screenshot("kept")

        s.click_widget(console.find("edit", typed)[0])
        s.key("ctrl+q")
        box = s.wait_probe("", lambda w: w.find("label", question), "the console's question again")
        s.click_widget(box.find("button", "^Close$")[0])
        self.assertEqual(s.wait_exit("kavio to quit after Close"), 0)
        self.assertGreater(self.settings_time(), before)

    def plugin_files(self):
        """The settings document and the script file of the one plug-in in
        the library, or None while there is none."""
        for root, _dirs, files in os.walk(self.session.home):
            if "pluginsetting.ppref" in files and "script.zbs" in files:
                return os.path.join(root, "pluginsetting.ppref"), os.path.join(root, "script.zbs")
        return None

    def type_a_line_in_the_plugins_script(self):
        """From the new plug-in's dialog: Edit Script, and a line typed at
        the end of the script ("' mine")."""
        s = self.session
        dialog = s.wait_probe("^New Plug-in$", lambda w: w.find("button", "^Edit Script$"), "the plug-in's dialog")
        s.click_widget(dialog.find("button", "^Edit Script$")[0])
        code = s.wait_probe("^Script Editor$", lambda w: len(w.find("edit", "")) == 2, "the script editor")
        s.click_widget(code.find("edit", "")[-1])
        s.key("ctrl+End")
        s.type("' mine")
        s.wait_probe("^Script Editor$", lambda w: w.find("edit", "' mine$"), "the typed line")

    def test_quit_2_plugin_editors_ask(self):
        """A new plug-in: its element editor with an edited information text
        is asked by a quit (SIGTERM, the menu bar's keys do not reach a modal
        window): Cancel keeps the program and the text, Create saves it. Its
        script editor with a typed line is asked by Ctrl+Q: Cancel keeps the
        program, Ctrl+Q again and Save writes the script file and ends the
        program."""
        s = self.session
        folder = s.path("plug")
        os.makedirs(folder)
        s.start(folder)
        window = self.folder_window("plug")
        s.menu("^plug$", "Image", "Plug-ins", r"Create New Plug-in\.\.\.")
        chooser = s.wait_probe("^Save As$", lambda w: w.find("button", "^&Save$"), "the new plug-in's name")
        s.click_widget(chooser.find("button", "^&Save$")[0])
        elements = "^Edit Plug-in Settings$"
        s.fill(elements, lambda w: (w.find("edit", "") or [None])[-1], "Mine", "the plug-in's information text")

        settings_question = "^The plug-in’s settings have been edited"
        s.kavio.send_signal(signal.SIGTERM)
        box = s.wait_probe("", lambda w: w.find("label", settings_question), "the element editor's question")
        s.screenshot("elements-question")
        self.assertTrue(box.find("button", "^Save$") and box.find("button", "^Don’t Save$"), box)
        s.click_widget(box.find("button", "^Cancel$")[0])
        self.wait_gone(settings_question, "the question to close")
        editor = s.wait_probe(elements, lambda w: w.find("edit", "^Mine$"), "the element editor with its text")
        self.assertTrue(s.running(), "kavio ended after Cancel")
        s.click_widget(editor.find("button", "^Create the Plug-in$")[0])

        self.type_a_line_in_the_plugins_script()
        script_question = "^This script has been edited"
        s.key("ctrl+q")
        box = s.wait_probe("", lambda w: w.find("label", script_question), "the script editor's question")
        s.screenshot("script-question")
        s.click_widget(box.find("button", "^Cancel$")[0])
        self.wait_gone(script_question, "the question to close")
        # The user goes on where the question came from: the Script Editor
        # is in front and has the keys, the plug-in's dialog stays behind it.
        code = s.wait_probe("^Script Editor$", lambda w: w.find("edit", "' mine$"), "the editor with the line")
        self.assertTrue(s.running(), "kavio ended after Cancel")
        s.wait_active(code, "the Script Editor back in front after Cancel")
        behind = s.probe_window("^New Plug-in$")
        self.assertTrue(behind is None or s.above(s.xid_of(code), s.xid_of(behind)),
                        "the plug-in's dialog came over the Script Editor after Cancel")

        s.click_widget(code.find("edit", "' mine$")[0])
        s.key("ctrl+q", into=code)
        box = s.wait_probe("", lambda w: w.find("label", script_question), "the script editor's question again")
        s.click_widget(box.find("button", "^Save$")[0])
        self.assertEqual(s.wait_exit("kavio to quit after Save"), 0)
        document, script = self.plugin_files()
        with open(script, encoding="utf-8") as text:
            self.assertTrue(text.read().rstrip("\n").endswith("' mine"))
        with open(document, encoding="utf-8") as text:
            self.assertIn("PluginInfo=[Mine]", text.read())

    def test_quit_4_cancel_keeps_the_asking_window_in_front(self):
        """A new plug-in's script editor with a typed line: Ctrl+Q asks it,
        and after Cancel the editor is still the window in front, above its
        plug-in's dialog. Ctrl+Q typed in that dialog (a modal window, which
        the menu bar's keys do not reach) asks the editor again; Don't Save
        ends the program."""
        s = self.session
        folder = s.path("plug")
        os.makedirs(folder)
        s.start(folder)
        self.folder_window("plug")
        s.menu("^plug$", "Image", "Plug-ins", r"Create New Plug-in\.\.\.")
        chooser = s.wait_probe("^Save As$", lambda w: w.find("button", "^&Save$"), "the new plug-in's name")
        s.click_widget(chooser.find("button", "^&Save$")[0])
        editor = s.wait_probe("^Edit Plug-in Settings$", lambda w: w.find("button", "^Create the Plug-in$"),
                              "the element editor")
        s.click_widget(editor.find("button", "^Create the Plug-in$")[0])
        self.type_a_line_in_the_plugins_script()
        editor_window = s.wait_window("^Script Editor$")
        dialog_window = s.wait_window("^New Plug-in$")
        script_question = "^This script has been edited"

        s.key("ctrl+q")
        box = s.wait_probe("", lambda w: w.find("label", script_question), "the script editor's question")
        s.click_widget(box.find("button", "^Cancel$")[0])
        self.wait_gone(script_question, "the question to close")

        def editor_in_front():
            return s.active() == editor_window and s.above(editor_window, dialog_window)
        wait_until(editor_in_front, "the script editor in front after Cancel")
        end = time.monotonic() + 1.5
        while time.monotonic() < end:
            self.assertTrue(editor_in_front(), "the plug-in's dialog came over the script editor after Cancel")
            time.sleep(0.1)
        s.screenshot("editor-in-front")
        self.assertTrue(s.running(), "kavio ended after Cancel")

        # The quit key from the modal dialog.
        s.activate(dialog_window)
        s.key("ctrl+q")
        box = s.wait_probe("", lambda w: w.find("label", script_question),
                           "the script editor's question after Ctrl+Q in the plug-in's dialog")
        s.screenshot("asked-from-the-dialog")
        s.click_widget(box.find("button", "^Don’t Save$")[0])
        self.assertEqual(s.wait_exit("kavio to quit after Don't Save"), 0)

    def test_quit_3_after_a_long_session(self):
        """A long session: two minimized picture windows, one of them with an
        edited picture, a minimized folder window, and a conversion of many
        large pictures under way in the front folder window. Ctrl+Q there
        asks about the edited picture; after Save the program ends at once,
        not after the rest of the conversion: the picture is saved, every
        picture of the batch is either converted or untouched, and the
        settings are saved."""
        s = self.session
        folder = s.path("session")
        batch = s.path("batch")
        os.makedirs(folder)
        os.makedirs(batch)
        write_png(os.path.join(folder, "a.png"), 320, 240, gradient(320))
        write_png(os.path.join(folder, "b.png"), 320, 240, solid(COLOURS[1]))
        # Large pictures, each some time to convert: the batch lasts far
        # longer than a quit may.
        large = os.path.join(batch, "p00.png")
        subprocess.run(["convert", "-size", "5000x4000", "gradient:red-blue", large], check=True)
        for i in range(1, 40):
            shutil.copy(large, os.path.join(batch, "p%02d.png" % i))
        s.start(folder, batch)
        window = self.folder_window("session")
        front = s.wait_window("^batch$", "the folder window of batch")
        self.thumbnails_shown(window, COLOURS[1:2], 40)

        def open_picture(name):
            s.activate(window)
            shown = s.wait_probe("^session$", lambda w: w.find("cell", "^%s$" % re.escape(name)), "the cell of " + name)
            s.click_widget(shown.find("cell", "^%s$" % re.escape(name))[0], double=True)

        # Two picture windows: a.png, and b.png torn off its tab.
        open_picture("a.png")
        viewer = s.wait_window("^Kavio a\\.png$", "the picture window")
        open_picture("b.png")
        wait_until(lambda: s.title(viewer) == "Kavio b.png", "the second picture in the picture window")
        s.x(["xdotool", "windowmove", "--sync", str(viewer), "520", "360"])
        tab = s.wait_probe("^Kavio b\\.png$", lambda w: w.find("tabitem", "^b\\.png$"), "the tab of b.png").find(
            "tabitem", "^b\\.png$")[0]
        self.drag_tab(tab, (200, 230))
        torn = wait_until(lambda: [w for w in s.windows("^Kavio b\\.png$") if w != viewer], "the torn-off window")[0]
        s.wait_window("^Kavio a\\.png$", "the first picture window left with a.png")
        # a.png edited: turned left to right.
        s.activate(viewer)
        s.menu("^Kavio a\\.png$", "Image", "Flip Horizontally")
        for minimized in (viewer, torn, window):
            s.x(["xdotool", "windowminimize", "--sync", str(minimized)])

        # The conversion of the batch, under way.
        s.activate(front)
        shown = s.wait_probe("^batch$", lambda w: w.find("cell", "^p00\\.png$"), "the batch's pictures")
        s.click_widget(shown.find("cell", "^p00\\.png$")[0])
        s.key("ctrl+a")
        s.menu("^batch$", "File", "Save/Convert", r"Convert to JPEG\.\.\.")
        options = s.wait_probe("^Options$", lambda w: w.find("button", "^OK$"), "the JPEG options")
        s.click_widget(options.find("button", "^OK$")[0])
        wait_until(lambda: any(name.endswith(".jpg") for name in os.listdir(batch)), "the conversion under way")
        s.screenshot("before-quit")
        before = self.settings_time()

        s.key("ctrl+q", window=front)
        question = "^The Image “a\\.png” has been modified"
        box = s.wait_probe("", lambda w: w.find("label", question), "the edited picture's question")
        s.screenshot("question")
        # The quit's time counts from the press.
        started = s.click_widget(box.find("button", "^Save$")[0])
        self.assertEqual(s.wait_exit("kavio to quit after Save"), 0)
        took = time.monotonic() - started
        left = sorted(os.listdir(batch))
        self.assertLess(took, 10, "quitting took %.1f s" % took)
        self.assertTrue(any(name.endswith(".png") for name in left), "the conversion ended before the quit: %s" % left)
        self.assertGreater(self.settings_time(), before)
        # Saved: red rises from right to left now.
        saved = decode(os.path.join(folder, "a.png"))
        self.assertGreater(pixel_of(saved, 0, 120)[0], pixel_of(saved, 319, 120)[0])
        # Each picture of the batch converted or untouched, no leftovers.
        self.assertEqual(len(left), 40, left)
        self.assertFalse([name for name in left if name.startswith(".")], left)


    def test_quit_5_hang_up_asks_as_sigterm_does(self):
        """A picture edited (flipped) and not saved: SIGHUP, as when the
        terminal the program was started from closes, asks about it as any
        quit does. Cancel keeps the program and the edit; SIGHUP again and
        Save writes the picture and the settings, and the program ends.
        Started to outlive its terminal (SIGHUP ignored, as nohup does), a
        hang-up leaves it running."""
        s = self.session
        folder = s.path("pics")
        os.makedirs(folder)
        picture = os.path.join(folder, "red.png")
        write_png(picture, 40, 30, lambda x, _y: (230, 20, 20) if x < 20 else (20, 20, 230))
        s.start(folder)
        window = self.folder_window("pics")
        shown = s.wait_probe("^pics$", lambda w: w.find("cell", r"^red\.png$"), "the picture's cell")
        s.click_widget(shown.find("cell", r"^red\.png$")[0], double=True)
        s.wait_probe("^Kavio red.png$", lambda w: w.first("picture") == "40x30", "the picture in its window")
        s.menu("^Kavio red\\.png$", "Image", "Flip Horizontally")
        before = self.settings_time()

        question = "^The Image “red\\.png” has been modified"
        s.kavio.send_signal(signal.SIGHUP)
        box = s.wait_probe("", lambda w: w.find("label", question), "the edited picture's question on SIGHUP")
        s.screenshot("sighup-asks")
        s.click_widget(box.find("button", "^Cancel$")[0])
        self.wait_gone(question, "the question to close")
        self.assertTrue(s.running(), "kavio ended after Cancel")
        self.assertEqual(self.settings_time(), before, "the settings were saved by a cancelled quit")
        s.wait_window("^Kavio red.png$", "the picture window kept after Cancel")

        s.kavio.send_signal(signal.SIGHUP)
        box = s.wait_probe("", lambda w: w.find("label", question), "the question on the second SIGHUP")
        s.click_widget(box.find("button", "^Save$")[0])
        self.assertEqual(s.wait_exit("kavio to end on SIGHUP after Save"), 0)
        self.assertGreater(self.settings_time(), before, "the settings were not saved")
        saved = decode(picture)
        self.assertTrue(near(pixel_of(saved, 0, 15), (20, 20, 230)) and near(pixel_of(saved, 39, 15), (230, 20, 20)),
                        "the flipped picture was not saved: %s %s" % (pixel_of(saved, 0, 15), pixel_of(saved, 39, 15)))

        # An ignored hang-up is inherited through exec, as nohup passes it on.
        was = signal.signal(signal.SIGHUP, signal.SIG_IGN)
        try:
            s.start(folder)
        finally:
            signal.signal(signal.SIGHUP, was)
        window = s.wait_window("^pics$", "the folder window after the restart")
        s.kavio.send_signal(signal.SIGHUP)
        time.sleep(1)
        self.assertTrue(s.running(), "kavio started with SIGHUP ignored ended on a hang-up")
        s.wait_window("^pics$", "the folder window still there after the hang-up")
        self.quit_program(window)
