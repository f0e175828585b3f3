"""Fixtures of the qv7x module's tests: the simulated board (qv7x-boardsim) in a process of its
own, on a pseudo-terminal. Nothing here opens a real serial device: QV7X_PORTS is emptied, so a
board is only ever found where a test names it."""

import os
import select
import subprocess
import time

import pytest

import qv7x

BOARDSIM = os.environ.get("QV7X_BOARDSIM", "qv7x-boardsim")
CLI = os.environ.get("QV7X_CLI", "qv7x")
START_LIMIT_S = 10


class SimulatedBoard:
    """qv7x-boardsim with the given options: `port` is the path of its pseudo-terminal, and
    `say` sends a line to its console (temp C, supply V, ...)."""

    def __init__(self, *options):
        self.process = subprocess.Popen(
            [BOARDSIM, *options],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            text=True,
        )
        self.port = self._first_line()

    def _first_line(self):
        ready, _, _ = select.select([self.process.stdout], [], [], START_LIMIT_S)
        if not ready:
            self.stop()
            raise RuntimeError("qv7x-boardsim did not print its port in time")
        return self.process.stdout.readline().strip()

    def say(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=START_LIMIT_S)
        self.process.stdin.close()
        self.process.stdout.close()


@pytest.fixture(autouse=True)
def no_real_ports(monkeypatch):
    """A board search finds nothing but what a test gives it."""
    monkeypatch.setenv("QV7X_PORTS", "")


@pytest.fixture
def simulator():
    """A factory: simulator("--no-chip") starts a board with those options; every board started
    is stopped after the test."""
    started = []

    def start(*options):
        sim = SimulatedBoard(*options)
        started.append(sim)
        return sim

    yield start
    for sim in started:
        sim.stop()


@pytest.fixture
def sim(simulator):
    """The simulated board with its chip at 51h (A2h) and the auxiliary EEPROM at 50h."""
    return simulator()


@pytest.fixture
def board(sim):
    """A qv7x.Board on the simulated board, closed after the test."""
    with qv7x.Board(port=sim.port) as b:
        yield b


def wait_until(condition, limit_s=10.0):
    """Polls `condition` until it holds or `limit_s` passes; returns its last value."""
    deadline = time.monotonic() + limit_s
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value


def qv7x_cli(sim, *args):
    """Runs the qv7x command-line tool on the simulated board; returns its completed process."""
    return subprocess.run(
        [CLI, "--port", sim.port, *args], capture_output=True, text=True, timeout=120
    )
