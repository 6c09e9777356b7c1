"""The journeys' side of the main thread's file-system guard
(tests/fsguard/MainThreadFsGuard.c, linked into the program of a test
build): reads the calls the program's main thread made on a user's files
after its start ended, each with its stack, names the stack's
functions (addr2line for the program's own frames) and fails the journey on
any call that the list of known calls below does not name.

A known call is one whose mend another developer is making: it is tolerated
(and told on stderr) until main has the mend, when its entry goes. An entry
names its owner, a regular expression searched in the named stack, and why.
"""

import functools
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fsguard_known import KNOWN  # noqa: E402

# The frames that say nothing of who made a call: the items' and the
# platform's own helpers that every caller goes through, the event loop's.
# A record's site is the first frame of the program's below them.
HELPERS = re.compile(
    r"^(kavio::FolderItem::|kavio::KavioFile::|std::|QtPrivate|kavio::MainThreadCallbackExecutor|"
    r"kavio::BasicFileInfo::|kavio::desktop::|kavio::AliasMng::|kavio::CocoaLibMod::|kavio::FileStat|"
    r"kavio::ItemPermissions|kavio::SpFolders::|kavio::KavioApplication::notify|kavio::Menus::Dispatch|main$|"
    r"kavio::FileSys::|kavio::files::|kavio::FdFile|kavio::OpenRegularForReading|kavio::imaging::BytesFile|"
    r"kavio::FileIdentity|kavio::FileFacts|kavio::RegularFile)")


class Record:
    def __init__(self, call, path):
        self.call, self.path = call, path
        self.frames = []  # (module, offset, symbol)
        self.named = []   # one line a frame, as named

    def text(self, limit=24):
        """The call and its stack, up to where the event loop handed the
        event on (the frames below that are the loop's)."""
        frames = self.named[1:]  # the guard's own wrapper
        for k, line in enumerate(frames):
            if re.match(r"(QApplicationPrivate::notify_helper|QCoreApplication::notifyInternal2|"
                        r"g_main_context_dispatch)", line):
                frames = frames[:k + 1]
                break
        lines = ["%s %s" % (self.call, self.path)] + ["    " + line for line in frames[:limit]]
        if len(frames) > limit:
            lines.append("    ... %d frames more" % (len(frames) - limit))
        return "\n".join(lines)

    def functions(self):
        """The program's own functions on the stack, innermost first, by
        their names without arguments (the guard's wrapper left out)."""
        names = []
        for line in self.named[1:]:
            if "(src/" not in line:
                continue
            name = line.split(" (src/")[0].replace("(anonymous namespace)", "{anon}")
            names.append(re.sub(r"\(.*\)( const)?( \[clone[^\]]*\])?$", "", name))
        return names

    def site(self):
        """Who made the call: the first of the program's functions that is
        not a helper every caller goes through; for a call Qt made of its
        own accord, "Qt: " and Qt's function."""
        for name in self.functions():
            if not HELPERS.search(name):
                return name
        below = self.named[1] if len(self.named) > 1 else "?"
        return "Qt: " + re.sub(r" \[.*", "", below.split(" (")[0])


def read(path):
    """The records of the guard's file (none when there is no file), and
    whether the guard was armed."""
    try:
        with open(path, encoding="utf-8", errors="replace") as source:
            lines = source.read().split("\n")
    except FileNotFoundError:
        return [], False
    records, current, armed = [], None, False
    for line in lines:
        if line.startswith("armed "):
            armed = True
        elif line.startswith("call="):
            call, _, path = line[len("call="):].partition(" path=")
            current = Record(call, path)
        elif line == "end" and current is not None:
            records.append(current)
            current = None
        elif current is not None and line.startswith("  "):
            place, _, symbol = line.strip().partition(" ")
            module, _, offset = place.rpartition("+0x")
            current.frames.append((module, offset, symbol))
    return records, armed


