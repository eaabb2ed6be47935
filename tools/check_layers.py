#!/usr/bin/env python3
"""Fails on an include that points up a layer.

Layers, lowest first: engine/ -> src/ -> content/ -> apps/ -> tools/. A file may include its own layer and
the ones below it (tools/ drive the game through the app's session, as bench/ does); tests/ and bench/ may
include anything. Inside src/, the fight (fighters/) reports to
the screen through events, so fighters/ includes nothing of game/ or ui/, and ui/ nothing of game/.

Known violations sit in an allow-list, one "file -> include" pair per line (the include as written); it
must only shrink: an entry that no longer occurs is an error too, so fixing an include means deleting its
line.

Usage: check_layers.py ROOT [--allow FILE]
"""

import argparse
import os
import re
import sys

TOP_LAYERS = ("engine", "src", "content", "apps", "tools", "tests", "bench")
# What each scanned top-level folder may include (tests/ and bench/ are not scanned: anything goes).
MAY_INCLUDE = {
    "engine": {"engine"},
    "src": {"engine", "src"},
    "content": {"engine", "src", "content"},
    "apps": {"engine", "src", "content", "apps"},
    # Measuring tools drive the game as the app does (its session, bot and scripts), like bench/.
    "tools": {"engine", "src", "content", "apps", "tools"},
}
# Inside src/: folder -> src folders it must not include, and why.
SRC_FORBIDDEN = {
    "fighters": ({"game", "ui"}, "fighters/ reports to the screen through events, never includes game/ or ui/"),
    "ui": ({"game"}, "ui/ includes nothing of game/"),
}
SOURCE_EXTENSIONS = (".h", ".hpp", ".inl", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def src_folders(root):
    src = os.path.join(root, "src")
    return {d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))} if os.path.isdir(src) else set()


def resolve(root, including, text, quoted, folders):
    """The project path (relative to root) an include names, or None for system and generated headers."""
    candidates = []
    if quoted:
        candidates.append(os.path.join(os.path.dirname(including), text))
    candidates += [text, os.path.join("src", text)]
    for candidate in candidates:
        path = os.path.normpath(candidate)
        if not path.startswith("..") and os.path.isfile(os.path.join(root, path)):
            return path
    # A file that does not exist (yet) still names its layer by its first folder.
    first = text.split("/", 1)[0]
    if first in TOP_LAYERS:
        return os.path.normpath(text)
    if "/" in text and first in folders:
        return os.path.normpath(os.path.join("src", text))
    return None


def rule_broken(including, target):
    """Why including -> target points the wrong way, or None."""
    layer = including.split(os.sep, 1)[0]
    target_layer = target.split(os.sep, 1)[0]
    if target_layer not in MAY_INCLUDE[layer]:
        return "%s/ must not include %s/ (layers: engine -> src -> content -> apps -> tools)" % (layer, target_layer)
    if layer == "src" and target_layer == "src":
        folder = including.split(os.sep)[1]
        target_folder = target.split(os.sep)[1]
        if folder in SRC_FORBIDDEN:
            forbidden, why = SRC_FORBIDDEN[folder]
            if target_folder in forbidden:
                return why
    return None


def scan(root):
    """Every upward include: (file, line number, include as written, resolved target, reason)."""
    folders = src_folders(root)
    found = []
    for layer in MAY_INCLUDE:
        top = os.path.join(root, layer)
        for directory, subdirs, files in os.walk(top):
            subdirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_EXTENSIONS):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        text = match.group(2).strip()
                        target = resolve(root, path, text, match.group(1) == '"', folders)
                        if target is None:
                            continue
                        reason = rule_broken(path, target)
                        if reason:
                            found.append((path, number, text, target, reason))
    return found


def read_allow(path):
    allowed = {}
    if not path:
        return allowed
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = [p.strip() for p in line.split("->")]
            if len(parts) != 2 or not all(parts):
                raise ValueError("%s:%d: expected \"file -> include\", got %r" % (path, number, line))
            allowed[(os.path.normpath(parts[0]), parts[1])] = number
    return allowed


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("--allow", help="allow-list of known violations")
    args = parser.parse_args(argv)
    try:
        allowed = read_allow(args.allow)
    except (OSError, ValueError) as error:
        print("layers: %s" % error)
        return 2

    found = scan(args.root)
    used = set()
    errors = 0
    for path, number, text, target, reason in found:
        key = (path, text)
        if key in allowed:
            used.add(key)
            continue
        errors += 1
        print('layers: %s:%d includes "%s" (%s): %s' % (path, number, text, target, reason))
    for key, number in sorted(allowed.items(), key=lambda item: item[1]):
        if key not in used:
            errors += 1
            print('layers: %s:%d: "%s -> %s" no longer occurs: delete the line (the list only shrinks)'
                  % (args.allow, number, key[0], key[1]))
    known = len(used)
    if errors:
        print("layers: %d problem(s); %d known violation(s) allowed" % (errors, known))
        return 1
    print("layers: no upward include; %d known violation(s) allowed" % known)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
