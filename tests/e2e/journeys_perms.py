"""Journeys of an unprivileged user: the commands are offered as the system
allows them to the user who runs the program (a home folder that lies in a
folder only root may change, another user's file, a sticky shared folder),
and what the system refuses is told."""

import os
import re

from harness import COLOURS, solid, wait_until, write_png
from journeys import Journey

# The users the journey plays (no account needs them): the one who runs the
# program, and another user of the same machine.
USER, OTHER = 4242, 4343


class PermsJourney(Journey):

    def select(self, title, name):
        s = self.session
        shown = s.wait_probe("^%s$" % title, lambda w: w.find("cell", "^%s$" % re.escape(name)),
                             "the cell of " + name)
        s.click_widget(shown.find("cell", "^%s$" % re.escape(name))[0])
        self.wait_selected(title, [name], name + " selected")

    def test_perms_commands_as_an_unprivileged_user(self):
        s = self.session
        for i, name in enumerate(["a.png", "b.png", "given.png"]):
            write_png(s.path(name), 320, 240, solid(COLOURS[i]))
        shared = os.path.join(s.root, "shared")
        os.makedirs(shared)
        os.chmod(shared, 0o1777)
        for i, name in enumerate(["mine.png", "roots.png"]):
            write_png(os.path.join(shared, name), 320, 240, solid(COLOURS[3 + i]))
        s.run_as(USER, USER)
        os.chown(s.path("given.png"), OTHER, OTHER)
        os.chown(os.path.join(shared, "mine.png"), USER, USER)

        s.start(s.home)
        window = self.folder_window("home")
        self.thumbnails_shown(window, COLOURS[:3], 40)

        # The home folder's own: a new folder is made there (and named at
        # once: the name sheet is left as it is), a picture goes to the trash.
        s.menu("^home$", "File", "New Folder")
        wait_until(lambda: os.path.isdir(s.path("New Folder")), "the new folder made")
        self.assertEqual(os.stat(s.path("New Folder")).st_uid, USER)
        s.wait_probe("", lambda w: w.find("edit", "^New Folder$"), "the new folder's name sheet")
        s.key("Escape")
        wait_until(lambda: not any(w.find("edit", "^New Folder$") for w in s.probe()), "the name sheet closed")
        self.select("home", "a.png")
        s.menu("^home$", "File", "Move to Trash")
        wait_until(lambda: not os.path.exists(s.path("a.png")), "a.png gone from the home folder")
        self.assertEqual(s.trash_list(), [s.path("a.png")])

        # Another user's file in the user's own folder is renamed, as the
        # system allows; it stays that user's.
        self.select("home", "given.png")
        s.key("Return", window=window)
        editor = s.wait_probe("", lambda w: w.find("edit", "^given\\.png$"), "the name sheet of given.png")
        s.fill("^%s$" % re.escape(editor.title), lambda w: (w.find("edit", "") or [None])[0], "renamed.png",
               "the name sheet")
        s.key("Return")
        wait_until(lambda: os.path.exists(s.path("renamed.png")), "given.png renamed")
        self.assertEqual(os.stat(s.path("renamed.png")).st_uid, OTHER)

        # A label on all of them: the user's own items take it; the other
        # user's file, which the user may not write, is told, once, with why.
        shown = s.wait_probe("^home$", lambda w: w.find("cell", "^renamed\\.png$") and not w.find("cell", "^given"),
                             "the grid listing the renamed file")
        names = sorted(c.text for c in shown.find("cell", ""))
        s.key("ctrl+a", window=window)
        s.wait_probe("^home$", lambda w: sorted(w.get("selected")) == names, "everything selected")
        s.menu("^home$", "File", "Label", "Red")
        told = s.wait_probe("", lambda w: w.find("label", "renamed\\.png.*permission to write"),
                            "the label's refusal told")
        self.assertFalse(any(w.find("label", "b\\.png|New Folder") for w in s.probe()))
        s.screenshot("label-refused")
        s.click_widget(told.find("button", "^OK$")[0])
        self.assertEqual(os.getxattr(s.path("b.png"), "user.xdg.tags"), b"Red")
        self.quit_program(window)

        # A sticky shared folder (/tmp): another user's picture is not
        # offered to the trash; the user's own goes.
        s.start(shared)
        window = self.folder_window("shared")
        self.select("shared", "roots.png")
        self.see_disabled("^shared$", "File", "Move to Trash", "sticky-file-menu")
        self.select("shared", "mine.png")
        s.menu("^shared$", "File", "Move to Trash")
        wait_until(lambda: not os.path.exists(os.path.join(shared, "mine.png")), "mine.png gone to the trash")
        self.assertTrue(os.path.exists(os.path.join(shared, "roots.png")))
        self.quit_program(window)
