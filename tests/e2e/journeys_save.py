"""Journeys: saving the edits of a picture whose file left its place while
it was open: renamed in the folder window (Ctrl+S writes under the new
name), moved to the Trash (Ctrl+S asks where, and writes where the user
said, not into the trash, with the photo's metadata), renamed by another
program (closing asks by the tab's name, and its Save asks where). And
saves that cannot write as asked: a file another program replaced since it
was opened, or while the save wrote its new file beside it (asked about:
Cancel leaves it, Overwrite writes), a full disk
(told as a full disk from the close question, which keeps the window), a
GIF (told, then saved as PNG where the user says). A run killed during a
save leaves the photo as it was and nothing beside it, and the next start
removes what a dead run left under its temporary names."""

import hashlib
import os
import re
import shutil
import signal
import subprocess
import threading
import time

from harness import decode, near, pixel_of, wait_until, write_jpeg, write_png
from journeys import Journey

RED, BLUE, GREEN = (230, 20, 20), (30, 40, 220), (20, 200, 40)
WIDTH, HEIGHT = 240, 160


def halves(x, y):
    """Red above, blue below: flipping it vertically shows."""
    return RED if y < HEIGHT // 2 else BLUE


def shows(window, pattern):
    """Whether any widget of the probed window has a text matching."""
    return any(re.search(pattern, text) for text in window.texts())


def is_red(rgb):
    return near(rgb, RED, 50)


def is_blue(rgb):
    return near(rgb, BLUE, 50)


