"""A sweep through the menus: with a folder of a few pictures, one and then
two of them selected, every item of the folder window's and the picture
window's menus is chosen in turn and whatever it opens answered or cancelled,
so that each main-thread call on a user's file that some rarely used command
makes is met by a journey (the guard fails the journey on any that
fsguard_known.py does not name)."""

import os
import re
import sys
import time

from harness import COLOURS, JourneyError, solid, wait_until, write_png
from journeys import Journey

# The menus gone through, in their order in the menu bar.
MENUS = ("File", "Edit", "View", "Go", "Image", "Options", "Window")

# Items left out: those that quit, close the window, print on paper, need
# the network, hand the files to another program, or take the pictures away
# from the sweep (the trash, a new tab, the commands that take the window to
# another folder or drop the selection), and the Window menu's list of the
# windows (indented captions), which only brings one forward.
SKIPPED = re.compile(
    r"^(Quit Kavio|Close|Close All|Close Tab|Print Image\.\.\.|Print List\.\.\.|Move to Trash|Cut|Clear|"
    r"Show in File Manager|Open Plug-in Folder|Show Kavio Library Folder|Check for Updates\.\.\.|"
    r"Open Kavio Website|Send Feedback\.\.\.|Start Slideshow|Full Screen|Record Activity Log|"
    r"Open Developer Tools|Show Object Monitor|Open With.*|Remove from Pick-up|New Tab|Deselect|"
    r"Back|Forward|Computer|Desktop|Home|Trash|Working Pick-ups|Open Favorite|\s.*)$")

# The buttons that leave a dialog without doing anything, in the order tried.
LEAVING = ("Cancel", "Close", "Stop", "Don't Save", "No", "OK")


