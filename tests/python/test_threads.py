"""The bus work lets go of the interpreter lock: another thread runs while the board reads."""

import threading

import qv7x


def test_a_counter_advances_while_another_thread_reads(simulator):
    # Behind a slow adapter one read of 18 bytes takes a few hundred milliseconds.
    sim = simulator("--wire-timing", "--latency", "16")
    with qv7x.Board(port=sim.port) as board:
        count = 0
        counting = threading.Event()
        stop = threading.Event()

        def counter():
            nonlocal count
            counting.set()
            while not stop.is_set():
                count += 1

        thread = threading.Thread(target=counter)
        thread.start()
        try:
            assert counting.wait(timeout=10)
            before = count
            data = board.read(0x60, 18)
            during = count - before
        finally:
            stop.set()
            thread.join(timeout=10)
    assert len(data) == 18
    # With the lock held, the counter would stand still for the whole read.
    assert during > 10000, during
