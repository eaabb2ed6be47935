#!/usr/bin/env python3
"""The same fight on two machines: runs the headless game built for the target (under its emulator) and,
with --native, the host build with the same seed and script, and compares their event streams.

  cross_events.py --target "qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/.../counterpose"
                  [--native build/.../counterpose] --out DIR [--expect EVENT=N ...] -- GAME ARGS
  cross_events.py --target-events DIR/target-events.jsonl --native ... -- GAME ARGS   (an earlier target run)

Every event is compared whole (outcomes, attempts, frames, positions), less the lines of the log and the
process's memory figures, which are not part of the fight. Exit 0 when the streams are identical and every
--expect holds, 1 otherwise, with the first differences printed.
"""
import argparse
import json
import os
import shlex
import shutil
import subprocess
import sys
import time

# Fields that describe the process, not the fight.
PROCESS_FIELDS = ("heap_kb", "rss_kb")
MAX_EVENTS_BYTES = 64 * 1024 * 1024


def run_game(command, game_args, out_dir, name):
    """Runs one game in a fresh data folder; returns (its events, seconds taken)."""
    data = os.path.join(out_dir, name + "-data")
    shutil.rmtree(data, ignore_errors=True)
    events_file = os.path.join(out_dir, name + "-events.jsonl")
    if os.path.exists(events_file):
        os.remove(events_file)
    argv = command + ["--headless", "--data-dir", data, "--events", events_file] + game_args
    start = time.monotonic()
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=1500)
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.stdout.write(done.stdout.decode(errors="replace")[-4000:])
        raise SystemExit(f"{name}: exit code {done.returncode} from {shlex.join(argv)}")
    if not os.path.exists(events_file):
        raise SystemExit(f"{name}: wrote no events file {events_file}")
    if os.path.getsize(events_file) > MAX_EVENTS_BYTES:
        raise SystemExit(f"{name}: events file larger than {MAX_EVENTS_BYTES} bytes")
    return read_events(events_file, name), seconds


def read_events(path, name):
    events = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            try:
                event = json.loads(line)
            except json.JSONDecodeError as e:
                raise SystemExit(f"{name}: line {number} of {path} is not JSON: {e}")
            if not isinstance(event, dict) or "event" not in event:
                raise SystemExit(f"{name}: line {number} of {path} is not an event")
            if event["event"] == "log":
                continue
            for field in PROCESS_FIELDS:
                event.pop(field, None)
            events.append(event)
    return events


def canonical(event):
    return json.dumps(event, sort_keys=True)


def first_differences(a, b, limit=5):
    lines = []
    for i in range(max(len(a), len(b))):
        ea = canonical(a[i]) if i < len(a) else "(none)"
        eb = canonical(b[i]) if i < len(b) else "(none)"
        if ea != eb:
            lines.append(f"  event {i}:\n    native: {ea}\n    target: {eb}")
            if len(lines) == limit:
                break
    return lines


def parse_expect(text):
    name, sep, count = text.partition("=")
    if not sep or not name or not count.isdigit():
        raise argparse.ArgumentTypeError(f"--expect wants EVENT=N, not '{text}'")
    return name, int(count)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--target", help="the target build's game, with its emulator")
    parser.add_argument("--target-events", help="the events of an earlier target run, instead of --target")
    parser.add_argument("--native", help="the host build's game; its stream must equal the target's")
    parser.add_argument("--out", required=True, help="folder for the data folders and event files")
    parser.add_argument("--expect", type=parse_expect, action="append", default=[],
                        help="EVENT=N: the target's run has at least N events of that name")
    parser.add_argument("game_args", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    game_args = args.game_args[1:] if args.game_args[:1] == ["--"] else args.game_args
    os.makedirs(args.out, exist_ok=True)

    if bool(args.target) == bool(args.target_events):
        parser.error("give either --target or --target-events")
    if args.target:
        target, target_seconds = run_game(shlex.split(args.target), game_args, args.out, "target")
        print(f"target: {len(target)} events in {target_seconds:.2f} s")
    else:
        if not os.path.isfile(args.target_events):
            raise SystemExit(f"no target events at {args.target_events}: its run did not happen or failed")
        target = read_events(args.target_events, "target")
        print(f"target: {len(target)} events from {args.target_events}")
    failed = False
    for name, count in args.expect:
        seen = sum(1 for e in target if e["event"] == name)
        if seen < count:
            print(f"target: {seen} '{name}' events, expected at least {count}")
            failed = True

    if args.native:
        if not os.access(args.native, os.X_OK):
            raise SystemExit(f"no native game at {args.native}: build the default preset first")
        native, native_seconds = run_game([args.native], game_args, args.out, "native")
        print(f"native: {len(native)} events in {native_seconds:.2f} s")
        diffs = first_differences(native, target)
        if diffs:
            print(f"the streams differ ({len(native)} native events, {len(target)} target events):")
            print("\n".join(diffs))
            failed = True
        else:
            print("the streams are identical")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
