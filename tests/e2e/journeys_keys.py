"""Journeys of the keyboard alone: F10 and the menu titles' Alt mnemonics
open the menus, in English and in Japanese, and the grid and the folder tree
show where the keys are."""

import os
import re

from harness import COLOURS, near, solid, wait_until, write_png
from journeys import Journey

# The palette's highlight colour, in which the focus marks are drawn.
HIGHLIGHT = (48, 140, 198)


class KeysJourney(Journey):

    def start_in(self, name, pictures, locale=None):
        s = self.session
        folder = s.path(name)
        os.makedirs(folder, exist_ok=True)
        for i, picture in enumerate(pictures):
            write_png(os.path.join(folder, picture), 320, 240, solid(COLOURS[i]))
        s.start(folder, locale=locale)
        window = self.folder_window(name)
        self.thumbnails_shown(window, COLOURS[:len(pictures)], 40)
        return window

    def menu_open(self, caption, what):
        """Waits until an open menu shows an item of that caption (a regular
        expression matched against the whole caption)."""
        pattern = "^%s$" % caption
        return wait_until(lambda: next((w for w in self.session.probe() if w.first("class") == "QMenu"
                                        and (w.find("action", pattern) or w.find("disabled", pattern))), None), what)

    def no_menu_open(self, what):
        wait_until(lambda: not any(w.first("class") == "QMenu" for w in self.session.probe()), what)

    def open_each(self, window, keys, label):
        """Presses each key in the window and waits for its menu, shown by an
        item's caption; Escape closes the menu again."""
        s = self.session
        for key, caption, name in keys:
            s.key(key, window=window)
            self.menu_open(caption, "the %s menu opened by %s" % (name, key))
            s.screenshot("%s-%s" % (label, key))
            s.key("Escape", "Escape")
            self.no_menu_open("the %s menu closed" % name)

    def titles(self, title):
        return [m.text for m in self.session.wait_probe("^%s$" % title, lambda w: w.find("menu", ""),
                                                         "the menu bar").find("menu", "")]

    def test_keys_menus_by_f10_and_alt_in_both_languages(self):
        """F10 opens the first menu and the arrows go from menu to menu;
        Alt with a title's letter opens that menu. In Japanese the titles
        carry the same letters, and the last one is not "Help"."""
        s = self.session
        window = self.start_in("keys", ["a.png"])
        self.assertEqual(self.titles("keys")[-1], "Help")
        s.key("F10", window=window)
        self.menu_open("New List Window", "the File menu opened by F10")
        s.screenshot("f10")
        s.key("Right")
        self.menu_open("Select All", "the Edit menu after Right")
        s.key("Escape", "Escape")
        self.no_menu_open("the menus closed by Escape")
        self.open_each(window, (("alt+g", "Computer", "Go"), ("alt+h", re.escape("About Kavio..."), "Help"),
                                ("alt+f", "New List Window", "File")), "english")
        self.quit_program(window)

        window = self.start_in("keys", ["a.png"], locale="ja_JP.UTF-8")
        titles = self.titles("keys")
        self.assertEqual(titles[0], "ファイル", titles)
        self.assertEqual(titles[-1], "ヘルプ", titles)
        self.open_each(window, (("alt+h", re.escape("鈴舟について..."), "ヘルプ"), ("alt+g", "コンピュータ", "移動"),
                                ("F10", "新規一覧ウインドウ", "ファイル")), "japanese")
        self.quit_program(window)

    def shown_rect(self, widget):
        """Where the X server shows a widget the probe described: (x, y,
        width, height) on the screen."""
        cx, cy = self.session.where_shown(widget)
        _x, _y, width, height = widget.rect
        return cx - width // 2, cy - height // 2, width, height

    def framed(self, shot, rect):
        """Whether the focus frame runs along the left edge of the rectangle
        (the middle half of its height)."""
        x, y, _width, height = rect
        return all(near(shot.pixel(x + 1, y + height // 4 + k), HIGHLIGHT) for k in range(0, height // 2, 8))

    def test_keys_focus_marks_on_the_grid_and_the_tree(self):
        """The grid with the keys is framed and its focused picture ringed;
        Tab takes the keys to the folder tree, which is framed then, and the
        grid's marks go."""
        s = self.session
        window = self.start_in("marks", ["a.png", "b.png"])
        shown = s.wait_probe("^marks$", lambda w: w.find("cell", "^a\\.png$"), "the cell of a.png")
        s.click_widget(shown.find("cell", "^a\\.png$")[0])
        s.key("Right")
        self.wait_selected("marks", ["b.png"], "b.png selected by Right")
        probe = s.wait_probe("^marks$", lambda w: w.find("focus", "^kavio::KavioFileViewPanel$"), "the keys in the grid")
        grid = self.shown_rect(probe.find("focus", "")[0])
        cell = self.shown_rect(probe.find("cell", "^b\\.png$")[0])
        other = self.shown_rect(probe.find("cell", "^a\\.png$")[0])

        def ringed(shot, rect):
            # The dashed ring runs 2 to 4 pixels inside the cell's top edge
            # (the selection's own frame lies further in).
            x, y, width, _height = rect
            return shot.count_near(HIGHLIGHT, (x + 8, y + 2, width - 16, 2), tolerance=40, step=1) > width // 4
        s.wait_shot("grid-focused", lambda shot: self.framed(shot, grid) and ringed(shot, cell) and not ringed(shot, other),
                    "the grid framed and b.png ringed")

        tree = None
        for _press in range(12):
            s.key("Tab")
            probe = s.probe_window("^marks$")
            if probe and probe.find("focus", "^kavio::FolderViewerDirTree$"):
                tree = self.shown_rect(probe.find("focus", "")[0])
                break
        self.assertIsNotNone(tree, "Tab never took the keys to the folder tree")
        s.wait_shot("tree-focused", lambda shot: self.framed(shot, tree) and not self.framed(shot, grid)
                    and not ringed(shot, cell), "the tree framed and the grid's marks gone")
        self.quit_program(window)


# The loader collects every journey a class has, inherited ones too: this
# class runs only its own.
for _name in dir(Journey):
    if _name.startswith("test") and _name not in vars(KeysJourney):
        setattr(KeysJourney, _name, None)
