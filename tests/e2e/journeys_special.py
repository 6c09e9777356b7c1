"""Journeys of items that are no file: a named pipe named like a picture is
never read, the user is told what it is (above the welcome of a first start
too), and the program keeps answering and ends on SIGTERM with the quit's
questions."""

import os
import signal

from harness import decode, near, pixel_of, wait_until, write_png
from journeys import Journey

PIPE_MESSAGE = "^“fifo.jpg” cannot be opened because it is a named pipe \\(FIFO\\), not a file\\.$"


class SpecialFilesJourney(Journey):

    def test_named_pipe_named_like_a_picture(self):
        """A named pipe "fifo.jpg" beside a picture: a double-click and
        Ctrl+O each tell what it is, no picture window opens, the picture
        beside it still opens and is edited, and SIGTERM while the message
        shows asks about the edited picture: Save writes it, and the program
        ends."""
        s = self.session
        folder = s.path("pics")
        os.makedirs(folder)
        # Red on the left, blue on the right: a flip shows on disk.
        picture = os.path.join(folder, "red.png")
        write_png(picture, 40, 30, lambda x, _y: (230, 20, 20) if x < 20 else (20, 20, 230))
        os.mkfifo(os.path.join(folder, "fifo.jpg"))
        s.start(folder)
        window = self.folder_window("pics")
        shown = s.wait_probe("^pics$", lambda w: w.find("cell", r"^fifo\.jpg$") and w.find("cell", r"^red\.png$"),
                             "the cells of the pipe and the picture")

        s.click_widget(shown.find("cell", r"^fifo\.jpg$")[0], double=True)
        box = s.wait_probe("", lambda w: w.find("label", PIPE_MESSAGE), "the message about the named pipe")
        s.screenshot("pipe-double-click")
        self.assertFalse(s.windows("fifo"), "a window was opened for the named pipe")
        s.click_widget(box.find("button", "^OK$")[0])
        wait_until(lambda: not any(w.find("label", PIPE_MESSAGE) for w in s.probe()), "the message to close")

        # The program answers: the picture beside the pipe opens.
        shown = s.wait_probe("^pics$", lambda w: w.find("cell", r"^red\.png$"), "the picture's cell")
        s.click_widget(shown.find("cell", r"^red\.png$")[0], double=True)
        s.wait_window("^Kavio red.png$", "the picture window of red.png")
        s.wait_probe("^Kavio red.png$", lambda w: w.first("picture") == "40x30", "the picture in its window")
        s.menu("^Kavio red\\.png$", "Image", "Flip Horizontally")

        # Ctrl+O on the pipe selected in the folder window.
        s.activate(window)
        shown = s.wait_probe("^pics$", lambda w: w.find("cell", r"^fifo\.jpg$"), "the pipe's cell")
        s.click_widget(shown.find("cell", r"^fifo\.jpg$")[0])
        s.wait_probe("^pics$", lambda w: w.get("selected") == ["fifo.jpg"], "the pipe selected")
        s.key("ctrl+o", window=window)
        s.wait_probe("", lambda w: w.find("label", PIPE_MESSAGE), "the message about the named pipe again")
        s.screenshot("pipe-ctrl-o")

        # SIGTERM while the message shows: the quit asks about the edited
        # picture as any quit does, and Save writes it before the end.
        s.kavio.send_signal(signal.SIGTERM)
        question = "^The Image “red\\.png” has been modified"
        box = s.wait_probe("", lambda w: w.find("label", question), "the edited picture's question on SIGTERM")
        s.screenshot("sigterm-asks")
        s.click_widget(box.find("button", "^Save$")[0])
        self.assertEqual(s.wait_exit("kavio to end on SIGTERM after Save"), 0)
        saved = decode(picture)
        self.assertTrue(near(pixel_of(saved, 0, 15), (20, 20, 230)) and near(pixel_of(saved, 39, 15), (230, 20, 20)),
                        "the flipped picture was not saved: %s %s" % (pixel_of(saved, 0, 15), pixel_of(saved, 39, 15)))

    def test_named_pipe_given_at_the_first_start(self):
        """The first start, on a named pipe: its message stands above the
        welcome and takes the click on OK; the welcome then comes back above
        the folder window and closes with its own OK."""
        s = self.session
        folder = s.path("pics")
        os.makedirs(folder)
        os.mkfifo(os.path.join(folder, "fifo.jpg"))
        s.start(os.path.join(folder, "fifo.jpg"))
        box = s.wait_probe("", lambda w: w.find("label", PIPE_MESSAGE), "the message about the named pipe")
        welcome = s.wait_window("^About Kavio$", "the welcome of the first start")
        message = s.xid_of(box)
        wait_until(lambda: s.above(message, welcome), "the message above the welcome")
        s.screenshot("message-above-the-welcome")
        s.click_widget(box.find("button", "^OK$")[0])
        wait_until(lambda: not any(w.find("label", PIPE_MESSAGE) for w in s.probe()), "the message to close")
        home = s.wait_window("^home$", "the home folder's window")
        wait_until(lambda: s.above(welcome, home), "the welcome above the folder window again")
        s.screenshot("welcome-back")
        self.close_welcome()
        self.quit_program(home)
