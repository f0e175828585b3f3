"""What a read through the Python module costs beyond the same read through the C++ link.

Times board.read(0x60, 18) against qv7x-boardsim answering at once, and within each call the
link's own transfer of the 18-byte block (ReadBlockAt, timed inside the module), and prints
medians as `name: value` lines:

    python_read_us           the module's read, from the script's call to its return
    link_read_us             the link's transfer within it
    python_read_overhead_us  the median of the differences (target: at most 50)

A read takes over a millisecond of the simulator's answers, whose spread on a loaded machine is
far larger than the module's own cost; taking both times from the same call lets it cancel.

Run it as build/bin/python_bench (which sets PYTHONPATH and the simulator's path).
"""

import argparse
import select
import statistics
import subprocess
import time

import qv7x

START_LIMIT_S = 10


def start_board(boardsim):
    sim = subprocess.Popen([boardsim], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    ready, _, _ = select.select([sim.stdout], [], [], START_LIMIT_S)
    if not ready:
        sim.terminate()
        raise SystemExit("qv7x-boardsim did not print its port in time")
    return sim, sim.stdout.readline().strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--boardsim", required=True, help="the qv7x-boardsim executable")
    parser.add_argument("--calls", type=int, default=2000, help="reads of each kind")
    args = parser.parse_args()
    sim, port = start_board(args.boardsim)
    try:
        with qv7x.Board(port=port) as board:
            module, link = [], []
            for _ in range(args.calls):
                start = time.perf_counter_ns()
                board.read(0x60, 18)
                module.append(time.perf_counter_ns() - start)
                link.append(board._last_link_ns)
    finally:
        sim.terminate()
        sim.wait(timeout=START_LIMIT_S)
    python_us = statistics.median(module) / 1000
    link_us = statistics.median(link) / 1000
    print(f"python_read_us: {python_us:.1f}")
    print(f"link_read_us: {link_us:.1f}")
    overhead_us = statistics.median(m - k for m, k in zip(module, link)) / 1000
    print(f"python_read_overhead_us: {overhead_us:.1f}")


if __name__ == "__main__":
    main()
