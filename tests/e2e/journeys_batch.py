"""Journeys of the batches over a folder's pictures: converting in place puts
the originals in the Trash (names that are not UTF-8 kept), and a batch goes
on past the files it cannot use and names each with why, checked on disk."""
import os

from harness import decode, read_bytes, solid, wait_until, write_jpeg
# By the module: a journey class among this module's names would run again
# as one of its journeys.
import journeys_export

BLUE = (40, 80, 200)
GREEN = (40, 180, 60)
RED = (200, 50, 40)


class BatchJourney(journeys_export.ExportJourney):
    """Runs only its own journeys; it takes the export journeys' way of
    reading and closing a message (told)."""

    def select_all(self, title, count):
        s = self.session
        s.activate(s.wait_window("^%s$" % title, "the folder window"))

        def all_selected():
            s.key("ctrl+a")
            return len(self.selected(title) or []) == count
        wait_until(all_selected, "the %d items selected" % count)

    def test_batch_conversion_to_trash_and_past_bad_files(self):
        s = self.session
        folder = s.path("conv")
        os.makedirs(folder)
        raw = os.fsencode(folder)
        write_jpeg(os.path.join(folder, "a.jpg"), 120, 90, solid(BLUE))
        open(os.path.join(folder, "b_empty.jpg"), "w").close()
        write_jpeg(os.path.join(folder, "c.jpg"), 90, 60, solid(GREEN))
        write_jpeg(os.fsdecode(raw + b"/p\xff.jpg"), 80, 40, solid(RED))
        originals = {name: read_bytes(os.fsdecode(raw + b"/" + name)) for name in (b"a.jpg", b"c.jpg", b"p\xff.jpg")}
        s.start(folder)
        window = self.folder_window("conv")
        self.thumbnails_shown(window, [BLUE, GREEN, RED], 20)

        # Convert to PNG: the options window says where the originals go; the
        # empty file is named before the run.
        self.select_all("conv", 4)
        s.menu("^conv$", "File", "Save/Convert", r"Convert to PNG\.\.\.")
        options = s.wait_probe("^Options$", lambda w: w.find("button", "^OK$"), "the PNG options")
        self.assertTrue(any("moved to the Trash" in t for t in options.texts()), options.texts())
        s.screenshot("conversion options")
        s.click_widget(options.find("button", "^OK$")[0])
        text = self.told(r"cannot be converted", "the question about the empty file")
        self.assertIn("b_empty.jpg: the file is empty (0 bytes)", text)
        self.assertIn("converted to PNG format", text)

        # Only the converted files stay, named by the originals' bytes; the
        # originals are in the Trash, each with its entry.
        wait_until(lambda: sorted(os.listdir(raw)) == [b"a.png", b"b_empty.jpg", b"c.png", b"p\xff.png"],
                   "the pictures converted")
        text = self.told(r"1 file was left out", "the conversion's report")
        self.assertIn("b_empty.jpg: the file is empty (0 bytes)", text)
        self.assertEqual(decode(os.fsdecode(raw + b"/p\xff.png"))[:2], (80, 40))
        trash = os.fsencode(s.path("data", "Trash"))
        self.assertEqual(sorted(os.listdir(trash + b"/files")), sorted(originals))
        for name, data in originals.items():
            self.assertEqual(read_bytes(os.fsdecode(trash + b"/files/" + name)), data, name)
        self.assertEqual(sorted(s.trash_list()), sorted(os.fsdecode(raw + b"/" + n) for n in originals))

        # Rotate Clockwise over everything, a folder named like a picture
        # among them: the pictures after the bad files turn, and the end
        # names each file left out with its own reason.
        os.makedirs(os.path.join(folder, "d.png"))
        self.select_all("conv", 5)
        s.menu("^conv$", "Image", "Rotate Clockwise")
        question = s.wait_probe("", lambda w: w.find("button", "^Overwrite$"), "the overwrite question")
        s.click_widget(question.find("button", "^Overwrite$")[0])
        options = s.wait_probe("^Options$", lambda w: w.find("button", "^OK$"), "the PNG options")
        self.assertFalse(any("Trash" in t for t in options.texts()), options.texts())
        s.click_widget(options.find("button", "^OK$")[0])
        text = self.told(r"2 files were left out", "the batch edit's report")
        self.assertIn("b_empty.jpg: the file is empty (0 bytes)", text)
        self.assertIn("d.png: a folder", text)
        for name, size in ((b"a.png", (90, 120)), (b"c.png", (60, 90)), (b"p\xff.png", (40, 80))):
            self.assertEqual(decode(os.fsdecode(raw + b"/" + name))[:2], size, name)
        self.quit_program(window)