class SweepJourney(Journey):

    def start_in(self, name, pictures):
        s = self.session
        folder = s.path(name)
        os.makedirs(folder)
        for i, picture in enumerate(pictures):
            write_png(os.path.join(folder, picture), 64, 48, solid(COLOURS[i]))
        s.start(folder)
        window = self.folder_window(name)
        self.thumbnails_shown(window, COLOURS[:len(pictures)], 10)
        return folder, window

    def window_by(self, xid):
        return next((w for w in self.session.probe() if w.xid() == xid), None)

    def open_menu(self, xid, menu, keep=None):
        """Opens the menu bar's menu of the window (X id) by a click; answers
        the open menu as probed. A window that came late in the way (a
        dialog once its worker answered) is left first."""
        try:
            return self.open_menu_once(xid, menu, 3 if keep else None)
        except JourneyError:
            if not keep:
                raise
            self.leave_what_opened(keep)
            return self.open_menu_once(xid, menu, None)

    def open_menu_once(self, xid, menu, limit):
        s = self.session
        window = wait_until(lambda: (lambda w: w if w and w.find("menu", "^%s$" % menu) else None)(self.window_by(xid)),
                            "the menu %s" % menu)
        title = window.find("menu", "^%s$" % menu)[0]
        if xid not in self.offsets:
            # Where the server shows the window, once it stands still: the
            # menu bar's titles keep their place in it from then on.
            x, y = s.where_shown(title)
            cx, cy = title.centre()
            self.offsets[xid] = (x - cx, y - cy)
        dx, dy = self.offsets[xid]
        cx, cy = title.centre()
        s.click_at(cx + dx, cy + dy)
        return wait_until(lambda: next((w for w in s.probe() if w.xid() != xid and w.find("action", ".")
                                        and not w.find("menu", ".")), None), "the menu %s open" % menu, limit=limit)

    def leave_what_opened(self, keep):
        """Answers or closes every window that is not among `keep` (X ids)
        until only those are left: a dialog by the first of its buttons that
        leaves it as it was, a menu by Escape, another window by Escape or
        else Ctrl+W. An untitled window with no menu (a tip, a field's
        editor) goes with what opened it."""
        s = self.session
        deadline = time.monotonic() + 20
        quiet = 0
        while time.monotonic() < deadline:
            extra = [w for w in s.probe() if w.xid() not in keep and (w.title or w.find("action", "."))]
            if not extra:
                # A dialog may come once a worker has answered: done when
                # none came for a while.
                quiet += 1
                if quiet >= 2:
                    return
                time.sleep(0.15)
                continue
            quiet = 0
            menus = [w for w in extra if w.find("action", ".")]
            dialogs = [(w, b) for w in extra for caption in LEAVING
                       for b in w.find("button", "^%s$" % re.escape(caption))]
            try:
                if menus:
                    s.key("Escape")
                elif dialogs:
                    s.click_widget(dialogs[0][1])
                else:
                    top = next((w for w in extra if w.get("active")), extra[-1])
                    s.key("Escape", window=top.xid())
                    time.sleep(0.2)
                    if any(w.xid() == top.xid() for w in s.probe()):
                        s.key("ctrl+w", window=top.xid())
            except JourneyError as e:
                sys.stderr.write("    %s\n" % e)
                s.key("Escape")
            time.sleep(0.1)
        raise JourneyError("windows left open after the sweep's item: %s" % [w.title for w in s.probe()
                                                                            if w.xid() not in keep])

    def sweep(self, xid, menus):
        """Chooses each enabled item of the menus of the window (X id) and
        leaves whatever it opened."""
        s = self.session
        keep = {w.xid() for w in s.probe()}
        for menu in menus:
            popup = self.open_menu(xid, menu)
            captions = [a.text for a in popup.find("action", ".")]
            s.key("Escape")
            for caption in captions:
                if SKIPPED.match(caption):
                    continue
                sys.stderr.write("  %s > %s\n" % (menu, caption))
                # An item may have brought another window forward (Window's),
                # or a dialog come late and hold the window (its worker
                # answered after the look for it).
                if s.active() != xid:
                    try:
                        s.activate(xid)
                    except JourneyError:
                        self.leave_what_opened(keep)
                        s.activate(xid)
                popup = self.open_menu(xid, menu, keep)
                found = popup.find("action", "^%s$" % re.escape(caption))
                if found:
                    s.click_at(*found[0].centre())
                # Disabled meanwhile (the selection changed): passed by.
                self.leave_what_opened(keep)

    def select(self, title, names):
        s = self.session
        shown = s.wait_probe(title, lambda w: all(w.find("cell", "^%s$" % re.escape(n)) for n in names),
                             "the cells of %s" % names)
        # A click where no cell is (below the cells) first: a click on a
        # cell already selected keeps the others selected.
        first = shown.find("cell", "^%s$" % re.escape(names[0]))[0]
        x, y = s.where_shown(first)
        s.click_at(x, y + 3 * first.rect[3])
        s.click_widget(first)
        # The next ones by Shift+Right, as a user extends a selection by keys.
        for _name in names[1:]:
            s.key("shift+Right")
        self.wait_selected(title.strip("^$"), names, "%s selected" % names)

    def test_sweep_every_menu_item_of_both_windows(self):
        """Every menu item of the folder window, with one picture selected
        and then two, and of the picture window, answered or cancelled; the
        program still answers at the end."""
        s = self.session
        self.offsets = {}
        _folder, window = self.start_in("sweep", ["a.png", "b.png", "c.png"])
        self.select("^sweep$", ["a.png"])
        self.sweep(window, MENUS)
        # Two selected: the menus whose file commands act on the selection.
        self.select("^sweep$", ["a.png", "b.png"])
        self.sweep(window, ("File", "Edit"))
        shown = s.wait_probe("^sweep$", lambda w: w.find("cell", "^a\\.png$"), "the cell of a.png")
        s.click_widget(shown.find("cell", "^a\\.png$")[0], double=True)
        picture = s.wait_window("^Kavio .*\\.png$", "the picture window")
        self.sweep(picture, MENUS)
        s.screenshot("after-the-sweep")
        # The quit asks about the picture window's tabs (and the edited
        # pictures): all closed, nothing saved.
        s.key("ctrl+q", window=window)
        answers = ("OK", "Don't Save")

        def gone():
            if not s.running():
                return True
            for w in s.probe():
                found = [b for caption in answers for b in w.find("button", "^%s$" % re.escape(caption))]
                if found:
                    s.click_widget(found[0])
                    return False
            return False
        wait_until(gone, "kavio to quit after Ctrl+Q")
        self.assertEqual(s.wait_exit("kavio to quit after Ctrl+Q"), 0)