@functools.lru_cache(maxsize=None)
def has_guard(program):
    """Whether the program was built with the guard (KAVIO_FS_GUARD)."""
    done = subprocess.run(["nm", "-D", "--defined-only", program], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
    return b" kavio_fs_guard_arm" in done.stdout


def name_frames(records, program):
    """Fills each record's named frames: the program's own through
    addr2line (function, file and line), the others by their symbol."""
    real = os.path.realpath(program)
    ours = [(r, i) for r in records for i, (module, _o, _s) in enumerate(r.frames)
            if module and os.path.realpath(module) == real]
    names = {}
    if ours:
        offsets = sorted({r.frames[i][1] for r, i in ours})
        done = subprocess.run(["addr2line", "-f", "-C", "-e", program] + ["0x" + o for o in offsets],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        out = done.stdout.decode(errors="replace").split("\n")
        for k, offset in enumerate(offsets):
            if 2 * k + 1 < len(out):
                place = re.sub(r"^.*/(src|tests)/", r"\1/", out[2 * k + 1])
                names[offset] = "%s (%s)" % (out[2 * k], place)
    symbols = sorted({s for r in records for (_m, _o, s) in r.frames if s and s != "?"})
    demangled = {}
    if symbols:
        done = subprocess.run(["c++filt"], input="\n".join(symbols).encode(), stdout=subprocess.PIPE)
        demangled = dict(zip(symbols, done.stdout.decode(errors="replace").split("\n")))
    for record in records:
        record.named = []
        for module, offset, symbol in record.frames:
            if module and os.path.realpath(module) == real and offset in names:
                record.named.append(names[offset])
            else:
                record.named.append("%s [%s]" % (demangled.get(symbol, symbol), os.path.basename(module)))


def known_entry(record):
    """(owner, why) of the known entry for the record's site, or None."""
    site = record.site()
    for owner, name, what in KNOWN:
        if name == site:
            return owner, what
    return None


def check(session):
    """Fails (an AssertionError naming each call with its stack) when the
    program's main thread made a call on a user's file that no known entry
    names; tells the known ones on stderr."""
    program = session.program
    if not has_guard(program):
        if os.environ.get("KAVIO_E2E_NO_FS_GUARD"):
            return
        raise AssertionError("%s was built without the main thread's file-system guard (configure the test "
                             "build with -DKAVIO_FS_GUARD=ON; KAVIO_E2E_NO_FS_GUARD=1 runs without it)" % program)
    records, _armed = read(session.guard_path)
    if not records:
        return
    name_frames(records, program)
    unknown, known = [], {}
    for record in records:
        entry = known_entry(record)
        if entry:
            known.setdefault(entry[0], set()).add(record.site())
        else:
            unknown.append(record)
    met = os.environ.get("KAVIO_FSGUARD_MET")
    if met:
        # KAVIO_FSGUARD_MET=<file> notes each call's site, owner and path
        # there, for whoever prunes the known list.
        with open(met, "a", encoding="utf-8") as out:
            for record in records:
                entry = known_entry(record)
                out.write("%s\t%s\t%s\t%s\t%s\n" % (session.name, entry[0] if entry else "-", record.site(),
                                                     record.call, record.path))
    if known:
        sys.stderr.write("\n%s: known main-thread calls from %s\n" % (
            session.name, "; ".join("%s: %d places" % (owner, len(sites)) for owner, sites in sorted(known.items()))))
    if unknown:
        sites = {}
        for record in unknown:
            sites.setdefault(record.site(), []).append(record)
        raise AssertionError("the main thread made %d file-system call(s) on a user's files, from %d place(s) "
                             "(the first named below, by the site fsguard_known.py would name):\n%s"
                             % (len(unknown), len(sites),
                                "\n".join("[%s]\n" % site + group[0].text() + ("\n    (and %d more calls from here)" % (len(group) - 1)
                                                              if len(group) > 1 else "")
                                          for site, group in sites.items())))


def main():
    """fsguard.py <program> <records>...: the sites of the records (the
    files a journey keeps as fsguard.txt), each with its count and the
    known entry's owner, for whoever mends one to see it gone."""
    if len(sys.argv) < 3:
        sys.exit(main.__doc__)
    program, paths = sys.argv[1], sys.argv[2:]
    counts, owners = {}, {}
    for path in paths:
        records, _armed = read(path)
        name_frames(records, program)
        for record in records:
            site = record.site()
            counts[site] = counts.get(site, 0) + 1
            entry = known_entry(record)
            owners[site] = entry[0] if entry else "NOT KNOWN"
    for site, count in sorted(counts.items(), key=lambda item: (owners[item[0]], -item[1])):
        print("%6d  %-12s %s" % (count, owners[site], site))


if __name__ == "__main__":
    main()
