#!/usr/bin/env python3
"""End-to-end journeys: the real kavio, driven only by keys and clicks in an X
server of its own, checked by what a user would look at (files on disk,
pixels on screen, what the windows show, the state after a restart).

Usage: journeys.py --program build/relwithdebinfo/src/app/kavio
                   --output build/relwithdebinfo/e2e [unittest arguments]

A failing journey leaves its screenshots and the program's output in
<output>/<journey>/ and fails the run: a journey is not run again, so a fault
that shows only now and then fails the stage too.
"""

import argparse
import importlib
import os
import random
import re
import shutil
import signal
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fsguard  # noqa: E402

from harness import (COLOURS, Session, decode, gradient, near, pixel_of, read_bytes, solid,  # noqa: E402
                     wait_until, write_jpeg, write_png)

OPTIONS = argparse.Namespace(program=None, output=None)


class Journey(unittest.TestCase):
    """One journey: its own X display, home folder and program."""

    # Journeys that click with Alt held (the window manager leaves such
    # clicks to the program).
    ALT_CLICKS = {"test_8_scripts", "test_12_script_box_loop_and_sigterm",
                   "test_12_script_box_loop_stopped_then_ctrl_q"}

    def setUp(self):
        name = self.id().split(".")[-1]
        self.session = Session(OPTIONS.program, name, OPTIONS.output, alt_clicks=name in self.ALT_CLICKS)

    def tearDown(self):
        self.session.close()

    def run(self, result=None):
        # The evidence of a failure is collected before tearDown removes it.
        result = result if result is not None else self.defaultTestResult()
        before = len(result.failures) + len(result.errors)
        original_teardown = self.tearDown

        def keep_then_teardown():
            # The calls the program's main thread made on a user's files
            # fail the journey (fsguard.py), whatever else it found.
            guard_failure = None
            try:
                fsguard.check(self.session)
            except AssertionError as failure:
                guard_failure = failure
            outcome = getattr(self, "_outcome", None)
            failed = outcome is not None and not outcome.success or guard_failure is not None
            # KAVIO_E2E_KEEP=1 keeps the evidence of passing journeys too.
            if failed or len(result.failures) + len(result.errors) > before or os.environ.get("KAVIO_E2E_KEEP"):
                where = self.session.keep_evidence()
                sys.stderr.write("\n%s: screenshots and log kept in %s\n" % (self.id(), where))
            original_teardown()
            if guard_failure is not None:
                raise guard_failure

        self.tearDown = keep_then_teardown
        return super().run(result)

    # -- shared steps

    def folder_window(self, name):
        """Waits for the folder window titled by the folder's name; closes
        the welcome window of a first start when it shows."""
        window = self.session.wait_window("^%s$" % name, "the folder window of %s" % name)
        self.close_welcome()
        return window

    def close_welcome(self):
        """Closes the welcome window of a first start when it shows."""
        self.session.close_welcome()

    def drag_cell_to_tree(self, title, cell, folder, what, ctrl=False):
        """Drags the cell (with the others selected) of the window titled
        /title/ onto the row of `folder` in the same window's folder tree;
        the row must be in the tree's sight."""
        s = self.session
        shown = s.wait_probe(title, lambda w: w.find("cell", cell) and w.find("item", "^%s$" % folder),
                             "the picture and the folder tree")
        tree = shown.find("list", "FolderViewerDirTree")[0]
        row = shown.find("item", "^%s$" % folder)[0]
        tx, ty, tw, th = tree.rect
        x, y = row.centre()
        self.assertTrue(tx <= x < tx + tw and ty <= y < ty + th, "the folder %s is out of the tree's sight" % folder)
        s.drag(shown.find("cell", cell)[0].centre(), (x, y),
               lambda windows: any(w.find("dragover", "FolderViewerDirTree") and w.find("chosen", "^%s$" % folder)
                                   for w in windows),
               what, ctrl=ctrl)

    def see_disabled(self, title, menu, caption, shot):
        """Opens the menu `menu` of the window titled /title/ (regular
        expressions), waits until its item `caption` shows disabled, keeps a
        screenshot named `shot` and closes the menu again."""
        s = self.session
        pattern = "^%s$" % caption
        window = s.wait_probe(title, lambda w: w.find("menu", "^%s$" % menu), "the menu %s in /%s/" % (menu, title))
        s.click_widget(window.find("menu", "^%s$" % menu)[0])
        wait_until(lambda: any(w.find("disabled", pattern) for w in s.probe()), "%s disabled in /%s/" % (caption, title))
        s.screenshot(shot)
        s.key("Escape")
        wait_until(lambda: not any(w.find("disabled", pattern) for w in s.probe()), "the menu closed")

    def selected(self, title):
        window = self.session.probe_window("^%s$" % title)
        return window.get("selected") if window else None

    def wait_selected(self, title, names, what):
        return self.session.wait_probe("^%s$" % title, lambda w: w.get("selected") == names, what)

    def wait_go_dialog(self):
        """Waits until the Go to Folder dialog is in front, ready for typing."""
        return self.session.wait_probe("", lambda w: w.find("button", "^Move$") and w.get("active"),
                                       "the Go to Folder dialog in front")

    def fill_go_dialog(self, text):
        self.session.fill(".", lambda w: w.find("button", "^Move$") and w.get("active") and
                          ([e for e in w.widgets if e.kind == "edit" and e.rect[1] > 0] or [None])[-1], text,
                          "the Go to Folder field")

    def script_in_console(self, window, title, lines):
        """Opens the script console from the folder window titled `title`
        (the Options menu opened with Alt held shows it; the journey needs
        ALT_CLICKS), types the lines in place of its text and answers the
        console as probed."""
        s = self.session
        s.activate(window)
        s.x(["xdotool", "keydown", "alt"])
        try:
            s.menu("^%s$" % title, "Options", "Open Kavio Script Console")
        finally:
            s.x(["xdotool", "keyup", "alt"])
        editor = s.wait_probe("^KavioZBScript$", lambda w: w.get("active") and w.find("button", "^Run$"),
                              "the script window")
        s.click_widget(editor.find("button", "^Clear$")[0])
        s.wait_probe("^KavioZBScript$", lambda w: w.find("edit", "^$"), "the script cleared")
        s.click_widget(editor.find("edit", "")[0])
        for line in lines:
            s.type(line)
            s.key("Return")
        return editor

    def close_typed_console(self):
        """Answers Close to the quit's question about the script typed in
        the console (the text would be lost)."""
        box = self.session.wait_probe("", lambda w: w.find("label", "^The script was edited") and w.find("button", "^Close$"),
                                      "the quit's question about the typed script")
        self.session.click_widget(box.find("button", "^Close$")[0])

    def quit_program(self, window):
        self.session.key("ctrl+q", window=window)
        self.assertEqual(self.session.wait_exit("kavio to quit after Ctrl+Q"), 0)

    def thumbnails_shown(self, window, colours, at_least):
        """Waits until the window shows every colour on at least that many
        sampled pixels (one sample in four); returns the screenshot."""
        self.session.activate(window)
        box = self.session.geometry(window)

        def complete(shot):
            return all(shot.count_near(colour, box) >= at_least for colour in colours)
        return self.session.wait_shot("thumbnails", complete, "the thumbnails in colour")

    # ---------------------------------------------------------------- 1

    def test_1_browse(self):
        s = self.session
        browse = s.path("browse")
        nested = os.path.join(browse, "0 nested")
        os.makedirs(os.path.join(nested, "deeper"))
        names = []
        for i in range(200):
            name = "pic %03d.png" % i
            names.append(name)
            write_png(os.path.join(browse, name), 64, 48, solid(COLOURS[i % len(COLOURS)]))
        # A name that is no UTF-8 (Latin-1 bytes), the last of the others, in
        # a colour no other picture has.
        os.unlink(os.path.join(browse, names.pop()))
        latin = (230, 130, 20)
        write_png(os.path.join(browse, "pic caf\xe9.png").encode("latin-1"), 64, 48, solid(latin))
        write_png(os.path.join(nested, "inner.png"), 64, 48, gradient(64))

        s.start(browse)
        window = self.folder_window("browse")
        # Every colour on screen: the first rows of thumbnails are drawn.
        self.thumbnails_shown(window, COLOURS, 40)

        # Nothing selected: Left takes the first item shown, Right and Left
        # walk from there; the grid draws each step.
        s.key("Left", window=window)
        s.wait_drawn_selection("^browse$", ["0 nested"], "the first item drawn selected by Left")
        s.key("Right", "Right")
        s.wait_drawn_selection("^browse$", [names[1]], "the third item drawn selected by Right Right")
        s.key("Left")
        s.wait_drawn_selection("^browse$", [names[0]], "the second item drawn selected by Left")
        s.key("Left")
        s.wait_drawn_selection("^browse$", ["0 nested"], "the subfolder drawn selected again")

        # Ctrl+Down opens the subfolder (Return renames in this grid); Back
        # (Ctrl+[) returns.
        s.key("ctrl+Down")
        s.wait_probe("^0 nested$", lambda w: w.first("folder") == nested, "the subfolder in the window")
        s.key("ctrl+bracketleft")
        s.wait_probe("^browse$", lambda w: w.first("folder") == browse, "the window back on its folder")

        # The picture whose name is no UTF-8 is listed: at the end of the
        # grid, scrolled to with the wheel, its cell is the last one drawn,
        # with its picture in it and its name under it.
        self.scroll_to_latin_name(window, latin)

        # A second tab, on the subfolder.
        s.key("ctrl+t")
        s.wait_probe("", lambda w: len(w.get("tab")) == 2, "a second tab")
        # Go to Folder finds the visited subfolder by its name.
        s.key("ctrl+shift+g")
        self.wait_go_dialog()
        self.fill_go_dialog("0 nested")
        s.wait_probe("", lambda w: any(t.startswith("0 nested\t") for t in w.texts("item")), "the subfolder in the dialog's list")
        s.key("Return")
        s.wait_probe("^0 nested$", lambda w: w.get("tab") == ["browse", "0 nested"], "the second tab on the subfolder")
        window = s.wait_window("^0 nested$")

        self.quit_program(window)

        # The next start without a folder brings the window, its tabs and
        # its folder back.
        s.start()
        window = s.wait_window("^0 nested$", "the window restored at the next start")
        restored = s.wait_probe("^0 nested$", lambda w: w.get("tab"), "the restored tabs")
        self.assertEqual(restored.get("tab"), ["browse", "0 nested"])
        self.assertEqual(restored.first("folder"), nested)
        self.quit_program(window)

    def scroll_to_latin_name(self, window, colour):
        s = self.session
        first = s.wait_probe("^browse$", lambda w: w.find("cell", ""), "the grid's cells").find("cell", "")[0]
        s.x(["xdotool", "mousemove", "--sync", *map(str, first.centre())])
        pattern = r"^pic caf.\.png$"

        def shown():
            cells, shot = s.shown_cells("^browse$", "scrolled")
            found = [cell for cell in cells if re.match(pattern, cell.text)]
            if not found:
                s.x(["xdotool", "click", "--repeat", "5", "--delay", "30", "5"])
                return None
            # Drawn as the probe says: its colour fills its thumbnail.
            return (found[0], cells, shot) if shot.count_near(colour, found[0].rect) > 300 else None
        cell, cells, shot = wait_until(shown, "the picture named in Latin-1 drawn at the end of the grid")
        last = max(cells, key=lambda c: (c.rect[1], c.rect[0]))
        self.assertIs(cell, last, "not the last cell drawn: %s" % cells)
        # Its colour nowhere else in the window.
        self.assertLess(shot.count_near(colour, s.geometry(window)) - shot.count_near(colour, cell.rect), 20)
        # Its name drawn under it, about as long as that of the cell before.
        before = max((c for c in cells if c is not cell), key=lambda c: (c.rect[1], c.rect[0]))

        def ink(c):
            x, y, w, h = c.rect
            return shot.count_near((20, 20, 20), (x, y + h - 30, w, 30), tolerance=90, step=1)
        self.assertGreater(ink(cell), ink(before) * 0.6, (cell, before))

    # ---------------------------------------------------------------- 2

    def test_2_view_and_edit(self):
        s = self.session
        folder = s.path("edit")
        os.makedirs(folder)
        picture = os.path.join(folder, "wide.jpg")
        write_jpeg(picture, 240, 120, gradient(240))
        write_png(os.path.join(folder, "other.png"), 64, 48, solid(COLOURS[1]))

        def gradient_pixel(rgb):
            return abs(rgb[1] - 40) < 30 and abs(rgb[2] - 200) < 40

        s.start(folder)
        window = self.folder_window("edit")
        shot = s.wait_shot("folder", lambda shot: shot.where(gradient_pixel, s.geometry(window))[0] > 50,
                           "the gradient's thumbnail")
        _n, left, top, right, bottom = shot.where(gradient_pixel, s.geometry(window))
        s.click_at((left + right) // 2, (top + bottom) // 2, double=True)
        viewer = s.wait_window("^Kavio wide.jpg$", "the picture window opened by a double-click")

        def extent(label):
            return s.shot(label).block(gradient_pixel, s.geometry(viewer))

        def wait_extent(label, test, what):
            return wait_until(lambda: (lambda e: e if e[0] and test(e) else None)(extent(label)), what)

        # At 100 % the picture is 240 x 120 on screen.
        shown, width, height = wait_extent("100", lambda e: abs(e[1] - 240) <= 4 and abs(e[2] - 120) <= 4,
                                           "the picture at its size")
        s.key("ctrl+plus", window=viewer)
        wait_extent("zoom-in", lambda e: e[0] > shown * 1.5, "a larger picture after Zoom In")
        s.key("ctrl+minus", "ctrl+minus")
        wait_extent("zoom-out", lambda e: e[0] < shown * 0.9, "a smaller picture after Zoom Out")
        s.key("ctrl+equal")
        wait_extent("actual-size", lambda e: abs(e[0] - shown) < shown * 0.1, "the picture at its size again")

        # Turned clockwise it stands upright; undo lays it down, redo turns it.
        s.menu("^Kavio wide.jpg$", "Image", "Rotate Clockwise")
        wait_extent("turned", lambda e: e[2] > e[1] * 1.5, "the picture turned upright")
        s.key("ctrl+z", window=viewer)
        wait_extent("undone", lambda e: e[1] > e[2] * 1.5, "the turn undone")
        s.key("ctrl+shift+z")
        wait_extent("redone", lambda e: e[2] > e[1] * 1.5, "the turn redone")
        before = os.stat(picture).st_mtime_ns
        s.key("ctrl+s")
        wait_until(lambda: os.stat(picture).st_mtime_ns != before and decode(picture)[:2] == (120, 240),
                   "the turned picture saved")
        # Clockwise: the gradient's dark left edge is now the top, its
        # bright right edge the bottom.
        saved = decode(picture)
        self.assertLess(pixel_of(saved, 60, 3)[0], 40)
        self.assertGreater(pixel_of(saved, 60, 236)[0], 215)
        self.assertTrue(near(pixel_of(saved, 60, 120), (128, 40, 200)), pixel_of(saved, 60, 120))

        # An unsaved turn: closing the window asks first; Don't Save keeps
        # the file as saved.
        s.menu("^Kavio wide.jpg$", "Image", "Rotate Clockwise")
        wait_extent("turned-again", lambda e: e[1] > e[2] * 1.5, "the second turn")
        s.key("ctrl+w", window=viewer)
        question = s.wait_probe("", lambda w: w.find("button", "^Don't Save$"), "the question before closing")
        self.assertTrue(s.windows("^Kavio wide.jpg$"), "the picture window closed before the answer")
        s.click_widget(question.find("button", "^Don't Save$")[0])
        s.wait_no_window("^Kavio wide.jpg$", "the picture window closed")
        self.assertEqual(decode(picture)[:2], (120, 240))
        self.quit_program(self.folder_window("edit"))

    # ---------------------------------------------------------------- 3

    def test_3_files(self):
        s = self.session
        folder = s.path("files")
        target = s.path("copies")
        os.makedirs(folder)
        os.makedirs(target)
        names = ["a.jpg", "b.jpg", "c.jpg"]
        for i, name in enumerate(names):
            write_jpeg(os.path.join(folder, name), 96, 72, solid(COLOURS[i]))
        originals = {name: read_bytes(os.path.join(folder, name)) for name in names}

        def contents(where=folder):
            return {name: read_bytes(os.path.join(where, name)) for name in os.listdir(where)}

        s.start(folder)
        window = self.folder_window("files")
        self.thumbnails_shown(window, COLOURS[:3], 40)

        # The three pictures dragged from the grid onto the folder "copies"
        # in the window's folder tree, with Ctrl held: copied there, the
        # originals untouched.
        s.key("ctrl+a", window=window)
        s.wait_drawn_selection("^files$", names, "the three pictures drawn selected")

        self.drag_cell_to_tree("^files$", "^a\\.jpg$", "copies", "the pictures", ctrl=True)
        wait_until(lambda: contents(target) == originals, "the three pictures copied into the other folder")
        self.assertEqual(contents(), originals)

        # Again: the names are taken there. The question comes; Keep Both,
        # for all three, keeps the earlier copies and adds the new ones: six
        # files, none overwritten.
        s.wait_drawn_selection("^files$", names, "the three pictures still drawn selected")
        self.drag_cell_to_tree("^files$", "^a\\.jpg$", "copies", "the pictures", ctrl=True)
        question = s.wait_probe("", lambda w: w.find("combo", "") and w.find("check", "Apply to All"),
                                "the question about the names taken")
        self.assertTrue(question.find("label", "a\\.jpg.* already exists"), question)
        s.click_widget(question.find("combo", "")[0])
        # The list of choices is a window without title.
        popup = s.wait_probe("^", lambda w: w.find("item", "^Keep Both$"), "the choices of the question")
        self.assertTrue(popup.find("item", "^Replace$") and popup.find("item", "^Skip$"), popup)
        s.click_widget(popup.find("item", "^Keep Both$")[0])
        question = s.wait_probe("", lambda w: w.find("combo", "^Keep Both$") and w.find("check", "Apply to All"),
                                "Keep Both chosen")
        s.click_widget(question.find("check", "Apply to All")[0])
        question = s.wait_probe("", lambda w: w.find("check", r"^\[x\] Apply to All$"), "Apply to All checked")
        s.screenshot("keep-both")
        s.click_widget(question.find("button", "^OK$")[0])
        wait_until(lambda: len(os.listdir(target)) == 6, "six files in the other folder")
        wait_until(lambda: sorted(contents(target).values()) == sorted(list(originals.values()) * 2),
                   "each picture there twice, whole")
        self.assertTrue(set(names) <= set(os.listdir(target)), os.listdir(target))
        self.assertEqual(contents(), originals)
        wait_until(lambda: not any(w.find("check", "Apply to All") for w in s.probe()), "the question to close")

        # Into the trash: the first picture shown, through the File menu.
        s.menu("^files$", "Edit", "Deselect")
        s.wait_drawn_selection("^files$", [], "nothing drawn selected")
        s.key("Left", window=window)
        trashed, = s.wait_drawn_selection("^files$", lambda chosen: len(chosen) == 1, "one picture drawn selected")
        s.menu("^files$", "File", "Move to Trash")
        wait_until(lambda: not os.path.exists(os.path.join(folder, trashed)), "the picture gone from its folder")
        self.assertEqual(s.trash_list(), [os.path.join(folder, trashed)])
        self.assertEqual(len(os.listdir(folder)), 2)

        # Renamed in place: Return edits the name of the one selected item.
        s.wait_probe("^files$", lambda w: len(w.get("tab")) == 1, "the window after trashing")
        s.key("Left", window=window)
        old, = s.wait_drawn_selection("^files$", lambda chosen: len(chosen) == 1, "a picture to rename drawn selected")
        kept = contents()[old]
        s.key("Return")
        editor = s.wait_probe("", lambda w: w.find("edit", "^%s$" % re.escape(old)), "the name editor")
        s.fill("^%s$" % re.escape(editor.title), lambda w: (w.find("edit", "") or [None])[0], "renamed picture.jpg",
               "the name editor")
        s.key("Return")
        wait_until(lambda: os.path.exists(os.path.join(folder, "renamed picture.jpg")), "the new name on disk")
        self.assertFalse(os.path.exists(os.path.join(folder, old)))
        self.assertEqual(contents()["renamed picture.jpg"], kept)
        self.assertEqual(len(os.listdir(folder)), 2)
        self.quit_program(window)

    # ---------------------------------------------------------------- 4

    def test_4_batch(self):
        s = self.session
        folder = s.path("batch")
        os.makedirs(folder)
        sizes = {"p0": (120, 90), "p1": (90, 120), "p2": (64, 64)}
        for i, (body, (width, height)) in enumerate(sorted(sizes.items())):
            write_jpeg(os.path.join(folder, body + ".jpg"), width, height, solid(COLOURS[i]))
        s.start(folder)
        window = self.folder_window("batch")
        self.thumbnails_shown(window, COLOURS[:3], 20)

        # Convert to PNG turns each selected picture into a PNG in place:
        # the same picture under the new extension, none lost.
        s.key("ctrl+a", window=window)
        self.wait_selected("batch", ["p0.jpg", "p1.jpg", "p2.jpg"], "the pictures selected")
        s.menu("^batch$", "File", "Save/Convert", r"Convert to PNG\.\.\.")
        options = s.wait_probe("^Options$", lambda w: w.find("button", "^OK$"), "the PNG options")
        s.click_widget(options.find("button", "^OK$")[0])
        wait_until(lambda: sorted(os.listdir(folder)) == ["p0.png", "p1.png", "p2.png"], "three PNG files")
        for i, (body, size) in enumerate(sorted(sizes.items())):
            path = os.path.join(folder, body + ".png")
            self.assertEqual(read_bytes(path)[:8], b"\x89PNG\r\n\x1a\n", path)
            picture = decode(path)
            self.assertEqual(picture[:2], size, path)
            self.assertTrue(near(pixel_of(picture, size[0] // 2, size[1] // 2), COLOURS[i]), path)

        # Create Web Page: the gallery is saved where the dialog says, and
        # every link in its pages resolves to a file of the gallery.
        # The window reloads the changed folder on its own time: select
        # all again until the selection holds the three PNGs.
        s.activate(window)

        def all_pngs_selected():
            s.key("ctrl+a")
            return self.selected("batch") == ["p0.png", "p1.png", "p2.png"]
        wait_until(all_pngs_selected, "the converted pictures selected")
        s.menu("^batch$", "File", "Save/Convert", r"Create Web Page\.\.\.")
        dialog = s.wait_probe("^Save As$", lambda w: w.find("button", "Save$") and w.get("active"), "the save dialog")
        self.assertTrue([w for w in dialog.find("edit", "") if w.text.startswith("website")], dialog)
        s.fill("^Save As$", lambda w: (w.find("edit", "^website|gallery") or [None])[0],
               os.path.join(s.home, "my gallery"), "the name field")
        s.key("Return")
        site = os.path.join(s.home, "my gallery")
        s.wait_window("^my gallery$", "the window on the new gallery")
        pages = []
        for top, _dirs, files in os.walk(site):
            pages += [os.path.join(top, f) for f in files if f.endswith((".html", ".js", ".css"))]
        self.assertIn(os.path.join(site, "index.html"), pages)
        links = set()
        for page in pages:
            text = read_bytes(page).decode("utf-8", "replace")
            found = re.findall(r"""(?:href|src)\s*=\s*["']([^"'#?]+)""", text)
            # The picture list: List.Add(name, thumbnail, picture, note).
            for entry in re.findall(r"""List\.Add\(\s*("[^"]*"|'[^']*')\s*,\s*("[^"]*"|'[^']*')\s*,"""
                                    r"""\s*("[^"]*"|'[^']*')""", text):
                found += [entry[1][1:-1], entry[2][1:-1]]
            for link in found:
                if re.match(r"^[a-z]+:", link) or "'" in link or "+" in link:
                    continue  # a web address, or one the script puts together
                # Relative to the page, or for a script's data to the page
                # that loads it (index.html).
                candidates = [os.path.join(os.path.dirname(page), link), os.path.join(site, link)]
                self.assertTrue(any(os.path.isfile(c) for c in candidates), "%s: %s" % (page, link))
                links.add(link)
        pictures = [link for link in links if link.endswith(".jpg")]
        self.assertGreaterEqual(len(pictures), 6, links)  # three pictures and their thumbnails

        # Back on the pictures. In English the Options menu has no batch
        # renamer: its rule language is Japanese.
        s.key("ctrl+bracketleft", window=s.wait_window("^my gallery$"))
        window = s.wait_window("^batch$", "the window back on the pictures")
        s.menu("^batch$", "Options")
        options = wait_until(lambda: next((w for w in s.probe() if w.find("action", "^Start Slideshow$")), None),
                             "the Options menu")
        self.assertFalse(options.find("action", "Batch Rename") or options.find("disabled", "Batch Rename"), options)
        s.key("Escape")
        self.quit_program(window)

        # The interface language is the locale's: started in Japanese, the
        # Options menu ("オプション") renames the selection in batch. The
        # rule goes together from the editor's palettes by double-clicks
        # (the file's name, made upper case); run, every picture has its new
        # name on disk with its bytes, none lost.
        # The window comes back as it was left.
        pngs = {name: read_bytes(os.path.join(folder, name)) for name in os.listdir(folder)}
        # Both windows come back, the gallery's after the pictures': the
        # keys go to the pictures' window once the last one has taken the
        # focus a window gets when it maps.
        s.start(locale="ja_JP.UTF-8")
        window = self.folder_window("batch")
        s.wait_window("^my gallery$", "the gallery's window back too")

        def all_selected():
            s.key("ctrl+a", window=window)
            return self.selected("batch") == sorted(pngs)
        wait_until(all_selected, "the pictures selected")
        s.menu("^batch$", "オプション", r"ファイル名の一括編集\.\.\.")
        jobs = s.wait_probe("^ファイル名の一括変更$", lambda w: w.get("active") and w.find("button", "^編集$"),
                            "the batch rename window")
        s.click_widget(jobs.find("button", "^編集$")[0])
        editor = s.wait_probe("^ファイル名を編集$", lambda w: w.get("active") and w.find("item", r"^\[ファイル名\]$"),
                              "the rule editor")
        s.click_widget([e for e in editor.widgets if e.kind == "edit"][0])
        s.key("ctrl+a", "BackSpace")
        s.wait_probe("^ファイル名を編集$", lambda w: [e for e in w.widgets if e.kind == "edit"][0].text == "",
                     "the rule field empty")
        s.click_widget(editor.find("item", r"^\[ファイル名\]$")[0], double=True)
        s.wait_probe("^ファイル名を編集$", lambda w: w.find("edit", r"^\[ファイル名\]$"), "the source in the rule")
        s.click_widget(editor.find("item", r"^\[を大文字にする\]$")[0], double=True)
        editor = s.wait_probe("^ファイル名を編集$", lambda w: w.find("edit", r"^\[ファイル名\]\[を大文字にする\]$"),
                              "the action in the rule")
        self.assertTrue(editor.find("label", "^構文は適切です"), editor)
        s.click_widget(editor.find("button", "^OK$")[0])
        renamed = {name: name.upper() for name in pngs}
        jobs = s.wait_probe("^ファイル名の一括変更$", lambda w: all(w.find("item", "^\t%s\t%s$" % (re.escape(old), re.escape(new)))
                                                                for old, new in renamed.items()),
                            "the new names in the preview")
        s.screenshot("batch-rename")
        s.click_widget(jobs.find("button", "^実行$")[0])
        wait_until(lambda: sorted(os.listdir(folder)) == sorted(renamed.values()), "the new names on disk")
        for old, new in renamed.items():
            self.assertEqual(read_bytes(os.path.join(folder, new)), pngs[old], new)
        s.wait_no_window("^ファイル名の一括変更$", "the batch rename window to close")
        self.quit_program(window)

    # ---------------------------------------------------------------- 5

    def test_5_slideshow(self):
        s = self.session
        folder = s.path("show")
        os.makedirs(folder)
        slides = COLOURS[:5]
        for i, colour in enumerate(slides):
            write_png(os.path.join(folder, "slide %d.png" % i), 320, 240, solid(colour))
        s.start(folder)
        window = self.folder_window("show")
        self.thumbnails_shown(window, slides, 40)

        # A slide fills far more of the screen than a thumbnail (a 320 x 240
        # slide is 19200 samples, a thumbnail under 2000).
        def slide_on_screen(label):
            shot = s.shot(label)
            for index, colour in enumerate(slides):
                if shot.count_near(colour) > 15000:
                    return index + 1
            return None

        def wait_slide(index, label):
            wait_until(lambda: slide_on_screen(label) == index + 1, "slide %d on screen" % index)

        s.menu("^show$", "Options", "Start Slideshow")
        s.wait_window("^Slideshow$", "the slideshow window")
        wait_until(lambda: slide_on_screen("first-slide"), "the first slide")
        # Return stops the automatic advance; the keys alone move from here.
        s.key("Return")
        current = wait_until(lambda: slide_on_screen("stopped"), "a slide after stopping") - 1
        if current == len(slides) - 1:
            s.key("Left")
            current -= 1
            wait_slide(current, "back-from-last")
        s.key("Right")
        wait_slide(current + 1, "next-slide")
        s.key("Left")
        wait_slide(current, "previous-slide")
        s.key("Escape")
        s.wait_no_window("^Slideshow$", "the slideshow to end")
        wait_until(lambda: s.active() == window, "the folder window in front again")
        self.quit_program(window)

    # ------------------------------------------------ a filter dialog's drag

    def test_14_filter_dialog_drag(self):
        s = self.session
        folder = s.path("filter")
        os.makedirs(folder)
        picture = os.path.join(folder, "large.jpg")
        # A 24 MP picture (a checkerboard of 300-pixel squares): the Zoom
        # Blur dialog previews it while its slider is dragged.
        subprocess.run(["convert", "-size", "600x400", "pattern:checkerboard", "-scale", "1000%", "-quality", "90",
                        picture], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        s.start(picture)
        s.wait_window("^Kavio large.jpg$", "the picture window")
        self.close_welcome()
        # The filters wait for the picture read whole (their items are
        # disabled until then).
        s.wait_probe("^Kavio large.jpg$", lambda w: w.first("picture") == "6000x4000", "the picture read whole")
        s.menu("^Kavio large.jpg$", "Image", re.escape("Zoom Blur..."))
        dialog = s.wait_probe("^Zoom Blur$", lambda w: w.find("slider", "^2000 of 0..10000$") and w.get("active"),
                              "the Zoom Blur dialog")
        slider = dialog.find("slider", "of 0..10000$")[0]
        middle, y = s.where_shown(slider)
        x, width = middle - slider.rect[2] // 2, slider.rect[2]
        # The handle sits a fifth along the groove; drag it to nine tenths
        # in 40 moves, about 25 a second, as a hand does. From the press
        # until the dialog shows the new value, the program never keeps its
        # event loop waiting more than 100 ms.
        start, end = x + width // 5, x + width * 9 // 10
        with s.longest_block_within(100, "while the Zoom slider is dragged"):
            s.move_pointer(start, y)
            s.x(["xdotool", "mousedown", "1"])
            try:
                for k in range(1, 41):
                    s.move_pointer(start + (end - start) * k // 40, y)
                    time.sleep(0.04)
            finally:
                s.x(["xdotool", "mouseup", "1"], check=False)
            moved = s.wait_probe("^Zoom Blur$", lambda w: w.find("slider", "^([89]\\d\\d\\d|10000) of 0..10000$"),
                                 "the Zoom slider dragged")
        s.screenshot("dragged")
        s.click_widget(moved.find("button", "^Cancel$")[0])
        s.wait_no_window("^Zoom Blur$", "the dialog to close")
        self.quit_program(s.wait_window("^Kavio large.jpg$", "the picture window"))

    # ---------------------------------------------------------------- 6

    def test_6_find(self):
        s = self.session
        folder = s.path("find")
        target = os.path.join(folder, "alpha beta")
        os.makedirs(target)
        os.makedirs(os.path.join(folder, "other"))
        for i, name in enumerate(["holiday photo 2024.png", "garden.png", "portrait.png"]):
            write_png(os.path.join(folder, name), 64, 48, solid(COLOURS[i]))
        s.start(folder)
        window = self.folder_window("find")

        # Go to Folder: a typed path is completed from the disk; Tab takes
        # the chosen row into the field, Return goes there.
        s.key("ctrl+shift+g", window=window)
        self.wait_go_dialog()
        self.fill_go_dialog(os.path.join(folder, "alp"))
        s.wait_probe("", lambda w: any(t.startswith("alpha beta\t") for t in w.texts("item")),
                     "the completed folder in the list")
        s.key("Tab")
        s.wait_probe("", lambda w: w.find("edit", re.escape("alpha\\ beta/") + "$"),
                     "the completed path in the field")
        s.key("Return")
        s.wait_probe("^alpha beta$", lambda w: w.first("folder") == target, "the window on the typed folder")
        s.key("ctrl+bracketleft")
        window = s.wait_window("^find$", "the window back on its folder")

        # The search field finds a picture by a part of its name; Return
        # chooses it in the window.
        def search_field(w):
            fields = [e for e in w.find("edit", "") if e.rect[2] > 60 and e.rect[0] >= 0 and e.rect[1] >= 0]
            return fields[0] if fields else None
        s.fill("^find$", search_field, "day ph", "the search field")
        s.wait_probe("", lambda w: any("holiday photo 2024.png" in t for t in w.texts("item") + w.texts("label")),
                     "the picture in the search results")
        s.key("Return")
        # Seen in the window, brought over any picture window.
        s.activate(window)
        s.wait_drawn_selection("^find$", ["holiday photo 2024.png"], "the found picture drawn selected")

        # The Recent Folders menu lists the folders visited.
        s.menu("^find$", "Go", "Recent Folders")
        recent = wait_until(lambda: next((w for w in s.probe() if w.find("action", "^alpha beta$")), None),
                            "the visited folder in Recent Folders")
        self.assertTrue(recent.find("action", "^find$"), recent)
        s.key("Escape", "Escape")
        self.quit_program(window)

    # ---------------------------------------------------------------- 7

    def test_7_information_and_view_size(self):
        s = self.session
        folder = s.path("info")
        os.makedirs(folder)
        picture = os.path.join(folder, "shot.jpg")
        write_jpeg(picture, 300, 200, gradient(300))
        size = os.path.getsize(picture)
        s.start(folder)
        window = self.folder_window("info")

        # The information window of the selected picture: its size on disk
        # (General) and its dimensions (Image Information).
        s.key("Left", window=window)
        self.wait_selected("info", ["shot.jpg"], "the picture selected")
        s.key("ctrl+i")
        info = s.wait_probe("^shot.jpg Info$", lambda w: w.find("item", "^Size\t"), "the information window")
        shown_size = info.find("item", "^Size\t")[0].text.split("\t")[1]
        self.assertEqual(shown_size, "%.1fKB" % (size / 1024.0), shown_size)
        # The window placed and in front before the click on its tab.
        s.activate(s.wait_window("^shot.jpg Info$"))
        info = s.wait_probe("^shot.jpg Info$", lambda w: w.get("active"), "the information window in front")
        s.click_widget(info.find("tabbar", "^Image Information$")[0])
        info = s.wait_probe("^shot.jpg Info$", lambda w: w.find("item", "^PixelWidth\t"), "the picture's dimensions")
        self.assertTrue(info.find("item", "^PixelWidth\t300$"), info)
        self.assertTrue(info.find("item", "^PixelHeight\t200$"), info)
        # A comment typed (the lowest field) is written to the file, by a
        # worker: the guard finds no call of the main thread's on it.
        def comment():
            try:
                return os.getxattr(picture, "user.xdg.comment")
            except OSError:
                return None
        try:
            os.setxattr(picture, "user.xdg.comment", b"probe")
            os.removexattr(picture, "user.xdg.comment")
            attributes = True
        except OSError:
            attributes = False  # a file system without user attributes
        if attributes:
            s.fill("^shot.jpg Info$", lambda w: (sorted(w.find("edit", ""), key=lambda e: e.rect[1]) or [None])[-1],
                   "holiday", "the comment field")
            wait_until(lambda: comment() == b"holiday", "the comment written to the file")
        # Ctrl+I again hides it (the item is checked while it shows).
        s.key("ctrl+i", window=window)
        s.wait_no_window("^shot.jpg Info$", "the information window to close")

        # The thumbnail size (the toolbar's View size slider; a click to the
        # right of its handle): the grid redraws larger, and the next start
        # keeps it.
        s.menu("^info$", "Edit", "Deselect")
        s.wait_probe("^info$", lambda w: not w.get("selected"), "nothing selected")

        def thumbnail_width(label):
            # The grid lies right of the sidebar (its folder tree), whose
            # preview shows the picture too.
            tree = s.probe_window("^info$").find("list", "")[0]
            left = tree.rect[0] + tree.rect[2] + 8
            wx, wy, ww, wh = s.geometry(window)
            block = s.shot(label).block(lambda rgb: abs(rgb[1] - 40) < 30 and abs(rgb[2] - 200) < 40,
                                        (left, wy, wx + ww - left, wh), least=10)
            return block[1]

        # The pointer off the folder tree (the menu left it there), whose
        # balloon would show a folder's pictures over the grid.
        wx, wy, ww, wh = s.frame(window)
        s.x(["xdotool", "mousemove", "--sync", str(wx + ww - 80), str(wy + wh - 80)])
        wait_until(lambda: not any(w.first("class") == "kavio::BallonViewer" for w in s.probe()),
                   "no balloon over the grid")
        before = wait_until(lambda: thumbnail_width("thumbnail"), "the thumbnail")
        size_label = s.probe_window("^info$").find("label", "^\\d+$")[0].text
        slider = s.probe_window("^info$").find("slider", "")[0]
        x, y, w, h = slider.rect
        s.click_at(x + w - 4, y + h // 2)
        wider = wait_until(lambda: (lambda w: w if w > before * 1.15 else None)(thumbnail_width("larger")),
                           "a larger thumbnail")
        larger_label = s.wait_probe("^info$", lambda w: w.find("label", "^\\d+$")[0].text != size_label,
                                    "the new view size").find("label", "^\\d+$")[0].text
        self.assertGreater(int(larger_label), int(size_label))
        self.quit_program(window)

        s.start()
        window = s.wait_window("^info$", "the window at the next start")
        s.wait_probe("^info$", lambda w: w.find("label", "^%s$" % larger_label), "the view size kept")
        wait_until(lambda: abs(thumbnail_width("restarted") - wider) <= 4, "the larger thumbnail after a restart")
        self.quit_program(window)

    # ---------------------------------------------------------------- 8

    def test_8_scripts(self):
        s = self.session
        folder = s.path("scripts")
        os.makedirs(folder)
        noise = random.Random(8)
        pictures = {
            "big 1.png": (160, 120, lambda x, y: tuple(noise.randrange(256) for _ in range(3))),
            "big 2.png": (120, 160, lambda x, y: tuple(noise.randrange(256) for _ in range(3))),
            "small 1.png": (64, 48, solid(COLOURS[0])),
            "small 2.png": (48, 64, solid(COLOURS[1])),
        }
        for name, (width, height, pixel) in pictures.items():
            write_png(os.path.join(folder, name), width, height, pixel)
        large = sorted(name for name in pictures if os.path.getsize(os.path.join(folder, name)) > 10000)
        self.assertEqual(large, ["big 1.png", "big 2.png"])
        # A toolbar script item: a settings document of the kind
        # "Class:ToolBarScript" whose script (";" for a line break) selects
        # in the front folder window the files larger than 10000 bytes. The
        # script API gives no item's name, so the script names the window's
        # items in the order it shows them (by name).
        shown = sorted(list(pictures) + ["select large.ppref"])
        script = ";".join(["Dim names() As String"] + ['Append(names, "%s")' % name for name in shown] + [
            "Dim n As Integer",
            "SelectAtNum(0, False)",
            "For n = 1 To Count",
            '  If Len(KS_OpenTextFile(Folder + "/" + names(n - 1))) > 10000 Then SelectAtNum(n, True)',
            "Next"])
        with open(os.path.join(folder, "select large.ppref"), "w", encoding="utf-8") as document:
            document.write("!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\n!DocumentVersion=[100]\n"
                           "!CompVersion=[100]\nInitalContext=[FolderViewer]\nScript=[%s]\n" % script)
        before = {name: read_bytes(os.path.join(folder, name)) for name in os.listdir(folder)}
        s.start(folder)
        window = self.folder_window("scripts")

        # The document dragged from the grid onto the toolbar becomes an item
        # of the toolbar.
        shown_window = s.wait_probe("^scripts$", lambda w: w.find("cell", r"^select large\.ppref$") and w.find("tool", ""),
                                    "the document and the toolbar")
        tools = len(shown_window.find("tool", ""))
        last = max(shown_window.find("tool", ""), key=lambda tool: tool.rect[0])
        bar = shown_window.find("toolbar", "")[0]
        drop = (last.rect[0] + last.rect[2] + 60, last.centre()[1])
        self.assertTrue(bar.rect[0] <= drop[0] < bar.rect[0] + bar.rect[2], (drop, bar))
        s.drag(shown_window.find("cell", r"^select large\.ppref$")[0].centre(), drop,
               lambda windows: any(w.find("dragover", "ToolBar") for w in windows), "the script document")
        added = s.wait_probe("^scripts$", lambda w: len(w.find("tool", "")) == tools + 1 and w.find("tool", "^select large"),
                             "the script item on the toolbar")

        # A click on the item runs the script: the two large pictures are
        # selected, nothing else; no file changed.
        s.click_widget(added.find("tool", "^select large")[0])
        self.wait_selected("scripts", large, "the large pictures selected by the script")
        # ... and the grid shows it: a selected cell has its name on a dark
        # label (hundreds of dark pixels under the picture, where a plain
        # name has a few dozen).
        cells = {cell.text: cell.rect for cell in s.probe_window("^scripts$").find("cell", "")}

        def drawn_selected(shot, name):
            x, y, w, h = cells[name]
            return shot.count_near((20, 20, 20), (x, y + h - 30, w, 30), tolerance=45, step=1) > 400
        s.wait_shot("selected-by-script", lambda shot: [name for name in sorted(cells) if drawn_selected(shot, name)] == large,
                    "the grid showing the large pictures selected")
        self.assertEqual({name: read_bytes(os.path.join(folder, name)) for name in os.listdir(folder)}, before)

        # The script console: a script broken on its third line is refused
        # with the compiler's message and that line (the engine counts from
        # 0).
        editor = self.script_in_console(window, "scripts", ["Dim a As Integer", "a = 1", "a = = 2"])
        s.wait_probe("^KavioZBScript$", lambda w: w.find("edit", "^Dim a As Integer a = 1 a = = 2 $"),
                     "the broken script in the window")
        s.click_widget(editor.find("button", "^Run$")[0])
        error = s.wait_probe("", lambda w: w.find("label", "^line : "), "the compile error")
        self.assertTrue(error.find("label", "^line : 2 msg : "), error)
        s.click_widget(error.find("button", "^OK$")[0])
        wait_until(lambda: not any(w.find("label", "^line : ") for w in s.probe()), "the message closed")
        s.key("ctrl+q", window=window)
        self.close_typed_console()
        self.assertEqual(s.wait_exit("kavio to quit after Ctrl+Q"), 0)

    # ---------------------------------------------------------------- 9

    def test_9_picture_windows(self):
        s = self.session
        folder = s.path("pictures")
        os.makedirs(folder)
        for i, name in enumerate(["a.png", "b.png"]):
            write_png(os.path.join(folder, name), 320, 240, solid(COLOURS[i]))
        s.start(folder)
        window = self.folder_window("pictures")
        self.thumbnails_shown(window, COLOURS[:2], 40)

        def behind(viewer):
            """Brings the folder window forward, over the picture window."""
            s.activate(window)
            wait_until(lambda: s.above(window, viewer), "the folder window over the picture window")

        def open_picture(name):
            shown = s.wait_probe("^pictures$", lambda w: w.find("cell", "^%s$" % re.escape(name)), "the cell of " + name)
            s.click_widget(shown.find("cell", "^%s$" % re.escape(name))[0], double=True)

        def in_front(viewer, title, what):
            """The window manager shows the picture window in front: active,
            above the folder window, titled by the picture shown."""
            wait_until(lambda: s.title(viewer) == title and s.active() == viewer and s.above(viewer, window), what)

        # A new picture window, whose status has no position, is placed by
        # the window manager: its frame starts on the screen, its title bar
        # there to be dragged by. So does the folder window's.
        s.activate(window)
        open_picture("a.png")
        viewer = s.wait_window("^Kavio a\\.png$", "the picture window")
        box = s.geometry(viewer)
        s.wait_shot("picture-window", lambda shot: shot.count_near(COLOURS[0], box) > 5000, "the picture in its window")
        self.assertTrue(s.on_screen(viewer), "the picture window's frame %s is off the screen" % (s.frame(viewer),))
        self.assertTrue(s.on_screen(window), "the folder window's frame %s is off the screen" % (s.frame(window),))

        # A second picture opened from the folder window goes into the
        # picture window behind it, which comes forward with it.
        behind(viewer)
        open_picture("b.png")
        in_front(viewer, "Kavio b.png", "the picture window in front with the second picture")
        # A picture it shows already: its tab, in front again.
        behind(viewer)
        open_picture("a.png")
        in_front(viewer, "Kavio a.png", "the picture window in front with the first picture again")
        # A tab chosen in the Window menu: in front as well.
        behind(viewer)
        s.menu("^pictures$", "Window", "\\s*b\\.png")
        in_front(viewer, "Kavio b.png", "the picture window in front after the Window menu")
        s.screenshot("window-menu")

        # A tab torn off the picture window opens a window where it was
        # dropped: its first tab under the pointer, its frame on the screen,
        # the window it left where it was. (The picture window goes to the
        # lower right first, so that the drop lies clear of it.)
        placed = s.frame(viewer)
        s.x(["xdotool", "windowmove", "--sync", str(viewer), "520", "360"])
        wait_until(lambda: s.frame(viewer) != placed, "the picture window moved")
        left = s.frame(viewer)
        tab = s.wait_probe("^Kavio b\\.png$", lambda w: w.find("tabitem", "^b\\.png$"), "the tab of b.png").find(
            "tabitem", "^b\\.png$")[0]
        drop = self.drag_tab(tab, (200, 230))
        torn = wait_until(lambda: [w for w in s.windows("^Kavio b\\.png$") if w != viewer], "the torn-off tab's window")[0]
        s.wait_window("^Kavio a\\.png$", "the picture window left with its first picture")
        new_tab = s.wait_probe("^Kavio b\\.png$", lambda w: w.find("tabitem", "^b\\.png$"), "the torn-off tab").find(
            "tabitem", "^b\\.png$")[0]
        x, y, w, h = new_tab.rect
        s.screenshot("torn-off")
        self.assertTrue(x <= drop[0] < x + w and y <= drop[1] < y + h, "the tab %s is not under the drop %s" % (new_tab.rect, drop))
        self.assertTrue(s.on_screen(torn, whole=True), "the new window's frame %s is off the screen" % (s.frame(torn),))
        self.assertEqual(s.frame(viewer), left)
        self.quit_program(window)

    # ---------------------------------------------------------------- 10

    def test_10_single_view_keys(self):
        s = self.session
        folder = s.path("keys")
        os.makedirs(folder)
        names = ["p%d.png" % i for i in range(5)]
        for i, name in enumerate(names):
            write_png(os.path.join(folder, name), 320, 240, solid(COLOURS[i]))
        s.start(folder)
        window = self.folder_window("keys")
        self.thumbnails_shown(window, COLOURS[:5], 40)

        # A click on a picture (the grid takes the keys), then the toolbar's
        # single-view button: the single view shows it and has the keys.
        shown = s.wait_probe("^keys$", lambda w: w.find("cell", "^p0\\.png$") and w.find("button", "^#BBViewModeS$"),
                             "the first picture and the single-view button")
        s.click_widget(shown.find("cell", "^p0\\.png$")[0])
        self.wait_selected("keys", ["p0.png"], "the first picture selected by a click")
        s.click_widget(shown.find("button", "^#BBViewModeS$")[0])
        # The panel's area, right of the side bar (whose preview shows the
        # selected picture as well).
        tree = shown.find("list", "FolderViewerDirTree")[0]
        wx, wy, ww, wh = s.frame(window)
        left = tree.rect[0] + tree.rect[2] + 8
        box = (left, wy, wx + ww - left, wh)
        s.wait_shot("single-view", lambda shot: shot.count_near(COLOURS[0], box) > 10000, "the picture in the single view")

        # Right twice steps two pictures on; a letter typed then does not
        # land in the search field (the Right after it is served after it).
        s.key("Right", "Right")
        self.wait_selected("keys", ["p2.png"], "the third picture after Right Right")
        s.wait_shot("stepped", lambda shot: shot.count_near(COLOURS[2], box) > 10000, "the third picture shown")
        s.type("q")
        s.key("Right")
        self.wait_selected("keys", ["p3.png"], "the fourth picture after another Right")

        def search_field(w):
            fields = [e for e in w.find("edit", "") if e.rect[2] > 60 and e.rect[0] >= 0 and e.rect[1] >= 0]
            return fields[0] if fields else None
        field = search_field(s.probe_window("^keys$"))
        self.assertEqual(field.text, "", "the letter went into the search field")

        # Back to the grid (its button): the grid has the keys.
        s.click_widget(s.probe_window("^keys$").find("button", "^#BBViewModeM$")[0])
        s.wait_probe("^keys$", lambda w: w.find("cell", "^p3\\.png$"), "the grid again")
        s.key("Right")
        self.wait_selected("keys", ["p4.png"], "the next picture selected by Right in the grid")
        self.quit_program(window)

    # ---------------------------------------------------------------- 11

    def test_11_floating_information(self):
        s = self.session
        folder = s.path("floating")
        os.makedirs(folder)
        write_jpeg(os.path.join(folder, "shot.jpg"), 300, 200, gradient(300))
        s.start(folder)
        window = self.folder_window("floating")

        # File > Show Info: the information window floats above the folder
        # window, and a click in the folder window (where the information
        # window does not cover it) leaves it there.
        s.key("Left", window=window)
        self.wait_selected("floating", ["shot.jpg"], "the picture selected")
        s.key("ctrl+i")
        info = s.wait_window("^shot\\.jpg Info$", "the information window")
        wait_until(lambda: s.above(info, window), "the information window above the folder window")
        s.click_at(*self.uncovered_point(window, info))
        wait_until(lambda: s.active() == window, "the folder window active after the click")
        self.assertTrue(s.above(info, window), "the click put the folder window over the information window")
        s.screenshot("info-after-click")

        # A modal question (Go to Folder) stands above it.
        s.key("ctrl+shift+g")
        self.wait_go_dialog()
        dialog = s.active()
        wait_until(lambda: s.above(dialog, info), "the dialog above the information window")
        s.key("Escape")
        s.wait_probe("^floating$", lambda w: w.get("active"), "the folder window in front again")
        wait_until(lambda: s.above(info, window), "the information window above the folder window again")

        # At the next start, the window is shown again above the restored
        # folder window.
        self.quit_program(window)
        s.start()
        window = s.wait_window("^floating$", "the folder window at the next start")
        info = s.wait_window(" Info$", "the information window at the next start")
        wait_until(lambda: s.above(info, window), "the information window above the restored folder window")
        self.assertTrue(s.on_screen(info), "the information window's frame %s is off the screen" % (s.frame(info),))
        s.screenshot("info-after-restart")
        self.quit_program(window)

    def uncovered_point(self, window, cover):
        """A point in the window's content, clear of the covering window's
        frame and of the window's edges."""
        wx, wy, ww, wh = self.session.frame(window)
        cx, cy, cw, ch = self.session.frame(cover)
        for fx in (0.75, 0.5, 0.25):
            for fy in (0.75, 0.5, 0.9):
                x, y = wx + int(ww * fx), wy + int(wh * fy)
                if not (cx <= x < cx + cw and cy <= y < cy + ch):
                    return x, y
        raise AssertionError("the window %s is covered by %s" % ((wx, wy, ww, wh), (cx, cy, cw, ch)))

    def drag_tab(self, tab, end):
        """Drags a tab of a tab bar (a probe's "tabitem") to a point of the
        screen and lets it go there, once the tab's drag window follows the
        pointer there. Answers where the pointer was let go."""
        s = self.session

        def drag_windows(windows):
            return [w for w in windows if w.first("class") == "kavio::MivoTabDragging"]
        # The drag window keeps the point where the tab was taken under the
        # pointer, but off the bar it shrinks to the tab's picture, which may
        # leave the pointer beside it: it has arrived when it follows a small
        # move of the pointer at the drop point, at the offset it had at the
        # move before.
        last, before = [None], [None]

        def arrived(windows):
            found = drag_windows(windows)
            now = None
            if len(found) == 1:
                gx, gy = map(int, found[0].first("geometry").split(",")[:2])
                now = (s.pointer[0] - gx, s.pointer[1] - gy)
            if now is not None and now == last[0] and s.pointer != before[0]:
                return True
            last[0], before[0] = now, s.pointer
            return False
        return s.drag(tab.centre(), end, arrived, "the tab", started=drag_windows)

    # ---------------------------------------------------------------- 12

    BOX_SHOWN = staticmethod(lambda w: w.find("label", "^again$") and w.find("button", "^OK$"))

    def start_box_loop(self):
        """Starts kavio on a folder, runs a script that loops on message boxes
        from the script console; the console and the first box."""
        s = self.session
        folder = s.path("loop")
        os.makedirs(folder)
        s.start(folder)
        window = self.folder_window("loop")
        editor = self.script_in_console(window, "loop", ["While True", 'KS_MsgBox("again")', "Wend"])
        s.click_widget(editor.find("button", "^Run$")[0])
        return editor, s.wait_probe("", self.BOX_SHOWN, "the script's box")

    def settings_time(self):
        """When the settings file was last written (0: not yet)."""
        settings = os.path.join(self.session.home, "config", "kavio", "kavio5.pref")
        return os.stat(settings).st_mtime_ns if os.path.exists(settings) else 0

    def test_12_script_box_loop_and_sigterm(self):
        """A script that loops on message boxes: its box offers a Stop
        button; SIGTERM while a box is up ends the program (once told that
        the typed script may go), which saves its settings as on any quit."""
        s = self.session
        _, box = self.start_box_loop()
        self.assertTrue(box.find("button", "^Stop Script$"), box)
        # OK brings the next box.
        s.click_widget(box.find("button", "^OK$")[0])
        s.wait_probe("", self.BOX_SHOWN, "the next box")
        s.screenshot("box")
        before = self.settings_time()
        s.kavio.send_signal(signal.SIGTERM)
        self.close_typed_console()
        self.assertEqual(s.wait_exit("kavio to end on SIGTERM while the script's box is up"), 0)
        self.assertGreater(self.settings_time(), before)

    def test_12_script_box_loop_stopped_then_ctrl_q(self):
        """A script that loops on message boxes, stopped by the user from its
        box: the boxes end and the console's button is Run again. Run again,
        Ctrl+Q while a box is up ends the script and the program (once told
        that the typed script may go), which saves its settings as on any
        quit."""
        s = self.session
        _, box = self.start_box_loop()
        s.click_widget(box.find("button", "^OK$")[0])
        box = s.wait_probe("", self.BOX_SHOWN, "the next box")
        s.click_widget(box.find("button", "^Stop Script$")[0])
        wait_until(lambda: not any(w.find("label", "^again$") for w in s.probe()), "the boxes to end")
        editor = s.wait_probe("^KavioZBScript$", lambda w: w.find("button", "^Run$"), "the console's Run button back")
        s.screenshot("stopped")

        s.click_widget(editor.find("button", "^Run$")[0])
        s.wait_probe("", self.BOX_SHOWN, "the box of the second run")
        before = self.settings_time()
        s.key("ctrl+q")
        self.close_typed_console()
        self.assertEqual(s.wait_exit("kavio to quit after Ctrl+Q in the script's box"), 0)
        self.assertGreater(self.settings_time(), before)

    # ---------------------------------------------------------------- 13

    def test_13_feedback_without_server(self):
        # No server is set (the default): Help > Send Feedback... says so
        # when asked to send, sends nothing, and keeps the window with what
        # was typed.
        s = self.session
        folder = s.path("feedback")
        os.makedirs(folder)
        s.start(folder)
        window = self.folder_window("feedback")
        s.menu("^feedback$", "Help", r"Send Feedback\.\.\.")
        feedback = s.wait_probe("^Send Feedback$", lambda w: w.find("button", "^Send$") and w.find("edit", ""),
                                "the feedback window")
        text = "The grid could scroll faster"
        s.fill("^Send Feedback$", lambda w: (w.find("edit", "") or [None])[0], text, "the feedback field")
        s.click_widget(feedback.find("button", "^Send$")[0])
        box = s.wait_probe("", lambda w: w.find("label", "^No report server is set"), "the no-server box")
        self.assertTrue(box.find("label", "Report server"), box)
        s.click_widget(box.find("button", "^OK$")[0])
        wait_until(lambda: not any(w.find("label", "^No report server is set") for w in s.probe()), "the box closed")
        kept = s.wait_probe("^Send Feedback$", lambda w: w.find("edit", "^%s$" % re.escape(text)),
                            "the feedback window still open with the typed text")
        # Cancel closes it; the program goes on.
        s.click_widget(kept.find("button", "^Cancel$")[0])
        s.wait_no_window("^Send Feedback$", "the feedback window to close")
        self.quit_program(window)

    # ---------------------------------------------------------------- 15

    def test_15_private_conversion(self):
        s = self.session
        folder = s.path("private")
        os.makedirs(folder)
        # A picture only its owner may read (0600); the program runs under a
        # umask of 022, which would give a new file 0644.
        self.addCleanup(os.umask, os.umask(0o022))
        picture = os.path.join(folder, "secret.jpg")
        write_jpeg(picture, 120, 90, solid(COLOURS[0]))
        os.chmod(picture, 0o600)
        s.start(folder)
        window = self.folder_window("private")
        self.thumbnails_shown(window, COLOURS[:1], 20)

        # File > Save/Convert > Convert to PNG: the PNG that takes its place
        # is as private as it was.
        s.key("Left", window=window)
        s.wait_drawn_selection("^private$", ["secret.jpg"], "the picture drawn selected")
        s.menu("^private$", "File", "Save/Convert", r"Convert to PNG\.\.\.")
        options = s.wait_probe("^Options$", lambda w: w.find("button", "^OK$"), "the PNG options")
        s.click_widget(options.find("button", "^OK$")[0])
        converted = os.path.join(folder, "secret.png")
        wait_until(lambda: os.listdir(folder) == ["secret.png"], "the picture converted to PNG")
        self.assertEqual(read_bytes(converted)[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(stat.S_IMODE(os.stat(converted).st_mode), 0o600, "the converted picture's mode")
        self.quit_program(window)

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--output", required=True)
    known, rest = parser.parse_known_args()
    OPTIONS.program = os.path.abspath(known.program)
    OPTIONS.output = os.path.abspath(known.output)
    missing = [tool for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import", "convert") if not shutil.which(tool)]
    if missing:
        sys.exit("journeys.py: missing %s (scripts/install-deps.sh installs them)" % ", ".join(missing))
    if not os.access(OPTIONS.program, os.X_OK):
        sys.exit("journeys.py: no program at " + OPTIONS.program)
    # A stopped run still ends its X servers and programs (tearDown runs).
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    shutil.rmtree(OPTIONS.output, ignore_errors=True)
    os.makedirs(OPTIONS.output, exist_ok=True)
    loader = unittest.TestLoader()
    module = sys.modules[__name__]
    # Journeys of one area may live in a file of their own (journeys_<area>.py,
    # each a subclass of Journey): they import this module by its name, which
    # must be this very module, not a second copy with OPTIONS unset.
    sys.modules.setdefault("journeys", module)
    extra = [importlib.import_module(os.path.splitext(name)[0])
             for name in sorted(os.listdir(os.path.dirname(os.path.abspath(__file__))))
             if re.match(r"^journeys_\w+\.py$", name)]
    for other in extra:
        for key, value in vars(other).items():
            if isinstance(value, type) and issubclass(value, Journey) and value is not Journey:
                setattr(module, key, value)
    if rest:
        suite = loader.loadTestsFromNames(rest, module)
    else:
        # An area's class runs only the journeys it defines itself, not the
        # ones it inherits from Journey.
        suite = unittest.TestSuite([loader.loadTestsFromTestCase(Journey)] +
                                   [value(name) for other in extra
                                    for value in vars(other).values()
                                    if isinstance(value, type) and issubclass(value, Journey) and value is not Journey
                                    for name in sorted(vars(value)) if name.startswith("test")
                                    and callable(getattr(value, name))])
    runner = unittest.TextTestRunner(verbosity=2)
    result = runner.run(suite)
    # The failed journeys by name, for test.sh to repeat at the end of its
    # output, where a cut log still shows them.
    failed = sorted(case.id() for case, _ in result.failures + result.errors)
    if failed:
        with open(os.path.join(OPTIONS.output, "failed.txt"), "w") as listing:
            listing.write("".join(name + "\n" for name in failed))
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
