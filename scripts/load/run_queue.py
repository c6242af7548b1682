#!/usr/bin/env python3
"""Samples the run queue of some CPUs until it is stopped: the load of a test harness confined
to those CPUs, where the machine's load average would count every other process too.

    run_queue.py --cpus 0,1 --every 5 [--samples N] >>load-average.txt

Each line is "<seconds since the epoch> <threads>": the threads that were running, ready to run
or in uninterruptible wait on one of those CPUs at that moment (what the kernel's load average
follows, for those CPUs alone). The sampler leaves itself out. Ends after N samples, or cleanly on
SIGTERM or SIGINT.
"""

import argparse
import os
import signal
import sys
import time


def parse_cpus(text):
    """A CPU list as taskset writes it ("0,1", "2-5,8") as a set of numbers."""
    cpus = set()
    for part in text.split(","):
        low, _, high = part.partition("-")
        cpus.update(range(int(low), int(high or low) + 1))
    return cpus


def queued_on(cpus, me):
    count = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == me:
            continue
        try:
            tasks = os.listdir("/proc/%s/task" % pid)
        except OSError:
            continue  # gone meanwhile
        for tid in tasks:
            try:
                with open("/proc/%s/task/%s/stat" % (pid, tid)) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except (OSError, IndexError):
                continue
            # fields[0] is the state, fields[36] the CPU the thread last ran or waits on.
            if fields[0] in ("R", "D") and int(fields[36]) in cpus:
                count += 1
    return count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cpus", required=True, help="the CPUs, as taskset lists them")
    parser.add_argument("--every", type=float, default=5.0, help="seconds between samples")
    parser.add_argument("--samples", type=int, default=0, help="how many (0: until stopped)")
    args = parser.parse_args()
    cpus = parse_cpus(args.cpus)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    signal.signal(signal.SIGINT, lambda *_: sys.exit(0))
    taken = 0
    while True:
        print("%d %d" % (time.time(), queued_on(cpus, os.getpid())), flush=True)
        taken += 1
        if taken == args.samples:
            return
        time.sleep(args.every)  # the sampling period, not a wait for a condition


if __name__ == "__main__":
    main()
