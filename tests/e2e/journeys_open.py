"""Journeys of opening big pictures: the program keeps answering while a
24-megapixel picture opened by a double-click in a folder window is read."""

import os
import re
import subprocess
import sys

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

    def longest_block(self):
        """The longest the program kept its event loop waiting since its
        previous probe answer (ms), as the answer's first line gives it."""
        s = self.session
        s.probe()
        with open(s.probe_path, encoding="utf-8") as answer:
            first = answer.readline()
        self.assertTrue(first.startswith("longest_block="), first)
        return int(first.split("=", 1)[1])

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
        self.longest_block()  # from here on
        s.click_widget(shown.find("cell", r"^big\.png$")[0], double=True)
        s.wait_window("^Kavio big.png$", "the picture window opened by a double-click")
        self.wait_picture("Kavio big.png", "the picture itself in its window")
        longest = self.longest_block()
        sys.stderr.write("\n%s: the longest block while opening: %d ms\n" % (self.id(), longest))
        s.screenshot("opened")
        self.assertLessEqual(longest, 100, "the program stopped answering for %d ms while opening" % longest)
        self.quit_program(window)
