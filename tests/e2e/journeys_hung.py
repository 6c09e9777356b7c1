"""Journeys over a disk that hangs (hungmount.py: a FUSE pass-through whose
reads and lookups block until released): the program keeps answering
whatever the user does with the disk's items, and a quit ends it while the
disk still holds a call."""

import os
import time

from harness import COLOURS, solid, wait_until, write_jpeg, write_png
from hungmount import HungMount
from journeys import Journey


class HungDiskJourney(Journey):
    ALT_CLICKS = Journey.ALT_CLICKS | {"test_hung_disk_holds_a_scripts_read_alone"}

    def program_windows(self, process):
        """The X windows the process shows (by the pid the program sets on
        them)."""
        out = self.session.x(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)], check=False)
        return [int(line) for line in out.split()]

    def quit_while_the_disk_holds(self, window):
        """Ctrl+Q in the window: every window of the program goes within
        5 s and the settings are written, while the process itself may
        still wait in the kernel for the disk. Answers the process."""
        s = self.session
        before = self.settings_time()
        process = s.kavio
        s.activate(window)
        pressed = time.monotonic()
        s.key("ctrl+q")
        wait_until(lambda: not self.program_windows(process), "every window to close on Ctrl+Q", limit=5)
        self.assertLess(time.monotonic() - pressed, 5)
        wait_until(lambda: self.settings_time() > before, "the settings written by the quit", limit=5)
        s.kavio = None
        return process

    def disk_source(self):
        """The hung disk's folder: three pictures and a folder."""
        source = os.path.join(self.session.root, "disk")
        os.makedirs(os.path.join(source, "inner"))
        write_jpeg(os.path.join(source, "a.jpg"), 120, 90, solid(COLOURS[0]))
        write_png(os.path.join(source, "b.png"), 120, 90, solid(COLOURS[1]))
        write_png(os.path.join(source, "c.png"), 120, 90, solid(COLOURS[2]))
        return source

    def test_hung_disk_mounts_and_is_browsed(self):
        """The hung disk can be made here (a machine without /dev/fuse fails
        this journey and says so) and the program browses it while it
        answers, its main thread making no call on it (the guard)."""
        s = self.session
        with HungMount(s, self.disk_source(), s.path("hung")) as disk:
            s.start(disk.mountpoint)
            window = self.folder_window("hung")
            self.thumbnails_shown(window, COLOURS[:3], 20)
            s.screenshot("browsed")
            s.key("Left", window=window)
            self.wait_selected("hung", ["a.jpg"], "a.jpg selected on the FUSE disk")
            self.quit_program(window)

    def test_hung_disk_named_at_start_holds_no_start(self):
        """A start on a folder of the disk while it holds every call: the
        home folder's window shows meanwhile and answers, and the folder's
        own window comes once the disk answers."""
        s = self.session
        with HungMount(s, self.disk_source(), s.path("hung")) as disk:
            disk.block()
            s.start(disk.mountpoint)
            home = self.folder_window("home")
            disk.wait_held("the disk to hold the look at the folder named")
            with s.longest_block_within(100, "while the disk holds the folder named at start"):
                s.activate(home)
                s.wait_probe("^home$", lambda w: True, "the home window answering")
                s.screenshot("home-meanwhile")
            disk.release()
            window = self.folder_window("hung")
            self.thumbnails_shown(window, COLOURS[:3], 20)
            s.screenshot("hung-folder")
            self.quit_program(window)

    def test_hung_disk_format_options_show_while_their_sample_loads(self):
        """Convert to PNG on a picture whose disk holds its reads: the options
        come at once, their sample "Loading...", and Cancel answers; once the
        disk answers, they show the sample."""
        s = self.session
        source = self.disk_source()
        with HungMount(s, source, s.path("hung")) as disk:
            s.start(disk.mountpoint)
            window = self.folder_window("hung")
            self.thumbnails_shown(window, COLOURS[:3], 20)
            s.key("Left", window=window)
            self.wait_selected("hung", ["a.jpg"], "a.jpg selected")
            disk.block(reads=True, lookups=False)
            with s.longest_block_within(100, "while the options wait for their sample"):
                s.menu("^hung$", "File", "Save/Convert", r"Convert to PNG\.\.\.")
                options = s.wait_probe("^Options$", lambda w: w.find("label", r"^Loading\.\.\.$")
                                       and w.find("button", "^Cancel$"), "the options, their sample loading")
                disk.wait_held("the disk to hold the sample's read")
                s.screenshot("options-loading")
                s.click_widget(options.find("button", "^Cancel$")[0])
                s.wait_no_window("^Options$", "the options to close on Cancel")
            disk.release()
            s.menu("^hung$", "File", "Save/Convert", r"Convert to PNG\.\.\.")
            options = s.wait_probe("^Options$", lambda w: w.find("button", "^Cancel$")
                                   and not w.find("label", r"^Loading\.\.\.$"), "the options with their sample")
            s.screenshot("options-sample")
            s.click_widget(options.find("button", "^Cancel$")[0])
            s.wait_no_window("^Options$", "the options to close")
            self.assertEqual(sorted(os.listdir(source)), ["a.jpg", "b.png", "c.png", "inner"], "nothing converted")
            self.quit_program(window)

    # The disk holds every call from the moment the user begins: the probe
    # answers within 100 ms throughout, and Ctrl+Q ends the program while a
    # call of it still waits in the kernel.
    def test_hung_disk_keeps_every_window_answering(self):
        s = self.session
        source = self.disk_source()
        local = s.path("local")
        os.makedirs(local)
        with HungMount(s, source, s.path("hung")) as disk:
            # Browsed while the disk answers: the grid and its thumbnails.
            s.start(disk.mountpoint)
            window = self.folder_window("hung")
            self.thumbnails_shown(window, COLOURS[:3], 20)
            s.screenshot("browsed")

            # From now on the disk holds every read and lookup.
            disk.block()
            with s.longest_block_within(100, "while the user works with the hung disk's items"):
                s.key("Left", window=window)
                self.wait_selected("hung", ["a.jpg"], "a.jpg selected on the hung disk")
                shown = s.wait_probe("^hung$", lambda w: w.find("cell", r"^b\.png$"), "the cell of b.png")
                s.click_widget(shown.find("cell", r"^b\.png$")[0], double=True)
                disk.wait_held("the disk to hold a call of the open")
                s.screenshot("double-clicked")
                s.key("Left", window=window)
                self.wait_selected("hung", ["a.jpg"], "a.jpg selected again")
                # Quick Preview comes at once, its picture still loading;
                # Escape ends it.
                s.key("ctrl+y", window=window)
                s.wait_probe("", lambda w: w.first("class") == "kavio::QuickLookWindow", "the quick preview")
                s.screenshot("quick-preview")
                s.key("Escape")
                wait_until(lambda: not any(w.first("class") == "kavio::QuickLookWindow" for w in s.probe()),
                           "the quick preview to end on Escape")
                # The information window.
                s.key("ctrl+i", window=window)
                s.wait_window(r"^a\.jpg Info$", "the information window")
                s.screenshot("information")
                # The File menu opens, its items enabled or not.
                s.activate(window)
                bar = s.wait_probe("^hung$", lambda w: w.find("menu", "^File$"), "the File menu's title")
                s.click_widget(bar.find("menu", "^File$")[0])
                wait_until(lambda: any(w.find("action", r"^Close$") or w.find("disabled", r"^Close$")
                                       for w in s.probe()), "the File menu open")
                s.screenshot("file-menu")
                s.key("Escape")

            # Ctrl+Q with the disk still holding calls: every window goes
            # within 5 s, the settings are written, and a new start runs.
            hung = self.quit_while_the_disk_holds(window)
            s.screenshot("quit")
            # The lock and the socket let go while the old process may still
            # wait in the kernel for the disk. The new start runs in the
            # disk's namespace, the disk still holding every call: the saved
            # window of the hung folder comes back at once, "Loading...",
            # beside the new one, every window answers, and Ctrl+Q ends it.
            s.start(local)
            second = self.folder_window("local")
            restored = s.wait_window("^hung$", "the saved window of the hung folder, restored")
            with s.longest_block_within(100, "while a new start shows a window of the hung disk"):
                s.activate(restored)
                s.wait_probe("^hung$", lambda w: w.first("unlisted") == "Loading...", "the hung folder loading")
                s.screenshot("second-start")
                s.key("ctrl+n", window=second)
                s.wait_probe("^home$", lambda w: True, "a new window on the home folder (Ctrl+N)")
            # Its Ctrl+Q does as much; both processes end once the disk lets
            # their calls go.
            again = self.quit_while_the_disk_holds(second)
            disk.release()
            wait_until(lambda: hung.poll() is not None, "the first program to end once the disk answers")
            wait_until(lambda: again.poll() is not None, "the new start to end once the disk answers")
            self.assertEqual(hung.returncode, 0)
            self.assertEqual(again.returncode, 0)

    # The favourites hold an entry of the disk: a start while the disk holds
    # every call reads them on a worker at the first menu pass, and the Go
    # menu and its Favorites answer meanwhile; the entry comes once the disk
    # answers.
    def test_hung_disk_holds_no_favourites_menu(self):
        s = self.session
        local = s.path("local")
        os.makedirs(local)
        favourites = os.path.join(s.home, "config", "kavio", "Favorites.pickup")
        with HungMount(s, self.disk_source(), s.path("hung")) as disk:
            s.start(disk.mountpoint)
            window = self.folder_window("hung")
            self.thumbnails_shown(window, COLOURS[:3], 20)
            s.key("Left", window=window)
            self.wait_selected("hung", ["a.jpg"], "a.jpg selected")
            s.menu("^hung$", "File", "Add to Favorites")
            wait_until(lambda: os.path.exists(favourites), "the favourites written")
            self.quit_program(window)

            disk.block()
            s.start(local)
            home = self.folder_window("local")
            with s.longest_block_within(100, "while the favourites' entry waits for its disk"):
                s.menu("^local$", "Go", "Favorites")
                wait_until(lambda: any(w.find("action", "^Open Favorite$") for w in s.probe()),
                           "the Favorites menu open")
                disk.wait_held("the disk to hold the favourites' entry")
                s.screenshot("favourites-waiting")
                s.key("Escape")
                s.key("Escape")
            disk.release()

            def listed():
                s.menu("^local$", "Go", "Favorites")
                shown = any(w.find("action", r"^a\.jpg$") for w in s.probe())
                if shown:
                    s.screenshot("favourite-listed")
                s.key("Escape")
                s.key("Escape")
                return shown
            wait_until(listed, "the favourite a.jpg listed once the disk answers")
            self.quit_program(home)

    # A script reading a file of the hung disk: its read waits on a worker,
    # the program answers within 100 ms meanwhile, the console's Stop ends
    # the script, and Ctrl+Q ends the program while a read still waits.
    def test_hung_disk_holds_a_scripts_read_alone(self):
        s = self.session
        source = self.disk_source()
        local = s.path("local")
        os.makedirs(local)
        with HungMount(s, source, s.path("hung")) as disk:
            s.start(local)
            window = self.folder_window("local")
            editor = self.script_in_console(window, "local", [
                "Dim s As String",
                's = KS_OpenTextFile("%s/a.jpg")' % disk.mountpoint,
                'KS_MsgBox("read")'])
            disk.block()
            with s.longest_block_within(100, "while a script waits for the hung disk"):
                s.click_widget(editor.find("button", "^Run$")[0])
                disk.wait_held("the disk to hold the script's read")
                running = s.wait_probe("^KavioZBScript$", lambda w: w.find("button", "^Stop$"), "the console's Stop")
                s.screenshot("script-waits")
                s.click_widget(running.find("button", "^Stop$")[0])
                editor = s.wait_probe("^KavioZBScript$", lambda w: w.find("button", "^Run$"), "the script stopped")
            self.assertFalse(any(w.find("label", "^read$") for w in s.probe()), "the stopped script went on")

            # Run again, and quit while it waits.
            s.click_widget(editor.find("button", "^Run$")[0])
            s.wait_probe("^KavioZBScript$", lambda w: w.find("button", "^Stop$"), "the console's Stop again")
            hung = s.kavio
            s.key("ctrl+q")
            self.close_typed_console()
            wait_until(lambda: not self.program_windows(hung), "every window to close on Ctrl+Q", limit=5)
            # The process ends once the disk lets the reads go.
            disk.release()
            self.assertEqual(s.wait_exit("kavio to end once the disk answers"), 0)
