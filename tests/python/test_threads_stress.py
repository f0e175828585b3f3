"""Eight threads on one Board for a minute: reads, writes with verify and readings, against the
simulated board. A transaction cut into by another thread's would leave the chip's address
pointer elsewhere, and a read would come back with another address's byte; every value is one
that only its own address is ever given, so any such read is caught. On a machine so loaded that
the board's process misses a time limit a call fails as it should; a few such failures are
allowed, a cut-up line would fail far more."""

import os
import random
import threading
import time

import qv7x

THREADS = 8
SECONDS = float(os.environ.get("QV7X_STRESS_SECONDS", "60"))
GROUPS = 8  # one EEPROM group of eight bytes a thread, 00h to 3Fh
VALUES_PER_ADDRESS = 4
MOST_TIMED_OUT = 0.01  # of all calls


def value_for(address, n):
    """Address a is only ever given 4a to 4a+3, so no two addresses share a value."""
    return address * VALUES_PER_ADDRESS + n % VALUES_PER_ADDRESS


def test_eight_threads_keep_their_transactions_whole_for_a_minute(board):
    for group in range(GROUPS):
        base = group * 8
        board.write(base, bytes(value_for(base + i, 0) for i in range(8)), verify=True)
    problems = []
    counts = [0] * THREADS
    timed_out = [0] * THREADS
    stop = time.monotonic() + SECONDS

    def act(rng, own, n):
        action = rng.randrange(3)
        if action == 0:
            board.write(own, bytes(value_for(own + i, n) for i in range(8)), verify=True)
        elif action == 1:
            base = rng.randrange(GROUPS) * 8
            got = board.read(base, 8)
            for i, value in enumerate(got):
                if value // VALUES_PER_ADDRESS != base + i:
                    problems.append(f"{base + i:02X}h read {value:02X}h")
        elif not board.readings():
            problems.append("no readings")

    def work(index):
        rng = random.Random(index)
        own = index * 8
        try:
            while time.monotonic() < stop:
                counts[index] += 1
                try:
                    act(rng, own, counts[index])
                except qv7x.ChipError as error:
                    if "does not answer" not in str(error):
                        raise  # a byte read back that differs from the one written
                    timed_out[index] += 1
        except Exception as error:  # noqa: BLE001 - any other failure of a call is the finding
            problems.append(f"thread {index}: {error!r}")

    threads = [threading.Thread(target=work, args=(i,)) for i in range(THREADS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=SECONDS + 60)
    assert not any(t.is_alive() for t in threads), "a thread is stuck: deadlock"
    assert problems == []
    assert all(c > 0 for c in counts), counts
    assert sum(timed_out) <= MOST_TIMED_OUT * sum(counts), (timed_out, counts)
