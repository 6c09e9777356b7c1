#!/usr/bin/env python3
"""Checks that the libraries' declared dependencies match their includes.

Reads the subsystems from the CMake files (KAVIO_SUBSYSTEMS in the top
CMakeLists.txt, lowest first, and each kavio_library(<sub> PUBLIC ... PRIVATE
... DEPS ...) call; DEPS counts as PUBLIC), then every file below src/<sub>/,
and fails when
  - a file includes another subsystem, or a foreign library (exiv2, GIO, XCB),
    that its library does not declare, or a Qt module that neither its library
    nor a library it declares makes public;
  - a header that other libraries include pulls in something its library
    declares PRIVATE only (dependents would not get it);
  - a library depends on a subsystem listed after it, or not listed at all
    (arrows point only downward);
  - a library is not listed in KAVIO_SUBSYSTEMS.
Declared subsystems that no file includes are noted, not failed.

Usage: check-layers.py [--quiet] [source root]   (--quiet prints errors
only; --suggest prints the lists the includes ask for, one kavio_library call
per subsystem)
"""
import os
import re
import sys

# Foreign include folders and the targets that provide them.
QT_ANY = "Qt6::*"
# The first target is the one --suggest names.
FOREIGN = {
    "exiv2": ["PkgConfig::EXIV2"],
    "gio": ["PkgConfig::GIO"],
    "glib": ["PkgConfig::GIO"],
    "gobject": ["PkgConfig::GIO"],
    "xcb": ["PkgConfig::XCB"],
    "QtCore": ["Qt6::Core", QT_ANY],
    "QtGui": ["Qt6::Gui", "Qt6::Widgets", "Qt6::PrintSupport", "Qt6::Svg"],
    "QtWidgets": ["Qt6::Widgets", "Qt6::PrintSupport"],
    "QtDBus": ["Qt6::DBus"],
    "QtConcurrent": ["Qt6::Concurrent"],
    "QtNetwork": ["Qt6::Network"],
    "QtPrintSupport": ["Qt6::PrintSupport"],
    "QtSvg": ["Qt6::Svg"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def cmake_text(path):
    """The file without comments."""
    with open(path, encoding="utf-8") as f:
        return "\n".join(re.sub(r"#.*", "", line) for line in f)


def cmake_calls(text, command):
    """The argument lists of every call of `command` in the text."""
    for m in re.finditer(r"\b%s\s*\(([^)]*)\)" % re.escape(command), text):
        yield m.group(1).split()


def subsystems(root):
    text = cmake_text(os.path.join(root, "CMakeLists.txt"))
    for args in cmake_calls(text, "set"):
        if args and args[0] == "KAVIO_SUBSYSTEMS":
            return args[1:]
    sys.exit("check-layers: no KAVIO_SUBSYSTEMS list in CMakeLists.txt")


def libraries(root):
    """{subsystem: (cmake file, public deps, private deps)} of every kavio_library call."""
    found = {}
    for folder, _, files in os.walk(os.path.join(root, "src")):
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(folder, "CMakeLists.txt")
        for args in cmake_calls(cmake_text(path), "kavio_library"):
            public, private, kind = [], [], None
            for word in args[1:]:
                if word in ("PUBLIC", "DEPS", "PRIVATE"):
                    kind = word
                elif kind == "PRIVATE":
                    private.append(word)
                elif kind:
                    public.append(word)
            found[args[0]] = (os.path.relpath(path, root), public, private)
    return found


def target_of(sub):
    return "kavio_" + sub.replace("/", "_")


def owner(path, subs):
    """The subsystem a path below src/ belongs to (the longest folder match)."""
    best = None
    for sub in subs:
        if (path == sub or path.startswith(sub + "/")) and (best is None or len(sub) > len(best)):
            best = sub
    return best


def read_includes(root, subs):
    """[(file, line, owner, "sub"|"foreign", what)] for every file below src/,
    and the users' includes of library headers from tests/, bench/ and fuzz/.
    A file below src/<sub>/ or tests/<sub>/ belongs to <sub>; the program's
    own files, the benchmarks and the fuzz targets belong to none (None). Only
    the entries of files below src/<sub>/ are checked; the rest count as users."""
    out = []
    for top in ("src", "tests", "bench", "fuzz"):
        base = os.path.join(root, top)
        for folder, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, base)
                mine = owner(rel, subs) if top in ("src", "tests") else None
                shown = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        what = m.group(2)
                        if top != "src":
                            if m.group(1) == '"' and owner(what, subs):
                                out.append((shown, number, mine, "user", what))
                        elif m.group(1) == '"':
                            out.append((shown, number, mine, "sub", what))
                        elif what.split("/")[0] in FOREIGN:
                            out.append((shown, number, mine, "foreign", what.split("/")[0]))
    return out


def provides(declared, folder, libs=None):
    """Whether the declared targets give the foreign include folder. Qt comes
    also through the public lists of the declared libraries, all the way down."""
    reach = set(declared)
    if folder.startswith("Qt") and libs:
        by_target = {target_of(sub): public for sub, (_, public, _) in libs.items()}
        todo = [d for d in declared if d in by_target]
        while todo:
            for d in by_target[todo.pop()]:
                if d not in reach:
                    reach.add(d)
                    if d in by_target:
                        todo.append(d)
    wanted = set(FOREIGN[folder])
    if QT_ANY in wanted and any(d.startswith("Qt6::") for d in reach):
        return True
    return bool(wanted & reach)


def exposed_headers(includes, subs):
    """Headers (paths below src/) that a file of another subsystem, of the
    program, a benchmark or a fuzz target includes, and the headers of the same
    library that those include in turn. A library's own tests may include its
    inner headers without making them public."""
    exposed = {what for rel, _, mine, kind, what in includes
               if kind in ("sub", "user") and owner(what, subs) is not None and owner(what, subs) != mine}
    by_file = {}
    for rel, _, mine, kind, what in includes:
        if kind == "sub" and owner(what, subs) == mine:
            by_file.setdefault(rel[len("src/"):], set()).add(what)
    todo = list(exposed)
    while todo:
        for what in by_file.get(todo.pop(), ()):
            if what not in exposed:
                exposed.add(what)
                todo.append(what)
    return exposed


def needed(includes, subs):
    """{subsystem: (public needs, private needs)} as the includes ask."""
    exposed = exposed_headers(includes, subs)
    needs = {sub: (set(), set()) for sub in subs}
    for rel, _, mine, kind, what in includes:
        if mine is None or kind == "user":
            continue
        dep = target_of(owner(what, subs)) if kind == "sub" and owner(what, subs) else None
        if kind == "sub" and (dep is None or owner(what, subs) == mine):
            continue
        name = dep or FOREIGN[what][0]
        (needs[mine][0] if rel[len("src/"):] in exposed else needs[mine][1]).add(name)
    for public, private in needs.values():
        private -= public
    return needs


def check(root):
    order = subsystems(root)
    libs = libraries(root)
    subs = list(libs)
    errors, notes = [], []
    for sub in libs:
        if sub not in order:
            errors.append("%s: kavio_library(%s) is not listed in KAVIO_SUBSYSTEMS (CMakeLists.txt)"
                          % (libs[sub][0], sub))
    rank = {target_of(s): i for i, s in enumerate(order)}
    for sub, (cmake, public, private) in libs.items():
        for dep in public + private:
            if dep.startswith("kavio_") and dep in rank and sub in order and rank[dep] >= rank[target_of(sub)]:
                errors.append("%s: %s depends on %s, which KAVIO_SUBSYSTEMS lists after it (arrows point down)"
                              % (cmake, target_of(sub), dep))
    includes = read_includes(root, subs)
    exposed = exposed_headers(includes, subs)
    used = {sub: set() for sub in subs}
    for shown, number, mine, kind, what in includes:
        if mine is None or kind == "user":
            continue
        cmake, public, private = libs[mine]
        where = "%s:%d" % (shown, number)
        rel = shown[len("src/"):]
        if kind == "sub":
            dep_sub = owner(what, subs)
            if dep_sub is None or dep_sub == mine:
                continue
            dep = target_of(dep_sub)
            used[mine].add(dep)
            if dep not in public + private:
                errors.append("%s: includes %s, but %s does not declare %s (%s)"
                              % (where, what, target_of(mine), dep, cmake))
            elif rel in exposed and dep not in public:
                errors.append("%s: a header other libraries include pulls in %s, which %s declares PRIVATE (%s)"
                              % (where, what, target_of(mine), cmake))
        else:
            if not provides(public + private, what, libs):
                errors.append("%s: includes <%s/...>, but %s declares none of %s (%s)"
                              % (where, what, target_of(mine), " or ".join(t for t in FOREIGN[what] if t != QT_ANY), cmake))
            elif rel in exposed and not provides(public, what, libs):
                errors.append("%s: a header other libraries include pulls in <%s/...>, which %s declares PRIVATE (%s)"
                              % (where, what, target_of(mine), cmake))
    for sub, (cmake, public, private) in libs.items():
        for dep in public + private:
            if dep.startswith("kavio_") and dep in rank and dep not in used[sub]:
                notes.append("%s: %s declares %s but no file of it includes that subsystem"
                             % (cmake, target_of(sub), dep))
    return errors, notes


def suggest(root):
    order = subsystems(root)
    libs = libraries(root)
    needs = needed(read_includes(root, list(libs)), list(libs))
    rank = {target_of(s): i for i, s in enumerate(order)}
    key = lambda d: (-rank.get(d, -1), d)  # highest subsystem first, then the foreign ones
    for sub in order:
        if sub not in needs:
            continue
        public, private = needs[sub]
        line = "kavio_library(%s" % sub
        if public:
            line += " PUBLIC " + " ".join(sorted(public, key=key))
        if private:
            line += " PRIVATE " + " ".join(sorted(private, key=key))
        print(line + ")")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    if "--suggest" in sys.argv:
        suggest(root)
        return 0
    quiet = "--quiet" in sys.argv
    errors, notes = check(root)
    for note in [] if quiet else notes:
        print("note: " + note)
    for error in errors:
        print("error: " + error)
    if errors:
        print("check-layers: %d error(s); the dependency lists are in each src/<subsystem>/CMakeLists.txt"
              % len(errors))
        return 1
    if not quiet:
        print("check-layers: every include is declared")
    return 0


if __name__ == "__main__":
    sys.exit(main())
