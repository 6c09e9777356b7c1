#!/usr/bin/env python3
"""Measures what opening a big picture costs the program's event loop, two
programs alternated round by round (an old build beside a new one), each
figure the program's own longest block (the probe's longest_block):

- open: a folder window on a folder holding a 24-megapixel picture (JPEG,
  then PNG); a double-click opens it; the longest block from the click
  until 5 s after its window showed (the picture is read well within);
- start: four folder windows restored at start-up with the 24-megapixel PNG
  given on the command line; the longest block from the start until things
  settled (6 s).
Each run starts from the same saved settings (the windows saved at a quit).

Usage: measure_open.py PROGRAM [PROGRAM2] [--rounds N] [--cases start,...] (run it pinned, e.g.
taskset -c 4,5). Prints the median, the spread (min-max) and every value.
"""

import argparse
import os
import re
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import journeys  # noqa: E402,F401  (journeys_open imports it by name)
from harness import Session, write_png  # noqa: E402
from journeys_open import write_big_jpeg, write_big_png  # noqa: E402


def longest_block(session):
    session.probe()
    with open(session.probe_path, encoding="utf-8") as answer:
        return int(answer.readline().split("=", 1)[1])


def settings(session):
    return os.path.join(session.home, "config", "kavio")


def snapshot(session, name):
    """Keeps the settings (the windows saved at quit) under a name."""
    target = os.path.join(session.root, name)
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(settings(session), target)


def restore(session, name):
    """Every run starts from the same saved settings."""
    shutil.rmtree(settings(session), ignore_errors=True)
    shutil.copytree(os.path.join(session.root, name), settings(session))


def prepare(session, name, folders):
    """Starts on the folders (closing the first start's welcome), quits, and
    keeps the settings with those windows saved."""
    shutil.rmtree(settings(session), ignore_errors=True)
    session.start(*folders)
    for folder in folders:
        session.wait_window("^%s$" % re.escape(os.path.basename(folder)))
    session.close_welcome()
    time.sleep(2)
    session.key("ctrl+q", window=session.wait_window("^%s$" % re.escape(os.path.basename(folders[-1]))))
    session.wait_exit()
    snapshot(session, name)


def open_by_double_click(session, folder, name):
    restore(session, "settings-open")
    session.start()
    window = session.wait_window("^%s$" % os.path.basename(folder))
    cell = session.wait_probe("^%s$" % os.path.basename(folder), lambda w: w.find("cell", "^%s$" % name),
                              "the cell").find("cell", "^%s$" % name)[0]
    time.sleep(1)
    longest_block(session)
    session.click_widget(cell, double=True)
    title = "Kavio " + name
    session.wait_window("^%s$" % title)
    # No probe meanwhile (each answer starts the figure afresh): the picture
    # is read well within the wait.
    time.sleep(5)
    value = longest_block(session)
    session.key("ctrl+q", window=window)
    session.wait_exit()
    return value


def start_with_restored_windows(session, picture):
    restore(session, "settings-start")
    session.start(picture)
    session.wait_window("^Kavio %s$" % os.path.basename(picture))
    time.sleep(6)
    value = longest_block(session)
    session.stop(check=False)
    return value


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cases", default="open JPEG,open PNG,start",
                        help="which of the cases to run, by their labels, comma-separated")
    options = parser.parse_args()
    programs = [os.path.abspath(p) for p in options.programs]
    session = Session(programs[0], "measure", "/tmp/kavio-measure-open")
    figures = {}
    try:
        big = session.path("big")
        os.makedirs(big)
        write_big_jpeg(os.path.join(big, "photo.jpg"))
        write_big_png(os.path.join(big, "photo.png"))
        folders = []
        for i in range(4):
            folder = session.path("folder %d" % i)
            os.makedirs(folder)
            for k in range(12):
                write_png(os.path.join(folder, "pic %02d.png" % k), 96, 64,
                          lambda x, y, k=k: ((x * 2 + k * 20) % 256, (y * 3) % 256, (k * 40) % 256))
            folders.append(folder)
        prepare(session, "settings-open", [big])
        prepare(session, "settings-start", folders)
        cases = [("open JPEG", lambda: open_by_double_click(session, big, "photo.jpg")),
                 ("open PNG", lambda: open_by_double_click(session, big, "photo.png")),
                 ("start", lambda: start_with_restored_windows(session, os.path.join(big, "photo.png")))]
        chosen = options.cases.split(",")
        for label, run in [case for case in cases if case[0] in chosen]:
            for _ in range(options.rounds):
                for program in programs:
                    session.program = program
                    figures.setdefault((label, program), []).append(run())
    finally:
        session.close()
    for (label, program), values in figures.items():
        ordered = sorted(values)
        print("%-10s %-40s median %5d ms  spread %d-%d  %s" % (label, program[-40:], ordered[len(ordered) // 2],
                                                              ordered[0], ordered[-1], values))


if __name__ == "__main__":
    main()