class SaveJourney(Journey):

    def open_flipped(self, folder, name):
        """Starts on the folder, opens the picture from its window and flips
        it vertically; waits until the flip shows. Returns the folder
        window and the picture window."""
        s = self.session
        s.start(folder)
        window = self.folder_window(os.path.basename(folder))
        self.thumbnails_shown(window, [RED, BLUE, GREEN], 20)
        shown = s.wait_probe("^%s$" % os.path.basename(folder), lambda w: w.find("cell", "^%s$" % re.escape(name)),
                             "the cell of " + name)
        s.click_widget(shown.find("cell", "^%s$" % re.escape(name))[0], double=True)
        title = "^Kavio %s$" % re.escape(name)
        viewer = s.wait_window(title, "the picture window")
        self.wait_picture(viewer, flipped=False, what="the picture shown")
        s.menu(title, "Image", "Flip Vertically")
        self.wait_picture(viewer, flipped=True, what="the picture flipped")
        return window, viewer

    def wait_picture(self, viewer, flipped, what):
        """Waits until the picture window shows the picture with blue above
        red (flipped) or red above blue, below its tab bar."""
        s = self.session

        def shown(shot):
            x, y, w, h = s.geometry(viewer)
            box = (x, y + 100, w, h - 100)
            reds, _l, red_top, _r, _b = shot.where(is_red, box)
            blues, _l, blue_top, _r, _b = shot.where(is_blue, box)
            if reds < 500 or blues < 500:
                return False
            return (blue_top < red_top) if flipped else (red_top < blue_top)
        s.wait_shot("flipped" if flipped else "shown", shown, what)

    def assert_flipped_file(self, path):
        picture = wait_until(lambda: os.path.exists(path) and decode(path), "%s written" % path)
        self.assertEqual(picture[:2], (WIDTH, HEIGHT))
        self.assertTrue(near(pixel_of(picture, WIDTH // 2, 10), BLUE), pixel_of(picture, WIDTH // 2, 10))
        self.assertTrue(near(pixel_of(picture, WIDTH // 2, HEIGHT - 10), RED))

    def answer_save_dialog(self, name, folder):
        """The save dialog asks with the picture's name, in its folder;
        Return accepts it, and OK the format's settings that follow."""
        s = self.session
        dialog = s.wait_probe("^Save As$", lambda w: w.find("edit", "^%s$" % re.escape(name)) and w.get("active"),
                              "the save dialog asking with the name %s" % name)
        s.screenshot("save-dialog")
        self.assertTrue(shows(dialog, re.escape(folder)) or shows(dialog, "^%s$" % re.escape(os.path.basename(folder))),
                        dialog)
        s.key("Return")
        settings = s.wait_probe("^Options$", lambda w: w.find("button", "^OK$") and w.get("active"),
                                "the format's settings")
        s.click_widget(settings.find("button", "^OK$")[0])

    def closes_without_question(self, viewer, title):
        s = self.session
        s.key("ctrl+w", window=viewer)
        s.wait_no_window(title, "the picture window to close without a question")
        self.assertFalse([w for w in s.probe() if w.find("button", "^Don't Save$")])

    def large_photo_folder(self, noise):
        """photos/photo.png, 4000 x 3000, red above blue, with noise of the
        strength given: its encode takes a while, as a photo's does; and a
        small green other.png. Returns the folder and the photo's path."""
        folder = self.session.path("photos")
        os.makedirs(folder)
        path = os.path.join(folder, "photo.png")
        subprocess.run(["convert", "-size", "4000x1500", "xc:rgb(%d,%d,%d)" % RED, "-size", "4000x1500",
                        "xc:rgb(%d,%d,%d)" % BLUE, "-append", "+repage", "-attenuate", str(noise), "+noise", "Uniform",
                        "-depth", "8", path], check=True)
        write_png(os.path.join(folder, "other.png"), 64, 48, lambda x, y: GREEN)
        return folder, path

    def new_files_of_the_save(self, folder):
        """The save's new file in the folder: without a name, one of the
        program's open files there ("<folder>/#<inode> (deleted)"); under a
        temporary name where the file system makes none without."""
        names = [name for name in os.listdir(folder) if name.startswith(".kavio-new-")]
        fds, real = "/proc/%d/fd" % self.session.kavio.pid, os.path.realpath(folder)
        try:
            for fd in os.listdir(fds):
                try:
                    target = os.readlink(os.path.join(fds, fd))
                except OSError:
                    continue
                if target.startswith(real + "/#") and target.endswith(" (deleted)"):
                    names.append(target)
        except OSError:
            pass
        return names

    def select_photo(self, window):
        """Selects photo.png in the folder window by a click."""
        s = self.session
        s.activate(window)
        cell = s.wait_probe("^photos$", lambda w: w.find("cell", r"^photo\.png$"), "the cell").find("cell", r"^photo\.png$")[0]
        s.click_widget(cell)
        s.wait_drawn_selection("^photos$", ["photo.png"], "the picture drawn selected")

    def picture_folder(self):
        folder = self.session.path("photos")
        os.makedirs(folder)
        write_png(os.path.join(folder, "photo.png"), WIDTH, HEIGHT, halves)
        write_png(os.path.join(folder, "other.png"), 64, 48, lambda x, y: GREEN)
        return folder

    def test_save_after_renaming_in_the_folder_window(self):
        s = self.session
        folder = self.picture_folder()
        window, viewer = self.open_flipped(folder, "photo.png")

        # Renamed in the folder window: Return edits the selected name.
        self.select_photo(window)
        s.key("Return")
        editor = s.wait_probe("", lambda w: w.find("edit", r"^photo\.png$"), "the name editor")
        s.fill("^%s$" % re.escape(editor.title), lambda w: (w.find("edit", "") or [None])[0], "flipped.png",
               "the name editor")
        s.key("Return")
        renamed = os.path.join(folder, "flipped.png")
        wait_until(lambda: os.path.exists(renamed), "the new name on disk")
        original = decode(renamed)

        # The picture window follows the file: its title names it; Ctrl+S
        # writes the flip there, without a question.
        s.wait_window(r"^Kavio flipped\.png$", "the picture window titled by the new name")
        s.key("ctrl+s", window=viewer)
        wait_until(lambda: decode(renamed) != original, "the flipped picture saved under the new name")
        self.assert_flipped_file(renamed)
        self.assertFalse(os.path.exists(os.path.join(folder, "photo.png")))
        self.assertFalse([w for w in s.probe() if w.title == "Save As"], "asked where")
        s.screenshot("saved-under-new-name")
        self.closes_without_question(viewer, r"^Kavio flipped\.png$")
        self.quit_program(window)

    def test_save_after_moving_to_the_trash(self):
        s = self.session
        folder = self.picture_folder()
        window, viewer = self.open_flipped(folder, "photo.png")
        path = os.path.join(folder, "photo.png")

        self.select_photo(window)
        s.menu("^photos$", "File", "Move to Trash")
        wait_until(lambda: not os.path.exists(path), "the picture gone from its folder")
        self.assertEqual(s.trash_list(), [path])

        # Ctrl+S does not write into the trash: it asks where, with the
        # picture's folder and name; accepted, the flip is written there.
        s.key("ctrl+s", window=viewer)
        self.answer_save_dialog("photo.png", folder)
        self.assert_flipped_file(path)
        trashed = decode(os.path.join(s.home, "data", "Trash", "files", "photo.png"))
        self.assertTrue(near(pixel_of(trashed, WIDTH // 2, 10), RED), "the trashed file is left as it was")
        self.assertEqual(s.trash_list(), [path])
        self.closes_without_question(viewer, r"^Kavio photo\.png$")
        self.quit_program(window)

    def test_closing_after_another_program_renamed_the_file(self):
        s = self.session
        folder = self.picture_folder()
        window, viewer = self.open_flipped(folder, "photo.png")
        path = os.path.join(folder, "photo.png")
        os.rename(path, os.path.join(folder, "elsewhere.png"))

        # Closing asks by the tab's name; Save asks where, then writes.
        s.key("ctrl+w", window=viewer)
        question = s.wait_probe("", lambda w: w.find("button", "^Don't Save$"), "the question before closing")
        s.screenshot("close-question")
        self.assertTrue(shows(question, re.escape("“photo.png” has been modified")), question)
        s.click_widget(question.find("button", "^Save$")[0])
        self.answer_save_dialog("photo.png", folder)
        s.wait_no_window(r"^Kavio photo\.png$", "the picture window closed once saved")
        self.assert_flipped_file(path)
        self.assertTrue(near(pixel_of(decode(os.path.join(folder, "elsewhere.png")), WIDTH // 2, 10), RED))
        self.quit_program(window)


    # -- saves that cannot write as asked

    def wait_message(self, pattern, what):
        """Waits for a message box whose labels match; returns it."""
        return self.session.wait_probe("", lambda w: any(re.search(pattern, t) for t in w.texts("label")), what)

    def save_as_named(self, name):
        """Types the name into the save dialog that asks with the picture's
        name (the dialog may have put its format's extension on it), then
        accepts it and the format's settings."""
        s = self.session
        stem = re.escape(os.path.splitext(name)[0])
        s.wait_probe("^Save As$", lambda w: w.find("edit", r"^%s\." % stem) and w.get("active"),
                     "Save As asking with the picture's name")
        s.fill("^Save As$", lambda w: (w.find("edit", r"^%s\." % stem) or [None])[0], name, "the name")
        s.key("Return")
        settings = s.wait_probe("^Options$", lambda w: w.find("button", "^OK$") and w.get("active"),
                                "the format's settings")
        s.click_widget(settings.find("button", "^OK$")[0])

    def test_save_over_a_file_another_program_replaced_asks(self):
        s = self.session
        folder = self.picture_folder()
        window, viewer = self.open_flipped(folder, "photo.png")
        path = os.path.join(folder, "photo.png")
        # Another program saves its own picture in the file's place.
        write_png(path + ".new", WIDTH, HEIGHT, lambda x, y: GREEN)
        os.replace(path + ".new", path)
        theirs = sha256(path)

        s.key("ctrl+s", window=viewer)
        box = self.wait_message("has been changed by another application", "the question about the changed file")
        s.screenshot("changed-question")
        self.assertTrue(box.find("button", "^Save As\\.\\.\\.$") and box.find("button", "^Overwrite$"), box)
        s.click_widget(box.find("button", "^Cancel$")[0])
        wait_until(lambda: not [w for w in s.probe() if w.find("button", "^Overwrite$")], "the question to close")
        self.assertEqual(sha256(path), theirs, "Cancel wrote over the other program's file")

        s.key("ctrl+s", window=viewer)
        box = self.wait_message("has been changed by another application", "the question again")
        s.click_widget(box.find("button", "^Overwrite$")[0])
        wait_until(lambda: sha256(path) != theirs, "the flip written over the file")
        self.assert_flipped_file(path)
        self.closes_without_question(viewer, r"^Kavio photo\.png$")
        self.quit_program(window)

    def test_file_replaced_while_the_save_writes_is_asked_about_and_kept(self):
        s = self.session
        folder, path = self.large_photo_folder(0.2)
        window, viewer = self.open_flipped(folder, "photo.png")
        # Another program's own picture, on the same disk, to rename over the
        # file the moment the save's new file appears beside it.
        theirs = s.path("theirs.png")
        write_png(theirs, 64, 48, lambda x, y: GREEN)
        their_sum = sha256(theirs)
        seen = []

        def other_program():
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                temporary = self.new_files_of_the_save(folder)
                if temporary:
                    os.replace(theirs, path)
                    seen.extend(temporary)
                    return
                time.sleep(0.001)
        watcher = threading.Thread(target=other_program)
        watcher.start()
        try:
            s.key("ctrl+s", window=viewer)
            box = self.wait_message("has been changed by another application", "the question about the replaced file")
        finally:
            watcher.join()
        self.assertTrue(seen, "the save's new file never showed beside the photo")
        s.screenshot("replaced-while-saving")
        self.assertTrue(box.find("button", "^Overwrite$"), box)
        s.click_widget(box.find("button", "^Cancel$")[0])
        wait_until(lambda: not [w for w in s.probe() if w.find("button", "^Overwrite$")], "the question to close")
        self.assertEqual(sha256(path), their_sum, "the other program's picture was written over")
        self.assertEqual([name for name in os.listdir(folder) if name.startswith(".kavio-")], [],
                         "the save's new file left behind")

        # Asked again, Overwrite writes the flip over it.
        s.key("ctrl+s", window=viewer)
        box = self.wait_message("has been changed by another application", "the question again")
        s.click_widget(box.find("button", "^Overwrite$")[0])
        wait_until(lambda: sha256(path) != their_sum, "the flip written over the file")
        picture = wait_until(lambda: decode(path), "the flip decoded")
        self.assertEqual(picture[:2], (4000, 3000))
        self.assertTrue(near(pixel_of(picture, 2000, 10), BLUE, 60), pixel_of(picture, 2000, 10))
        self.assertTrue(near(pixel_of(picture, 2000, 2990), RED, 60), pixel_of(picture, 2000, 2990))
        self.closes_without_question(viewer, r"^Kavio photo\.png$")
        self.quit_program(window)

    def test_kill_during_a_save_leaves_nothing_and_the_next_start_removes_what_a_dead_run_left(self):
        s = self.session
        # Some 8 MB.
        folder, path = self.large_photo_folder(0.6)
        original = sha256(path)
        window, viewer = self.open_flipped(folder, "photo.png")
        s.key("ctrl+s", window=viewer)
        seen = wait_until(lambda: self.new_files_of_the_save(folder), "the save's new file")
        s.kavio.send_signal(signal.SIGKILL)
        s.kavio.wait()
        s.kavio = None
        self.assertEqual(sha256(path), original, "the photo changed though the save never ended")
        self.assertEqual(sorted(os.listdir(folder)), ["other.png", "photo.png"],
                         "a kill while %s was written" % seen)

        # What a run killed on a file system that makes no file without a
        # name leaves: its record, and a file under a name with its tag.
        records = os.path.join(s.home, ".local", "state", "kavio", "unfinished")
        os.makedirs(records, exist_ok=True)
        tag = "deadrun00042"
        with open(os.path.join(records, tag + ".run"), "wb") as record:
            record.write(b"kavio-run\0another-boot\0" + b"4242\0" + b"1234\0" + os.fsencode(folder) + b"\0")
        left = os.path.join(folder, ".kavio-new-%s-k3x9ab" % tag)
        with open(left, "wb") as half:
            half.write(os.urandom(1 << 20))
        # Another's file that merely looks alike stays.
        lookalike = os.path.join(folder, ".kavio-new-someoneelse-k3x9ab")
        shutil.copy(left, lookalike)

        s.start(folder)
        window = self.folder_window("photos")
        wait_until(lambda: not os.path.exists(left), "the dead run's file removed at the start")
        wait_until(lambda: not os.path.exists(os.path.join(records, tag + ".run")), "its record removed")
        self.assertTrue(os.path.exists(lookalike))
        self.assertEqual(sha256(path), original)
        self.quit_program(window)

    def test_save_on_a_full_disk_is_told_and_the_window_stays(self):
        s = self.session
        folder = s.path("small")
        os.makedirs(folder)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=128k", "tmpfs", folder],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if mounted.returncode != 0:
            self.skipTest("a small disk cannot be mounted here: " + mounted.stderr.decode(errors="replace").strip())
        # Cleanups run after the session is closed, whose removal of its
        # folder cannot pass a mount: the folder goes once the disk is off.
        self.addCleanup(shutil.rmtree, s.root, ignore_errors=True)
        self.addCleanup(subprocess.run, ["umount", "-l", folder])
        write_png(os.path.join(folder, "photo.png"), WIDTH, HEIGHT, halves)
        write_png(os.path.join(folder, "other.png"), 64, 48, lambda x, y: GREEN)
        window, viewer = self.open_flipped(folder, "photo.png")
        path = os.path.join(folder, "photo.png")
        before = sha256(path)
        try:
            with open(os.path.join(folder, ".filler"), "wb", buffering=0) as filler:
                while True:
                    filler.write(b"x" * 4096)
        except OSError:
            pass  # the disk is full

        # Closing asks; Save cannot write: the user is told the disk is
        # full, Save As asks where (cancelled), and the window stays.
        s.key("ctrl+w", window=viewer)
        question = s.wait_probe("", lambda w: w.find("button", "^Don't Save$"), "the question before closing")
        s.click_widget(question.find("button", "^Save$")[0])
        told = self.wait_message("not enough free space", "the message that the disk is full")
        s.screenshot("full-disk")
        self.assertTrue(shows(told, "Save Image failed"), told)
        s.click_widget(told.find("button", "^OK$")[0])
        s.wait_probe("^Save As$", lambda w: w.get("active"), "Save As asking where")
        s.key("Escape")
        wait_until(lambda: not s.windows("^Save As$"), "the save dialog to close")
        self.assertTrue(s.windows(r"^Kavio photo\.png$"), "the window with the unsaved edits stays")
        self.assertEqual(sha256(path), before, "the file on the full disk changed")

        s.key("ctrl+w", window=viewer)
        question = s.wait_probe("", lambda w: w.find("button", "^Don't Save$"), "the question again")
        s.click_widget(question.find("button", "^Don't Save$")[0])
        s.wait_no_window(r"^Kavio photo\.png$", "the picture window to close")
        self.assertEqual(sha256(path), before)
        self.quit_program(window)

    def test_save_of_a_gif_is_told_and_saved_as_png(self):
        s = self.session
        folder = self.picture_folder()
        gif = os.path.join(folder, "anim.gif")
        subprocess.run(["convert", os.path.join(folder, "photo.png"), gif], check=True)
        os.remove(os.path.join(folder, "photo.png"))
        window, viewer = self.open_flipped(folder, "anim.gif")
        before = sha256(gif)

        s.key("ctrl+s", window=viewer)
        told = self.wait_message("cannot be saved in the format of", "the message about the GIF")
        s.screenshot("gif-told")
        s.click_widget(told.find("button", "^OK$")[0])
        self.save_as_named("anim.png")
        self.assert_flipped_file(os.path.join(folder, "anim.png"))
        self.assertEqual(sha256(gif), before, "the GIF was written")
        self.closes_without_question(viewer, r"^Kavio anim\.png$")
        self.quit_program(window)

    def test_trashed_photo_is_saved_with_its_metadata(self):
        s = self.session
        folder = s.path("photos")
        os.makedirs(folder)
        path = os.path.join(folder, "photo.jpg")
        write_jpeg(path, WIDTH, HEIGHT, halves)
        write_png(os.path.join(folder, "other.png"), 64, 48, lambda x, y: GREEN)
        subprocess.run(["exiv2", "-M", "set Exif.Photo.DateTimeOriginal 2023:08:14 09:41:27",
                        "-M", "set Exif.Image.Make Kavio Optics", "-M", "set Xmp.dc.subject harbour", path],
                       check=True)
        window, viewer = self.open_flipped(folder, "photo.jpg")
        cell = s.wait_probe("^photos$", lambda w: w.find("cell", r"^photo\.jpg$"), "the cell")
        s.activate(window)
        s.click_widget(cell.find("cell", r"^photo\.jpg$")[0])
        s.wait_drawn_selection("^photos$", ["photo.jpg"], "the photo drawn selected")
        s.menu("^photos$", "File", "Move to Trash")
        wait_until(lambda: not os.path.exists(path), "the photo gone to the trash")

        s.key("ctrl+s", window=viewer)
        self.save_as_named("photo.jpg")
        self.assert_flipped_file(path)
        tags = subprocess.run(["exiv2", "-pa", path], stdout=subprocess.PIPE, check=True).stdout.decode()
        self.assertRegex(tags, r"Exif\.Photo\.DateTimeOriginal\s+Ascii\s+\d+\s+2023:08:14 09:41:27")
        self.assertRegex(tags, r"Exif\.Image\.Make\s+Ascii\s+\d+\s+Kavio Optics")
        self.assertRegex(tags, r"Xmp\.dc\.subject\s+XmpBag\s+\d+\s+harbour")
        self.closes_without_question(viewer, r"^Kavio photo\.jpg$")
        self.quit_program(window)


def sha256(path):
    with open(path, "rb") as source:
        return hashlib.sha256(source.read()).hexdigest()
