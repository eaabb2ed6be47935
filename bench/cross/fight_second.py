#!/usr/bin/env python3
"""The headless fight second on the target build under its emulator, side by side with the host build, in
one run: both play the same autoplayed fight (same seed, same game seconds) in turns, several times, and
the medians of wall time per game second are printed with their ratio. For the record, not a target.

  fight_second.py --native build/apps/counterpose/counterpose \
                  --target "qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/apps/counterpose/counterpose"
"""
import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(command, seconds, seed, folder):
    data = os.path.join(folder, "data")
    shutil.rmtree(data, ignore_errors=True)
    argv = command + ["--headless", "--autoplay", "--seconds", str(seconds), "--seed", str(seed),
                      "--data-dir", data]
    start = time.monotonic()
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=3600)
    wall = time.monotonic() - start
    if done.returncode != 0:
        sys.stderr.write(done.stderr.decode(errors="replace")[-2000:])
        raise SystemExit(f"exit code {done.returncode} from {shlex.join(argv)}")
    return wall


def positive_int(text):
    value = int(text)
    if not 1 <= value <= 3600:
        raise argparse.ArgumentTypeError(f"{text} is not within 1..3600")
    return value


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--target", required=True, help="the target build's game, with its emulator")
    parser.add_argument("--seconds", type=positive_int, default=60, help="game seconds per run")
    parser.add_argument("--repetitions", type=positive_int, default=5)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    native_cmd = [args.native]
    target_cmd = shlex.split(args.target)
    for name, cmd in (("native", native_cmd), ("target", target_cmd)):
        if not shutil.which(cmd[0]):
            raise SystemExit(f"{name}: {cmd[0]} is not there; build it first")

    native, target = [], []
    with tempfile.TemporaryDirectory(prefix="cp-fight-second-") as folder:
        for _ in range(args.repetitions):  # in turns, so both see the same machine load
            native.append(one_run(native_cmd, args.seconds, args.seed, folder))
            target.append(one_run(target_cmd, args.seconds, args.seed, folder))
    per_second = lambda runs: statistics.median(runs) / args.seconds * 1e3
    n, t = per_second(native), per_second(target)
    print(f"fight second, autoplay {args.seconds} s, seed {args.seed}, median of {args.repetitions}:")
    print(f"  native (host)        {n:8.2f} ms per game second")
    print(f"  target (emulated)    {t:8.2f} ms per game second")
    print(f"  ratio target/native  {t / n:8.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
