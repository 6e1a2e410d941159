#!/usr/bin/env python3
"""quorvel-write --follow against a fast producer: SCREENS screens of 20 x 4 (default 100,000),
each ended by a blank line, written into its standard input through a pipe in steps of 10,000.
Prints the screens per second over the whole run and the program's resident memory after each
step (Linux: /proc).

write_bench.py PROGRAM DRIVER [SCREENS]
"""
import subprocess
import sys
import time

program, driver = sys.argv[1], sys.argv[2]
screens = int(sys.argv[3]) if len(sys.argv) > 3 else 100_000
step = 10_000


def screen(n):
    # Every row changes with every screen, as a status display's would.
    return ("screen %14d\nrow 2 %14d\nrow 3 %14d\nrow 4 %14d\n\n" % (n, n * 2, n * 3, n * 4)).encode()


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


steps = [b"".join(screen(n) for n in range(first, min(first + step, screens)))
         for first in range(0, screens, step)]
child = subprocess.Popen([program, "--driver", driver, "--size", "20x4", "--follow"],
                         stdin=subprocess.PIPE)
start = time.perf_counter()
memory = []
for data in steps:
    child.stdin.write(data)
    child.stdin.flush()
    # The pipe holds at most 64 KiB: the program is within 800 screens of this step's end.
    memory.append(resident_kb(child.pid))
child.stdin.close()
status = child.wait()
elapsed = time.perf_counter() - start
print("%d screens in %.3f s: %.0f screens/s (exit status %d)" %
      (screens, elapsed, screens / elapsed, status))
print("resident memory (KiB) after each %d screens: %s" % (step, " ".join(map(str, memory))))
