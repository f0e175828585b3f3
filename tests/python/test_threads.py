"""The bus work lets go of the interpreter lock: another thread runs while the board works."""

import sys
import threading
import time

import qv7x

STAMP_EVERY = 100  # increments between the counter's time stamps


def test_a_counter_advances_while_another_thread_scans(board):
    # The interpreter hands its lock over every 0.1 ms, so a held lock would let the counter run
    # at most that long once the scan has begun.
    previous = sys.getswitchinterval()
    sys.setswitchinterval(0.0001)
    stamps = []
    counting = threading.Event()
    stop = threading.Event()

    def counter():
        count = 0
        counting.set()
        while not stop.is_set():
            count += 1
            if count % STAMP_EVERY == 0:
                stamps.append(time.monotonic())

    thread = threading.Thread(target=counter)
    thread.start()
    try:
        assert counting.wait(timeout=10)
        start = time.monotonic()
        found = board.scan()  # 128 address probes: some hundred board commands
        end = time.monotonic()
    finally:
        stop.set()
        thread.join(timeout=10)
        sys.setswitchinterval(previous)
    assert found == [0x50, 0x51]
    # With the lock held through the scan, the counter would stand still in its middle half.
    quarter = (end - start) / 4
    inside = [s for s in stamps if start + quarter < s < end - quarter]
    assert len(inside) >= 3, (len(inside), end - start)
