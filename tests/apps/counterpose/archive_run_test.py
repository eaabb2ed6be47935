#!/usr/bin/env python3
"""Runs the game from its packed assets alone: the binary and the archive copied to a fresh folder, run
from there in a mount namespace where an empty tmpfs covers the source tree (and the build tree), so no
asset can come from anywhere but the archive. The same seed gives the same events as a run from the
source tree. A missing, damaged or absent archive, or an asset left out of it, gets a clear error.

usage: archive_run_test.py --bin COUNTERPOSE --archive ASSETS_ZIP --source SOURCE_DIR --build BUILD_DIR
Exit 0 when every check holds, 1 otherwise (also when this machine cannot hide the source tree: then
nothing here would be shown).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

failures = []
RUN = ["--headless", "--autoplay", "--levels", "2", "--seconds", "60", "--seed", "11"]


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what, flush=True)
    return ok


def hidden(cmd, cover, cwd):
    """cmd inside a user and mount namespace where each folder of `cover` is an empty tmpfs."""
    mounts = " && ".join("mount -t tmpfs none '%s'" % c for c in cover)
    probe = " && ".join("test ! -e '%s/CMakeLists.txt'" % c for c in cover)
    script = '%s && %s || exit 97; exec "$@"' % (mounts, probe)
    return subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "sh", "-c", script, "sh"] + cmd,
                          cwd=cwd, capture_output=True, text=True, timeout=300)


def events(path):
    """The events less log lines and the memory figures, which differ between any two runs."""
    out = []
    with open(path) as f:
        for line in f:
            e = json.loads(line)
            if e.get("event") == "log":
                continue
            for key in ("heap_kb", "rss_kb"):
                e.pop(key, None)
            out.append(e)
    return out


def logs(path):
    with open(path) as f:
        return [json.loads(l).get("text", "") for l in f if json.loads(l).get("event") == "log"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--archive", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--build", required=True)
    a = ap.parse_args()
    env = dict(os.environ)
    env.pop("CP_SOURCE_DIR", None)
    work = tempfile.mkdtemp(prefix="cp-archive-run-")
    try:
        source = os.path.realpath(a.source)
        build = os.path.realpath(a.build)
        check(not os.path.realpath(work).startswith(source + "/"), "the temporary folder lies in the source tree")
        shutil.copy2(a.bin, os.path.join(work, "counterpose"))
        shutil.copy2(a.archive, os.path.join(work, "assets.zip"))
        run_dir = os.path.join(work, "run")
        os.mkdir(run_dir)
        cover = [source] + ([build] if not build.startswith(source + "/") else [])

        # The reference: the built binary from the source tree's assets.
        ref = subprocess.run([a.bin] + RUN + ["--data-dir", os.path.join(work, "ref"), "--events",
                              os.path.join(work, "ref.jsonl")], env=dict(env, CP_SOURCE_DIR=a.source),
                             capture_output=True, text=True, timeout=300)
        check(ref.returncode == 0, "the run from the source tree exited %d: %s" % (ref.returncode, ref.stderr))

        # The copy, from the archive alone, with the source and build trees covered.
        packed = hidden(["../counterpose", "--assets", "../assets.zip"] + RUN +
                        ["--data-dir", "../data", "--events", "../packed.jsonl"], cover, run_dir)
        if packed.returncode == 97 or "unshare" in packed.stderr:
            check(False, "cannot hide the source tree here (unshare --user --mount): " + packed.stderr.strip())
            return 1
        check(packed.returncode == 0, "the run from the archive exited %d: %s" % (packed.returncode, packed.stderr))
        if not failures:
            ours, theirs = events(os.path.join(work, "packed.jsonl")), events(os.path.join(work, "ref.jsonl"))
            check(len(ours) > 10, "the run from the archive wrote only %d events" % len(ours))
            check(any(e.get("event") == "win" for e in ours), "no level was won in the run from the archive")
            if ours != theirs:
                first = next((i for i, (x, y) in enumerate(zip(ours, theirs)) if x != y), min(len(ours), len(theirs)))
                check(False, "the events differ from the source tree's run at %d: %s vs %s" % (
                    first, ours[first] if first < len(ours) else None, theirs[first] if first < len(theirs) else None))
            bad = [t for t in logs(os.path.join(work, "packed.jsonl")) if "asset" in t or "cannot read" in t]
            check(not bad, "asset errors in the run from the archive: %s" % bad[:3])

        # Bad archives stop the start with a message naming the file.
        garbage = os.path.join(work, "garbage.zip")
        with open(garbage, "w") as f:
            f.write("not an archive\n")
        for path, expected in ((os.path.join(work, "absent.zip"), "absent.zip"),
                               (garbage, "assets archive " + garbage)):
            p = subprocess.run([os.path.join(work, "counterpose"), "--assets", path] + RUN, env=env, cwd=run_dir,
                               capture_output=True, text=True, timeout=60)
            check(p.returncode == 2 and expected in p.stderr,
                  "--assets %s: exit %d, stderr %r" % (path, p.returncode, p.stderr))

        # An asset left out: the game runs on and its log names the asset and the archive.
        partial = os.path.join(work, "partial.zip")
        with zipfile.ZipFile(os.path.join(work, "assets.zip")) as src, zipfile.ZipFile(partial, "w") as dst:
            for item in src.infolist():
                if item.filename != "stages/stages.json":
                    dst.writestr(item, src.read(item.filename))
        p = hidden(["../counterpose", "--assets", partial, "--headless", "--seconds", "3", "--seed", "11",
                    "--data-dir", "../partial-data", "--events", "../partial.jsonl"], cover, run_dir)
        check(p.returncode == 0, "with stages/stages.json left out the game exited %d: %s" % (p.returncode, p.stderr))
        named = [t for t in logs(os.path.join(work, "partial.jsonl")) if "asset stages/stages.json is not in " + partial in t]
        check(bool(named), "no log line names the missing stages/stages.json")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%s: %d failed" % (os.path.basename(__file__), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
