"""Journeys: a PNG with an alpha channel keeps it on every write that can
hold it, checked on disk with ImageMagick: Rotate Clockwise then Ctrl+S in
the picture window writes a turned PNG that is still transparent where it
was; Convert to TIFF in the folder window writes a TIFF with its alpha; a
filter (Image > Blur...) keeps it too, from the picture window with Ctrl+S
and from the folder window with Overwrite."""

import os
import re
import subprocess
import time

from harness import read_bytes, wait_until, write_png
from journeys import Journey

WIDTH, HEIGHT = 120, 80
RED = (230, 20, 20)


def left_opaque_right_clear(x, y):
    """Opaque red on the left; on the right an alpha gradient down to fully
    transparent at the right edge."""
    if x < WIDTH // 2:
        return RED + (255,)
    return (30, 40, 220, 255 * (WIDTH - 1 - x) // (WIDTH // 2))


def identify(path, fmt):
    return subprocess.run(["identify", "-format", fmt, path], check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE).stdout.decode()


def alpha_at(path, x, y):
    """The alpha (0-255) of one pixel of the file's first image."""
    text = subprocess.run(["convert", path + "[0]", "-alpha", "extract", "-depth", "8", "-format",
                           "%%[fx:int(255*p{%d,%d}.r+0.5)]" % (x, y), "info:"], check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout.decode()
    return int(text)


class AlphaJourney(Journey):

    def picture_folder(self):
        folder = self.session.path("alpha")
        os.makedirs(folder)
        write_png(os.path.join(folder, "clear.png"), WIDTH, HEIGHT, left_opaque_right_clear, alpha=True)
        return folder

    def test_rotate_save_and_convert_keep_the_alpha_channel(self):
        s = self.session
        folder = self.picture_folder()
        path = os.path.join(folder, "clear.png")
        self.assertEqual(identify(path, "%[channels]"), "srgba")
        s.start(folder)
        window = self.folder_window("alpha")
        shown = s.wait_probe("^alpha$", lambda w: w.find("cell", r"^clear\.png$"), "the cell of clear.png")

        # Rotate Clockwise, Ctrl+S: the file turned, its right edge (now the
        # bottom) still transparent, its left half (now the top) opaque.
        s.click_widget(shown.find("cell", r"^clear\.png$")[0], double=True)
        title = r"^Kavio clear\.png$"
        viewer = s.wait_window(title, "the picture window")
        s.menu(title, "Image", "Rotate Clockwise")

        pressed = [0.0]

        def saved_turned():
            # Once a second: the turn may still be running.
            if time.monotonic() - pressed[0] > 1.0:
                s.key("ctrl+s", window=viewer)
                pressed[0] = time.monotonic()
            return identify(path, "%w %h") == "%d %d" % (HEIGHT, WIDTH)
        wait_until(saved_turned, "clear.png saved turned")
        s.screenshot("saved turned")
        self.assertEqual(identify(path, "%[channels]"), "srgba")
        self.assertEqual(alpha_at(path, HEIGHT // 2, 5), 255, "the opaque half, now at the top")
        self.assertEqual(alpha_at(path, HEIGHT // 2, WIDTH - 1), 0, "the clear edge, now at the bottom")
        half = alpha_at(path, HEIGHT // 2, WIDTH * 3 // 4)
        self.assertTrue(100 < half < 160, half)
        s.key("ctrl+w", window=viewer)
        s.wait_no_window(title, "the picture window to close")

        # Convert to TIFF in the folder window: a TIFF with its alpha.
        s.activate(window)
        cell = s.wait_probe("^alpha$", lambda w: w.find("cell", r"^clear\.png$"), "the cell").find(
            "cell", r"^clear\.png$")[0]
        s.click_widget(cell)
        s.wait_drawn_selection("^alpha$", ["clear.png"], "the picture drawn selected")
        s.menu("^alpha$", "File", "Save/Convert", r"Convert to TIFF\.\.\.")
        options = s.wait_probe("^Options$", lambda w: w.find("button", "^OK$"), "the TIFF options")
        s.click_widget(options.find("button", "^OK$")[0])
        tif = os.path.join(folder, "clear.tif")
        wait_until(lambda: os.path.exists(tif) and not os.path.exists(path), "clear.png converted to TIFF")
        self.assertTrue(re.match(r"^srgba", identify(tif, "%[channels]")), identify(tif, "%[channels]"))
        self.assertEqual(alpha_at(tif, HEIGHT // 2, 5), 255)
        self.assertEqual(alpha_at(tif, HEIGHT // 2, WIDTH - 1), 0)
        self.quit_program(window)

    def test_a_filter_keeps_the_alpha_channel(self):
        s = self.session
        folder = self.picture_folder()
        path = os.path.join(folder, "clear.png")
        batch = os.path.join(folder, "batch.png")
        write_png(batch, WIDTH, HEIGHT, left_opaque_right_clear, alpha=True)
        s.start(folder)
        window = self.folder_window("alpha")

        # The folder window: Image > Blur..., OK, Overwrite.
        shown = s.wait_probe("^alpha$", lambda w: w.find("cell", r"^batch\.png$"), "the cell of batch.png")
        s.click_widget(shown.find("cell", r"^batch\.png$")[0])
        s.wait_drawn_selection("^alpha$", ["batch.png"], "batch.png drawn selected")
        before = read_bytes(batch)
        s.menu("^alpha$", "Image", re.escape("Blur..."))
        dialog = s.wait_probe("^Blur$", lambda w: w.get("active") and w.find("button", "^OK$"), "the Blur dialog")
        s.wait_window("^Preview$", "its preview window")
        s.screenshot("folder window's blur preview")
        s.click_widget(dialog.find("button", "^OK$")[0])
        question = s.wait_probe("", lambda w: w.find("button", "^Overwrite$"), "the overwrite question")
        s.click_widget(question.find("button", "^Overwrite$")[0])
        options = s.wait_probe("^Options$", lambda w: w.find("button", "^OK$"), "the PNG options")
        s.click_widget(options.find("button", "^OK$")[0])
        wait_until(lambda: read_bytes(batch) != before, "batch.png blurred")
        self.assert_blurred_with_alpha(batch)

        # The picture window: Image > Blur..., OK, Ctrl+S.
        s.activate(window)
        cell = s.wait_probe("^alpha$", lambda w: w.find("cell", r"^clear\.png$"), "the cell of clear.png").find(
            "cell", r"^clear\.png$")[0]
        s.click_widget(cell, double=True)
        title = r"^Kavio clear\.png$"
        viewer = s.wait_window(title, "the picture window")
        s.wait_probe(title, lambda w: w.first("picture") == "%dx%d" % (WIDTH, HEIGHT), "the picture read whole")
        s.menu(title, "Image", re.escape("Blur..."))
        dialog = s.wait_probe("^Blur$", lambda w: w.get("active") and w.find("button", "^OK$"), "the Blur dialog")
        time.sleep(0.5)  # the first preview
        s.screenshot("picture window's blur preview")
        s.click_widget(dialog.find("button", "^OK$")[0])
        s.wait_no_window("^Blur$", "the dialog to close")
        before = read_bytes(path)
        pressed = [0.0]

        def saved():
            # Once a second: the blur may still be running.
            if time.monotonic() - pressed[0] > 1.0:
                s.key("ctrl+s", window=viewer)
                pressed[0] = time.monotonic()
            return read_bytes(path) != before
        wait_until(saved, "clear.png saved blurred")
        s.screenshot("saved blurred")
        self.assert_blurred_with_alpha(path)
        s.key("ctrl+w", window=viewer)
        s.wait_no_window(title, "the picture window to close")
        self.quit_program(window)

    def assert_blurred_with_alpha(self, path):
        """The file still has its alpha channel: the middle of the opaque
        half opaque, the clear edge nearly clear, the colours blurred."""
        self.assertEqual(identify(path, "%[channels]"), "srgba", path)
        self.assertEqual(alpha_at(path, WIDTH // 4, HEIGHT // 2), 255, "the middle of the opaque half")
        self.assertLess(alpha_at(path, WIDTH - 1, HEIGHT // 2), 40, "the clear edge")
        self.assertLess(alpha_at(path, WIDTH // 2 - 1, HEIGHT // 2), 255, "the opaque half's edge, blurred")
