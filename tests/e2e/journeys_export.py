"""Journeys of the export commands: pictures whose names are not UTF-8, and
files the commands leave out, told by name, with the output checked on disk."""
import os
import re

from harness import decode, read_bytes, solid, wait_until, write_jpeg
from journeys import Journey

BLUE = (40, 80, 200)
GREEN = (40, 180, 60)


class ExportJourney(Journey):

    def told(self, pattern, what):
        """Waits for the message whose text matches, returns its texts and
        closes it with OK."""
        s = self.session
        message = s.wait_probe("", lambda w: w.find("button", "^OK$") and
                               any(re.search(pattern, t) for t in w.texts()), what)
        texts = message.texts()
        s.screenshot(what)
        s.click_widget(message.find("button", "^OK$")[0])
        wait_until(lambda: not any(any(re.search(pattern, t) for t in w.texts()) for w in s.probe()),
                   "the message closed")
        return " ".join(texts)

    def test_export_odd_names_and_left_out_files(self):
        s = self.session
        folder = s.path("odd")
        os.makedirs(folder)
        odd = os.fsencode(folder) + b"/p\xff.jpg"
        write_jpeg(os.fsdecode(odd), 120, 90, solid(BLUE))
        write_jpeg(os.path.join(folder, "q.jpg"), 90, 120, solid(GREEN))
        with open(os.path.join(folder, "junk.jpg"), "w") as f:
            f.write("just some text")
        open(os.path.join(folder, "empty.jpg"), "w").close()
        s.start(folder)
        window = self.folder_window("odd")
        self.thumbnails_shown(window, [BLUE, GREEN], 20)

        # Create Web Page: both pictures, nothing standing in for the two
        # files that are none, and the user told which and why.
        s.menu("^odd$", "File", "Save/Convert", r"Create Web Page\.\.\.")
        s.wait_probe("^Save As$", lambda w: w.find("button", "Save$") and w.get("active"), "the save dialog")
        site = s.path("site")
        s.fill("^Save As$", lambda w: (w.find("edit", "^website|/site$") or [None])[0], site, "the name field")
        s.key("Return")
        text = self.told(r"files were left out", "the gallery's report")
        self.assertIn("junk.jpg: cannot be read as a picture", text)
        self.assertIn("empty.jpg: the file is empty", text)
        self.assertNotIn("q.jpg", text)
        images = sorted(os.listdir(os.path.join(site, "gallery", "img")))
        self.assertEqual(len(images), 2, images)
        colours = sorted(decode(os.path.join(site, "gallery", "img", name))[:2] for name in images)
        self.assertEqual(colours, [(90, 120), (120, 90)], "each picture at its own size, no 1 x 1 stand-in")
        db = read_bytes(os.path.join(site, "gallery", "imgdb.js")).decode("utf-8", "replace")
        self.assertEqual(len(re.findall(r"List\.Add\('", db)), 2, db)
        self.assertIn('<html lang="en">', read_bytes(os.path.join(site, "index.html")).decode("utf-8"))
        s.wait_window("^site$", "the window on the new gallery")

        # Export Images of all four into the folder itself: copies of the
        # two pictures (the odd name's bytes kept), nothing for the rest,
        # and the user told which and why.
        window = s.wait_window("^odd$", "the folder window again")
        s.activate(window)

        def all_selected():
            s.key("ctrl+a")
            return len(self.selected("odd") or []) == 4
        wait_until(all_selected, "the four files selected")
        s.menu("^odd$", "File", "Save/Convert", r"Export Images\.\.\.")
        export = s.wait_probe("^Export$", lambda w: w.find("button", "^Run$"), "the export window")
        s.click_widget(export.find("button", "^Run$")[0])
        text = self.told(r"files were left out", "the export's report")
        self.assertIn("junk.jpg: cannot be read as a picture", text)
        self.assertIn("empty.jpg: the file is empty", text)
        names = sorted(os.listdir(os.fsencode(folder)))
        self.assertEqual(names, sorted([b"empty.jpg", b"junk.jpg", b"p\xff.jpg", b"p\xff_2.jpg", b"q.jpg",
                                        b"q_2.jpg"]), names)
        self.assertEqual(decode(os.fsdecode(os.fsencode(folder) + b"/p\xff_2.jpg"))[:2], (120, 90))
        self.quit_program(window)

    def test_export_web_page_of_a_folder_whose_name_is_not_utf8(self):
        """Create Web Page from a folder named "d\\xe9" (Latin-1, not UTF-8),
        its proposed name taken as it stands: the site "website_d\\xe9" is
        written whole (its title, its list, the picture and its thumbnail)
        and opens. In the Trash window Create Web Page is not offered: a
        site made there would be an item with no trash entry."""
        s = self.session
        # How the name shows: its odd byte as U+FFFD.
        SHOWN = "^d\ufffd$"
        folder = os.fsencode(s.home) + b"/d\xe9"
        os.makedirs(folder)
        write_jpeg(os.fsdecode(folder + b"/a.jpg"), 120, 90, solid(BLUE))
        write_jpeg(os.fsdecode(folder + b"/b.jpg"), 60, 80, solid(GREEN))
        # Opened from its parent (the harness gives the program UTF-8 words).
        s.start(s.home)
        self.folder_window("home")
        shown = s.wait_probe("^home$", lambda w: w.find("cell", SHOWN), "the folder's cell")
        s.click_widget(shown.find("cell", SHOWN)[0], double=True)
        window = s.wait_window(SHOWN, "the window on d\\xe9")
        self.thumbnails_shown(window, [BLUE, GREEN], 20)

        s.menu(SHOWN, "File", "Save/Convert", r"Create Web Page\.\.\.")
        s.wait_probe("^Save As$", lambda w: w.find("button", "Save$") and w.get("active"), "the save dialog")
        s.key("Return")
        s.wait_window("^website_" + SHOWN[1:], "the window on the new gallery")
        found = [os.path.join(top, name) for top, dirs, _files in os.walk(os.fsencode(s.home))
                 for name in dirs if name == b"website_d\xe9"]
        self.assertEqual(len(found), 1, found)
        site = found[0]
        index = read_bytes(os.fsdecode(site + b"/index.html")).decode("utf-8")
        self.assertNotIn("<def:", index)
        self.assertIn("<title>d\ufffd</title>", index)
        db = read_bytes(os.fsdecode(site + b"/gallery/imgdb.js")).decode("utf-8")
        self.assertEqual(re.findall(r"List\.Add\('([^']*)'", db), ["a.jpg", "b.jpg"], db)
        sizes = [decode(os.fsdecode(site + b"/gallery/img/%d.jpg" % n))[:2] for n in (0, 1)]
        self.assertEqual(sizes, [(120, 90), (60, 80)])
        self.assertEqual([decode(os.fsdecode(site + b"/gallery/thumb/%d.jpg" % n))[:2] for n in (0, 1)],
                         [(100, 100), (100, 100)])
        self.assertFalse([n for _t, _d, files in os.walk(site) for n in files if n.startswith(b".kavio-")])

        # The Trash window: Create Web Page disabled, each item with its entry.
        window = s.wait_window(SHOWN, "the folder window again")
        s.activate(window)
        shown = s.wait_probe(SHOWN, lambda w: w.find("cell", r"^a\.jpg$"), "the cell of a.jpg")
        s.click_widget(shown.find("cell", r"^a\.jpg$")[0])
        self.wait_selected(SHOWN[1:-1], ["a.jpg"], "a.jpg selected")
        s.menu(SHOWN, "File", "Move to Trash")
        wait_until(lambda: s.trash_list() == [os.fsdecode(folder + b"/a.jpg")], "a.jpg in the trash with its entry")
        s.menu(SHOWN, "Go", "Trash")
        s.wait_probe("^Trash$", lambda w: w.find("cell", r"^a\.jpg$"), "the Trash window listing a.jpg")
        s.menu("^Trash$", "File", "Save/Convert")
        wait_until(lambda: any(w.find("disabled", r"^Create Web Page\.\.\.$") for w in s.probe()),
                   "Create Web Page disabled in the Trash window")
        s.screenshot("trash-save-convert-menu")
        s.key("Escape")
        s.key("Escape")
        self.assertEqual(s.trash_list(), [os.fsdecode(folder + b"/a.jpg")])
        self.quit_program(s.wait_window("^Trash$"))
