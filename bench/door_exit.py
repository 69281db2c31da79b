#!/usr/bin/env python3
"""The door's own exit: from the caller's Q to the end of the process, on a
tcp-listen line, beside a hello-world process's whole life (/bin/true), in
sets that alternate between the programs so that the machine's load falls on
all of them alike.

  bench/door_exit.py MKBBS TANDREL [TANDREL ...] [--sets 5] [--runs 9]

Each TANDREL runs on a sample BBS that MKBBS makes; a second door binary (an
older build, say) is measured beside the first in the same sets.
"""
import argparse
import os
import shutil
import socket
import statistics
import subprocess
import tempfile
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def one_exit(door, machine, directory, port):
    env = dict(os.environ, TANDREL_MACHINE=machine)
    process = subprocess.Popen([door, "/DAT=C:\\SF\\"], env=env, cwd=directory,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    caller = None
    for _ in range(500):
        try:
            caller = socket.create_connection(("127.0.0.1", port))
            break
        except OSError:
            time.sleep(0.01)
    caller.settimeout(10)
    shown = b""
    while b"Enter Command" not in shown:
        shown += caller.recv(65536)
    time.sleep(0.1)  # the menu's last bytes and the door's wait for a key
    began = time.monotonic()
    caller.sendall(b"q")
    process.wait()
    ended = time.monotonic()
    caller.close()
    return (ended - began) * 1000


def hello_world():
    began = time.monotonic()
    subprocess.run(["/bin/true"])
    return (time.monotonic() - began) * 1000


def summary(values):
    return "%.2f / %.2f / %.2f" % (min(values), statistics.median(values), max(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mkbbs")
    parser.add_argument("doors", nargs="+")
    parser.add_argument("--sets", type=int, default=5)
    parser.add_argument("--runs", type=int, default=9)
    arguments = parser.parse_args()
    arguments.doors = [os.path.abspath(door) for door in arguments.doors]
    work = tempfile.mkdtemp(prefix="door-exit-")
    try:
        port = free_port()
        tree = os.path.join(work, "bbs")
        subprocess.run([arguments.mkbbs, tree, "--serial", "tcp-listen 127.0.0.1:%d" % port,
                        "--speed", "38400"], check=True, stdout=subprocess.DEVNULL)
        machine = os.path.join(tree, "tandrel.machine")
        medians = {door: [] for door in arguments.doors}
        medians["/bin/true"] = []
        for number in range(arguments.sets):
            line = ["set %d:" % (number + 1)]
            for door in arguments.doors:
                times = [one_exit(door, machine, tree, port) for _ in range(arguments.runs)]
                medians[door].append(statistics.median(times))
                line.append("%s %s ms" % (door, summary(times)))
            times = [hello_world() for _ in range(arguments.runs)]
            medians["/bin/true"].append(statistics.median(times))
            line.append("/bin/true %s ms" % summary(times))
            print("  ".join(line))
        truth = medians["/bin/true"]
        print("set medians (min / median / max):")
        for program, values in medians.items():
            ratios = [value / base for value, base in zip(values, truth)]
            print("  %s: %s ms, %s x /bin/true" % (program, summary(values), summary(ratios)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
