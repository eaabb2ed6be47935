#!/usr/bin/env python3
"""Runs the game binary against faults of its save data: a database locked by another process, kill -9
at random moments, broken databases and preferences, a full disk and read-only folders.

usage: faults.py --bin COUNTERPOSE PART [--kills N] [--seed N]
PART: lock | kill | broken | disk | readonly
Exit 0 when every check holds, 1 on a failed check, 77 for a part that this machine cannot stage.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
BIN = ""
failures = []
checks = 0


def check(ok, what):
    global checks
    checks += 1
    if not ok:
        failures.append(what)
        print("FAIL: " + what, flush=True)
    return ok


def run(data, *args, timeout=120, user=None):
    cmd = [BIN, "--headless", "--data-dir", data] + [str(a) for a in args]
    if user:
        cmd = ["setpriv", "--reuid", str(user[0]), "--regid", str(user[1]), "--clear-groups", "--"] + cmd
    p = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
    return p.returncode, p.stdout, p.stderr


def query(path, sql, args=()):
    """Rows of one read-only query, on a connection closed at once."""
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True, timeout=10)
    try:
        return db.execute(sql, args).fetchall()
    finally:
        db.close()


def record(data, key="LevelInfo"):
    """(ValueA, ValueB) of a record, None when there is none or no file."""
    path = os.path.join(data, "Type.fy")
    if not os.path.exists(path):
        return None
    try:
        rows = query(path, "select ValueA, ValueB from KeyDic where Key = ?", (key,))
    except sqlite3.DatabaseError:
        return None
    return rows[0] if rows else None


def players(data):
    return query(os.path.join(data, "Type.fy"), "select UserSaveID, UserID, ShowAD, GameStar, TakeStar from Userinfo")


def integrity(data):
    path = os.path.join(data, "Type.fy")
    if not os.path.exists(path):
        return "ok"
    # A journal that a kill left is rolled back by the next opener, as the game would.
    db = sqlite3.connect(path, timeout=10)
    try:
        return db.execute("PRAGMA integrity_check").fetchone()[0]
    except sqlite3.DatabaseError as e:
        return str(e)
    finally:
        db.close()


def prefs_parse(data):
    path = os.path.join(data, "prefs.json")
    if not os.path.exists(path):
        return True
    try:
        with open(path) as f:
            p = json.load(f)
        return isinstance(p, dict)
    except ValueError:
        return False


def log_text(data):
    try:
        with open(os.path.join(data, "counterpose.log"), errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def progress(rec):
    """(codes, index) of a record; None for no record."""
    if not rec or not rec[0]:
        return None
    return rec[0].split(","), int(rec[1])


def not_back(before, after, what):
    """Progress never goes back: the old codes stay a prefix, the index never falls."""
    if before is None:
        return True
    if not check(after is not None, what + ": the record vanished"):
        return False
    ok = after[0][: len(before[0])] == before[0] and after[1] >= before[1]
    return check(ok, "%s: progress went back (%d codes at %d -> %d codes at %d)" %
                 (what, len(before[0]), before[1], len(after[0]), after[1]))


def first_level_index(events_path):
    with open(events_path) as f:
        for line in f:
            e = json.loads(line)
            if e.get("type") == "level_start" or e.get("event") == "level_start":
                return e.get("level_index")
    return None


# Keys a run moves on by itself (the promotion's turn advances with every level shown).
TURN_KEYS = {"SelfGameShowAD"}


def kept_prefs(data):
    with open(os.path.join(data, "prefs.json"), encoding="utf-8") as f:
        prefs = json.load(f)
    return {kind: {k: v for k, v in values.items() if k not in TURN_KEYS} for kind, values in prefs.items()}


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def folder_state(data):
    return {n: sha(os.path.join(data, n)) for n in sorted(os.listdir(data))
            if os.path.isfile(os.path.join(data, n))}


def kept_aside(data, name, digest):
    """A copy of `name` with the same bytes under a ".broken-" name."""
    for n in os.listdir(data):
        if n.startswith(name + ".broken-") and not n.endswith(("-journal", "-wal", "-shm")):
            if sha(os.path.join(data, n)) == digest:
                return True
    return False


# ---- a database locked by another process -----------------------------------------------------------

def part_lock(tmp):
    data = os.path.join(tmp, "lock")
    rc, _, err = run(data, "--autoplay", "--levels", 2, "--seed", 3)
    check(rc == 0, "lock: the first run failed: " + err[-300:])
    stored = record(data)
    check(stored is not None and stored[1] == "1", "lock: two wins store index 1, got %r" % (stored,))

    # Held through start-up and a win: nothing is written over.
    holder = sqlite3.connect(os.path.join(data, "Type.fy"), isolation_level=None, check_same_thread=False)
    holder.execute("BEGIN EXCLUSIVE")
    started = time.time()
    rc, out, err = run(data, "--autoplay", "--levels", 1, "--seed", 4)
    waited = time.time() - started
    holder.execute("ROLLBACK")
    holder.close()
    check(rc == 0, "lock: the locked run failed: " + err[-300:])
    check(record(data) == stored, "lock: the stored record was written over: %r" % (record(data)[1:],))
    log = log_text(data)
    check("could not be read" in log and "writing nothing over the stored record" in log,
          "lock: the log does not say the record was left alone")
    print("lock held across start-up and a win: record kept, start-up waited %.1f s" % waited)

    # The next start continues the stored sequence.
    events = os.path.join(tmp, "lock.events")
    rc, _, err = run(data, "--autoplay", "--levels", 1, "--seed", 5, "--events", events)
    check(rc == 0, "lock: the run after the lock failed: " + err[-300:])
    check(first_level_index(events) == 1, "lock: the next start did not continue at index 1")
    after = record(data)
    check(after is not None and after[1] == "2" and after[0].startswith(stored[0]),
          "lock: the win after the lock was not stored on the old sequence")

    # A lock let go within the longer wait: the run reads its record and carries on.
    holder = sqlite3.connect(os.path.join(data, "Type.fy"), isolation_level=None, check_same_thread=False)
    holder.execute("BEGIN EXCLUSIVE")
    threading.Timer(2.5, lambda: (holder.execute("ROLLBACK"), holder.close())).start()
    rc, _, err = run(data, "--autoplay", "--levels", 1, "--seed", 6, "--events", events)
    check(rc == 0, "lock: the briefly locked run failed: " + err[-300:])
    check(first_level_index(events) == 2, "lock: a lock of 2.5 s made the run lose its place")
    check(record(data)[1] == "3", "lock: the win after a brief lock was not stored")

    # A second run on the same folder is refused with a clear message.
    first = subprocess.Popen([BIN, "--headless", "--data-dir", data, "--autoplay", "--seconds", "600"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    rc, _, err = run(data, "--seconds", 1)
    first.kill()
    first.wait()
    check(rc != 0 and "in use by another run of the game" in err,
          "lock: a second run on the folder was not refused (rc %d): %s" % (rc, err[-200:]))
    leftovers = [n for n in os.listdir(data) if ".tmp" in n]
    rc, _, _ = run(data, "--seconds", 0.2)
    check(rc == 0 and not [n for n in os.listdir(data) if ".tmp" in n],
          "lock: temporaries of a killed run stay: %r" % leftovers)


# ---- kill -9 at random moments ----------------------------------------------------------------------

def kill_after(data, delay, seed):
    p = subprocess.Popen([BIN, "--headless", "--data-dir", data, "--autoplay", "--seconds", "3000", "--seed", str(seed)],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(delay)
    p.send_signal(signal.SIGKILL)
    p.wait()


def after_kill(data, before, what):
    ok = check(integrity(data) == "ok", what + ": integrity " + integrity(data))
    ok &= check(prefs_parse(data), what + ": prefs.json does not parse")
    now = progress(record(data))
    ok &= not_back(before, now, what)
    return now


def fresh_install_kills(tmp, n, rng, worker):
    for i in range(n):
        data = os.path.join(tmp, "fresh-%d-%d" % (worker, i))
        delay = rng.uniform(0.0, 0.3)
        kill_after(data, delay, rng.randrange(1 << 30))
        what = "fresh kill %d at %.3f s" % (i, delay)
        after_kill(data, None, what)
        # The next start completes the install: a player row, a record, a sound file.
        rc, _, err = run(data, "--seconds", 0.1)
        check(rc == 0, what + ": the next start failed: " + err[-200:])
        check(players(data) == [(1, -1, 1, 100, 0)], what + ": player row %r" % (players(data),))
        check(progress(record(data)) is not None, what + ": no level record after the next start")
        check(integrity(data) == "ok", what + ": integrity after the next start")
        shutil.rmtree(data, ignore_errors=True)


def play_kills(tmp, n, rng, worker):
    data = os.path.join(tmp, "play-%d" % worker)
    best = None
    for i in range(n):
        delay = rng.uniform(0.05, 1.5)
        kill_after(data, delay, rng.randrange(1 << 30))
        now = after_kill(data, best, "play kill %d at %.3f s" % (i, delay))
        if now is not None:
            best = now
    return best[1] if best else -1


def part_kill(tmp, kills, seed):
    workers = 2
    fresh = max(1, kills // 3)
    play = max(1, kills - fresh)
    started = time.time()
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        jobs = []
        for w in range(workers):
            jobs.append(pool.submit(fresh_install_kills, tmp, (fresh + w) // workers, random.Random(seed * 31 + w), w))
            jobs.append(pool.submit(play_kills, tmp, (play + w) // workers, random.Random(seed * 17 + w), w))
        levels = [j.result() for j in jobs][1::2]
    print("kill -9: %d during fresh installs, %d during play (reached level index %s) in %.0f s" %
          (fresh, play, levels, time.time() - started))


# ---- broken databases and preferences ---------------------------------------------------------------

def good_save(tmp):
    data = os.path.join(tmp, "good")
    if not os.path.exists(data):
        run(data, "--autoplay", "--levels", 3, "--seed", 9)
    return data


def db_exec(path, sql):
    db = sqlite3.connect(path)
    db.executescript(sql)
    db.commit()
    db.close()


def part_broken(tmp):
    good = good_save(tmp)
    good_record = record(good)
    KEYDIC = ("CREATE TABLE KeyDic ( ID INTEGER PRIMARY KEY AUTOINCREMENT,Key VARCHAR(512),ValueA VARCHAR(512),"
              "ValueB VARCHAR(512));")
    USERINFO = "CREATE TABLE Userinfo ( UserSaveID INT PRIMARY KEY,UserID int,ShowAD int ,GameStar int, TakeStar int);"

    def text_file(p):
        open(p, "w").write("this is not a database, just some text that fills a page or two " * 20)

    def zero_bytes(p):
        open(p, "w").close()

    def truncated(p):
        with open(p, "r+b") as f:
            f.truncate(1500)

    def no_value_columns(p):
        os.remove(p)
        db_exec(p, "CREATE TABLE KeyDic (ID INTEGER PRIMARY KEY, Key VARCHAR(512));" + USERINFO +
                "INSERT INTO Userinfo VALUES (1,-1,1,100,0);")

    def damaged_page(p):
        db_exec(p, "CREATE INDEX KeyIndex ON KeyDic(Key);" +
                "".join("INSERT INTO KeyDic (Key,ValueA) VALUES ('k%d','v');" % i for i in range(400)))
        with open(p, "r+b") as f:
            f.seek(4096 * 2)
            f.write(b"\x5a" * 8192)

    def no_player(p):
        db_exec(p, "DELETE FROM Userinfo;")

    def tables_without_row(p):
        os.remove(p)
        db_exec(p, USERINFO + KEYDIC)

    def outside_catalogue(p):
        db_exec(p, "UPDATE KeyDic SET ValueA = '3990,8001,10036', ValueB = '1' WHERE Key = 'LevelInfo';")

    def not_numbers(p):
        db_exec(p, "UPDATE KeyDic SET ValueA = '1000,x', ValueB = '' WHERE Key = 'LevelInfo';")

    # (name, how to break Type.fy, what must follow: "aside" the file kept and a fresh one, "record" the
    # record kept under a key of its own, "same" the record and its progress kept)
    db_cases = [
        ("text instead of a database", text_file, "aside"),
        ("an empty file", zero_bytes, "fresh"),
        ("a truncated database", truncated, "aside"),
        ("KeyDic without ValueA and ValueB", no_value_columns, "aside"),
        ("a damaged page", damaged_page, "aside"),
        ("no player row", no_player, "same"),
        ("tables without the player row", tables_without_row, "fresh"),
        ("codes outside the catalogue", outside_catalogue, "record"),
        ("a record that is not numbers", not_numbers, "record"),
    ]
    for name, breaker, outcome in db_cases:
        data = os.path.join(tmp, "db-" + name.replace(" ", "_"))
        shutil.copytree(good, data)
        path = os.path.join(data, "Type.fy")
        breaker(path)
        digest = sha(path)
        bad_record = record(data) if outcome == "record" else None
        prefs_before = kept_prefs(data)
        events = data + ".events"
        rc, _, err = run(data, "--seconds", 1, "--events", events)
        what = "broken database (%s)" % name
        check(rc == 0, what + ": the run failed: " + err[-200:])
        check(first_level_index(events) is not None, what + ": no level started")
        check(integrity(data) == "ok", what + ": integrity " + integrity(data))
        check(players(data) and players(data)[0][0] == 1, what + ": no player row")
        check(kept_prefs(data) == prefs_before, what + ": the good prefs.json changed")
        if outcome == "aside":
            check(kept_aside(data, "Type.fy", digest), what + ": the old file is not kept aside whole")
            check(progress(record(data)) is not None and record(data)[1] == "-1", what + ": no fresh record")
        elif outcome == "record":
            kept = query(path, "select ValueA, ValueB from KeyDic where Key like 'LevelInfo.broken-%'")
            check(kept == [bad_record], what + ": the record is not kept under a key of its own: %r" % kept)
            check(record(data)[1] == "-1", what + ": no playable sequence")
            check("LevelInfo record is broken" in log_text(data), what + ": not logged")
        elif outcome == "same":
            check(record(data) == good_record, what + ": the level record changed")
            check(players(data) == [(1, -1, 1, 100, 0)], what + ": the row was not added")
        else:
            check(progress(record(data)) is not None, what + ": no record after the start")
        print("%-40s ok" % what if not failures or not failures[-1].startswith(what) else what + " FAILED")

    big = '{"int":{"CheckShowFullADTimes":99999999999,"ShowFullAD":2},"string":{"PhoneVibration":"OFF"}}'
    prefs_cases = [
        ("not JSON", "{not json", "aside"),
        ("a JSON array", "[1,2,3]", "aside"),
        ("an empty file", "", "aside"),
        ("bytes that are not text", "\x00\xff\xfe garbage \x01", "aside"),
        ("a text where an integer belongs", '{"int":{"ShowFullAD":"x"},"string":{}}', "aside"),
        ("an integer outside 32 bits", big, "value"),
    ]
    for name, text, outcome in prefs_cases:
        data = os.path.join(tmp, "prefs-" + name.replace(" ", "_"))
        shutil.copytree(good, data)
        path = os.path.join(data, "prefs.json")
        with open(path, "w", encoding="latin-1") as f:
            f.write(text)
        digest = sha(path)
        db_before = record(data)
        rc, _, err = run(data, "--seconds", 1)
        what = "broken prefs.json (%s)" % name
        check(rc == 0, what + ": the run failed: " + err[-200:])
        check(record(data) == db_before, what + ": the good database changed")
        check(prefs_parse(data), what + ": prefs.json does not parse after the run")
        if outcome == "aside":
            check(kept_aside(data, "prefs.json", digest), what + ": not kept aside whole")
        else:
            check("outside 32 bits" in log_text(data), what + ": no log line")
            with open(path) as f:
                p = json.load(f) if os.path.getsize(path) else {}
            check(p == {} or p.get("int", {}).get("ShowFullAD", 2) == 2, what + ": the other values were lost")
        print("%-40s ok" % what if not failures or not failures[-1].startswith(what) else what + " FAILED")

    # Staging a code the catalogue does not hold is refused and stores nothing.
    data = os.path.join(tmp, "stage")
    shutil.copytree(good, data)
    rc, out, err = run(data, "--level-code", 3990, "--seconds", 1)
    check(rc != 0 and len(err.strip().splitlines()) == 1 and "3990" in err,
          "--level-code 3990: not refused with one line (rc %d): %r" % (rc, err))
    rc, _, err = run(data, "--level-code", 3000, "--autoplay", "--levels", 1)
    check(rc == 0 and record(data) == good_record, "--level-code 3000: a staged win replaced the stored sequence")


# ---- a full disk ------------------------------------------------------------------------------------

def part_disk(tmp):
    good = good_save(tmp)
    mnt = os.path.join(tmp, "full")
    os.makedirs(mnt)
    p = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", mnt], capture_output=True, text=True)
    if p.returncode != 0:
        print("SKIP: full disk: cannot mount a small tmpfs here (%s)" % (p.stderr.strip() or p.returncode))
        return SKIP
    try:
        data = os.path.join(mnt, "save")
        shutil.copytree(good, data)
        before = progress(record(data))
        fd = os.open(os.path.join(mnt, "filler"), os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(fd, b"\0" * 1024) > 0:
                pass
        except OSError:
            pass
        os.close(fd)
        rc, out, err = run(data, "--autoplay", "--levels", 2, "--seed", 11)
        check(rc == 0, "full disk: the run failed (rc %d): %s" % (rc, err[-300:]))
        check(integrity(data) == "ok", "full disk: integrity " + integrity(data))
        check(prefs_parse(data), "full disk: prefs.json does not parse")
        full = progress(record(data))
        not_back(before, full, "full disk")
        os.remove(os.path.join(mnt, "filler"))
        rc, _, err = run(data, "--autoplay", "--levels", 1, "--seed", 12)
        check(rc == 0, "full disk: the run after freeing space failed")
        not_back(full, progress(record(data)), "full disk, then space again")
        check(progress(record(data))[1] > before[1], "full disk: no progress once there is space again")
        print("full disk: index %d kept through the full run, %d after space came back" %
              (before[1], progress(record(data))[1]))
    finally:
        if subprocess.run(["umount", mnt]).returncode != 0:
            subprocess.run(["umount", "-l", mnt])


# ---- read-only folders under a user that is not root ------------------------------------------------

def nobody():
    import pwd
    name = "cpfault"
    try:
        pw = pwd.getpwnam(name)
    except KeyError:
        if os.geteuid() != 0:
            return None, "not root and no user %s" % name
        p = subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name],
                           capture_output=True, text=True)
        if p.returncode != 0:
            return None, "useradd failed: " + p.stderr.strip()
        pw = pwd.getpwnam(name)
    return (pw.pw_uid, pw.pw_gid), ""


def part_readonly(tmp):
    user, why = nobody() if os.geteuid() == 0 else ((os.getuid(), os.getgid()), "")
    if user is None:
        print("SKIP: read-only folders: " + why)
        return SKIP
    if os.geteuid() == 0:
        probe = subprocess.run(["setpriv", "--reuid", str(user[0]), "--regid", str(user[1]), "--clear-groups",
                                "--", BIN, "--help"], capture_output=True)
        if probe.returncode != 0:
            print("SKIP: read-only folders: the user cannot run %s" % BIN)
            return SKIP
    else:
        user = None
    good = good_save(tmp)
    os.chmod(tmp, 0o755)

    # A save in a folder that cannot be written: it plays, says so, changes nothing.
    data = os.path.join(tmp, "ro-save")
    shutil.copytree(good, data)
    for n in os.listdir(data):
        os.chmod(os.path.join(data, n), 0o444)
    os.chmod(data, 0o555)
    state = folder_state(data)
    events = os.path.join(tmp, "ro.events")
    open(events, "w").close()
    os.chmod(events, 0o666)
    rc, out, err = run(data, "--autoplay", "--levels", 1, "--events", events, user=user)
    check(rc == 0, "read-only save: the run failed (rc %d): %s" % (rc, err[-300:]))
    check(folder_state(data) == state, "read-only save: files changed")
    check(first_level_index(events) == int(record(data)[1]), "read-only save: the stored level was not played")
    check("cannot" in err, "read-only save: nothing says that the folder cannot be written")

    # An empty read-only folder: the game plays from memory.
    data = os.path.join(tmp, "ro-empty")
    os.makedirs(data)
    os.chmod(data, 0o555)
    rc, out, err = run(data, "--autoplay", "--levels", 1, user=user)
    check(rc == 0, "read-only empty folder: the run failed (rc %d): %s" % (rc, err[-300:]))
    check(os.listdir(data) == [], "read-only empty folder: files appeared")

    # A data folder that cannot be made: refused with a clear message.
    parent = os.path.join(tmp, "ro-parent")
    os.makedirs(parent)
    os.chmod(parent, 0o555)
    rc, out, err = run(os.path.join(parent, "save"), "--seconds", 1, user=user)
    check(rc != 0 and "data folder" in err, "folder that cannot be made: not refused (rc %d): %s" % (rc, err[-200:]))
    for d in ("ro-save", "ro-empty", "ro-parent"):
        os.chmod(os.path.join(tmp, d), 0o755)
    print("read-only folders as uid %s: played, nothing written" % (user[0] if user else os.getuid()))


def main():
    global BIN
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("part", choices=["lock", "kill", "broken", "disk", "readonly"])
    ap.add_argument("--kills", type=int, default=12)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    BIN = os.path.abspath(a.bin)
    tmp = tempfile.mkdtemp(prefix="cp-faults-")
    started = time.time()
    try:
        if a.part == "lock":
            code = part_lock(tmp)
        elif a.part == "kill":
            code = part_kill(tmp, a.kills, a.seed)
        elif a.part == "broken":
            code = part_broken(tmp)
        elif a.part == "disk":
            code = part_disk(tmp)
        else:
            code = part_readonly(tmp)
    finally:
        for root, dirs, _ in os.walk(tmp):
            for d in dirs:
                try:
                    os.chmod(os.path.join(root, d), 0o755)
                except OSError:
                    pass
        shutil.rmtree(tmp, ignore_errors=True)
    if code == SKIP:
        return SKIP
    print("%s: %d passed, %d failed (%.1f s)" % (a.part, checks - len(failures), len(failures),
                                                 time.time() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
