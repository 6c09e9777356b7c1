"""Journeys of opening big pictures: the program keeps answering while a
24-megapixel picture opened by a double-click in a folder window is read."""

import os
import re
import subprocess
import time

from harness import JourneyError
from journeys import Journey

# A real photo (Debian's desktop backgrounds, package lomiri-wallpapers-16.04)
# scaled to 24 megapixels; without it ImageMagick generates one.
PHOTO = "/usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg"
WIDTH, HEIGHT = 6000, 4000


def write_big_picture(target, *options):
    """The photo at 24 megapixels into `target` (ImageMagick's output name);
    without the photos installed a generated picture (a gradient with noise,
    so that it does not compress to nothing)."""
    source = [PHOTO, "-resize", "%dx%d!" % (WIDTH, HEIGHT)] if os.path.exists(PHOTO) else \
        ["-size", "%dx%d" % (WIDTH, HEIGHT), "gradient:#3060a0-#e0c070", "+noise", "Gaussian"]
    subprocess.run(["convert", *source, *options, target], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)


def write_big_png(path):
    write_big_picture("PNG24:" + path, "-depth", "8")


def write_big_jpeg(path):
    write_big_picture("jpeg:" + path, "-quality", "90")


class OpenJourney(Journey):

    def wait_picture(self, title, what):
        """Waits until the picture window titled `title` shows the picture
        itself (not a reduced stand-in) and returns it as probed."""
        return self.session.wait_probe("^%s$" % re.escape(title),
                                       lambda w: w.first("picture") == "%dx%d" % (WIDTH, HEIGHT), what)

    def test_open_24mp_png_by_double_click(self):
        s = self.session
        folder = s.path("big")
        os.makedirs(folder)
        write_big_png(os.path.join(folder, "big.png"))
        s.start(folder)
        window = self.folder_window("big")
        shown = s.wait_probe("^big$", lambda w: w.find("cell", r"^big\.png$"), "the cell of big.png")
        # From the double-click until the picture shows whole, the program
        # never keeps its event loop waiting more than 100 ms.
        with s.longest_block_within(100, "while big.png opens"):
            s.click_widget(shown.find("cell", r"^big\.png$")[0], double=True)
            s.wait_window("^Kavio big.png$", "the picture window opened by a double-click")
            self.wait_picture("Kavio big.png", "the picture itself in its window")
        s.screenshot("opened")
        self.quit_program(window)

    def test_open_check_sees_a_stop(self):
        """The longest-block check sees a block anywhere in the span it
        guards, also between the probes a wait makes: the program stopped
        for 300 ms in the middle of such a span fails it."""
        s = self.session
        folder = s.path("idle")
        os.makedirs(folder)
        s.start(folder)
        window = self.folder_window("idle")
        s.stall = "300@0.5"
        with self.assertRaisesRegex(JourneyError, r"stopped answering for ([2-9]\d\d|\d{4,}) ms"):
            with s.longest_block_within(100, "while probed again and again"):
                waited = time.monotonic() + 1.5
                while time.monotonic() < waited:
                    s.probe()
                    time.sleep(0.02)
        s.stall = ""
        self.quit_program(window)
