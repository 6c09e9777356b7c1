"""Journeys of a photo's metadata: a camera photo turned and saved in the
picture window keeps what the camera wrote, as `exiv2 -pa` reads it."""

import os
import re
import subprocess

from harness import decode, pixel_of, solid, wait_until, write_jpeg
from journeys import Journey

# What the camera wrote, as exiv2's modify commands.
CAMERA = [
    "set Exif.Image.Make Ascii Kavio Optics",
    "set Exif.Image.Model Ascii KX-7",
    "set Exif.Image.Copyright Ascii Hana Mori",
    "set Exif.Image.Orientation Short 6",
    "set Exif.Photo.DateTimeOriginal Ascii 2023:08:14 09:41:27",
    "set Exif.Photo.PixelXDimension Long 120",
    "set Exif.Photo.PixelYDimension Long 240",
    "set Xmp.dc.subject harbour",
    "set Iptc.Application2.Caption String Boats at dawn",
]
# A colour profile installed with ghostscript (Adobe RGB 1998), when there.
PROFILE = "/usr/share/color/icc/ghostscript/a98.icc"


def exiv2_values(path):
    """Key -> value of every EXIF, XMP and IPTC entry, as `exiv2 -pa` prints
    them (the first of a repeated key)."""
    out = subprocess.run(["exiv2", "-pa", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    values = {}
    for line in out.decode("utf-8", "replace").splitlines():
        fields = re.match(r"^(\S+)\s+\S+\s+\d+\s+(.*)$", line)
        if fields:
            values.setdefault(fields.group(1), fields.group(2).strip())
    return values


def exiv2_profile(path):
    return subprocess.run(["exiv2", "-pC", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


class MetadataJourney(Journey):
    def test_meta_turned_photo_saved_keeps_its_metadata(self):
        s = self.session
        folder = s.path("camera")
        os.makedirs(folder)
        picture = os.path.join(folder, "photo.jpg")
        # Stored lying on its side (Orientation 6): upright, red rises from
        # left to right over 240 x 120.
        write_jpeg(picture, 120, 240, lambda x, y: ((239 - y) * 255 // 239, 40, 200))
        write_jpeg(os.path.join(folder, "photo-thumb.jpg"), 30, 60, solid((128, 40, 200)))
        subprocess.run(["exiv2", *["-M" + m for m in CAMERA], "mo", picture], check=True)
        subprocess.run(["exiv2", "-it", "in", picture], check=True)
        os.unlink(os.path.join(folder, "photo-thumb.jpg"))
        with_profile = os.path.exists(PROFILE)
        if with_profile:
            with open(PROFILE, "rb") as source, open(os.path.join(folder, "photo.icc"), "wb") as copy:
                copy.write(source.read())
            subprocess.run(["exiv2", "-iC", "in", picture], check=True)
            os.unlink(os.path.join(folder, "photo.icc"))
        camera = exiv2_values(picture)
        self.assertIn("Exif.Thumbnail.JPEGInterchangeFormat", camera)
        profile = exiv2_profile(picture)

        s.start(folder)
        window = self.folder_window("camera")
        shown = s.wait_probe("^camera$", lambda w: w.find("cell", "^photo\\.jpg$"), "the cell of photo.jpg")
        s.click_widget(shown.find("cell", "^photo\\.jpg$")[0], double=True)
        viewer = s.wait_window("^Kavio photo\\.jpg$", "the picture window")
        s.screenshot("opened")

        # Image > Rotate Clockwise; once the turned picture shows (a save
        # asked for while the turn runs does nothing), Ctrl+S.
        def photo_pixel(rgb):
            return abs(rgb[1] - 40) < 30 and abs(rgb[2] - 200) < 40

        def extent(label):
            return s.shot(label).block(photo_pixel, s.geometry(viewer))

        wait_until(lambda: (lambda e: e[0] and e[1] > e[2] * 1.5)(extent("shown")), "the photo shown upright")
        s.menu("^Kavio photo\\.jpg$", "Image", "Rotate Clockwise")
        wait_until(lambda: (lambda e: e[0] and e[2] > e[1] * 1.5)(extent("turned")), "the photo turned")
        before = os.stat(picture).st_mtime_ns
        s.key("ctrl+s", window=viewer)
        wait_until(lambda: os.stat(picture).st_mtime_ns != before and decode(picture)[:2] == (120, 240),
                   "the turned photo saved")
        s.screenshot("saved")

        # The pixels stand upright turned clockwise: the dark left edge of
        # the upright photo is now its top.
        saved = decode(picture)
        self.assertLess(pixel_of(saved, 60, 3)[0], 40)
        self.assertGreater(pixel_of(saved, 60, 236)[0], 215)
        kept = exiv2_values(picture)
        for key in ("Exif.Image.Make", "Exif.Image.Model", "Exif.Image.Copyright", "Exif.Photo.DateTimeOriginal",
                    "Xmp.dc.subject", "Iptc.Application2.Caption"):
            self.assertEqual(kept.get(key), camera[key], key)
        self.assertEqual(kept.get("Exif.Image.Orientation"), "top, left")
        self.assertEqual(kept.get("Exif.Photo.PixelXDimension"), "120")
        self.assertEqual(kept.get("Exif.Photo.PixelYDimension"), "240")
        self.assertFalse([k for k in kept if k.startswith("Exif.Thumbnail.")], "the old pixels' thumbnail")
        if with_profile:
            self.assertEqual(exiv2_profile(picture), profile, "the colour profile")
        self.quit_program(window)
