"""The bus work lets go of the interpreter lock: another thread runs while the board reads."""

import threading
import time

import qv7x

STAMP_EVERY = 1000  # increments between the counter's time stamps


def test_a_counter_advances_while_another_thread_reads(simulator):
    # Behind a slow adapter one read of 18 bytes takes several hundred milliseconds.
    sim = simulator("--wire-timing", "--latency", "16")
    with qv7x.Board(port=sim.port) as board:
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
            data = board.read(0x60, 18)
            end = time.monotonic()
        finally:
            stop.set()
            thread.join(timeout=10)
    assert len(data) == 18
    # With the lock held through the read, the counter could only have run at its very start
    # (until the interpreter's switch interval passed): never in its middle half.
    quarter = (end - start) / 4
    inside = [s for s in stamps if start + quarter < s < end - quarter]
    assert end - start > 0.1
    assert len(inside) >= 10, (len(inside), end - start)
