"""Each failure raises the exception of its cause, and no call returns made-up data."""

import os
import threading

import pytest

import qv7x


def test_every_exception_is_a_qv7x_error():
    for name in ["NoBoardError", "PortError", "ChipError", "FileFormatError", "FileError"]:
        assert issubclass(getattr(qv7x, name), qv7x.Error), name
    assert issubclass(qv7x.FileError, OSError)


def test_no_board_found_by_the_search():
    with pytest.raises(qv7x.NoBoardError, match="COM1 to COM9"):
        qv7x.Board()


def test_a_silent_board_on_the_given_port(simulator):
    sim = simulator("--silent")
    with pytest.raises(qv7x.NoBoardError, match=sim.port):
        qv7x.Board(port=sim.port)


def test_a_silent_chip_raises_and_returns_nothing(simulator):
    sim = simulator("--no-chip", "--no-aux")
    with qv7x.Board(port=sim.port) as board:
        assert board.scan() == []  # the board answers, so an empty bus is a real answer
        calls = [
            lambda: board.read(0x60, 18),
            lambda: board.write(0x00, 1),
            lambda: board.readings(),
            lambda: board.resistors.enter(),
        ]
        for call in calls:
            with pytest.raises(qv7x.ChipError, match="the chip at 0x51 does not answer"):
                call()


def test_a_board_that_stops_answering(simulator):
    sim = simulator()
    with qv7x.Board(port=sim.port) as board:
        sim.say("silent on")
        with pytest.raises(qv7x.NoBoardError):
            # The console line reaches the board some time after it is sent.
            for _ in range(1000):
                board.readings()


def test_a_missing_port(tmp_path):
    missing = tmp_path / "ttyUSB9"
    with pytest.raises(qv7x.PortError) as caught:
        qv7x.Board(port=missing)
    assert (caught.value.reason, caught.value.port) == ("no such device", str(missing))


def test_a_port_that_is_not_a_serial_device(tmp_path):
    plain = tmp_path / "notes.txt"
    plain.write_text("not a port\n")
    with pytest.raises(qv7x.PortError) as caught:
        qv7x.Board(port=plain)
    assert caught.value.reason == "not a serial device"


def test_a_port_in_use(sim, board):
    with pytest.raises(qv7x.PortError) as caught:
        qv7x.Board(port=sim.port)
    assert caught.value.reason == "in use"


@pytest.mark.skipif(os.geteuid() == 0, reason="root opens a device whatever its permissions")
def test_a_port_without_permission(sim):
    os.chmod(sim.port, 0)
    with pytest.raises(qv7x.PortError) as caught:
        qv7x.Board(port=sim.port)
    assert caught.value.reason == "permission"


@pytest.mark.parametrize(
    "kwargs, message",
    [
        ({"model": "QV9"}, "unknown model QV9"),
        ({"address": 0xA2}, "7-bit"),
        ({"port": ""}, "empty"),
    ],
)
def test_bad_arguments_are_refused_before_any_search(kwargs, message):
    with pytest.raises(ValueError, match=message):
        qv7x.Board(**kwargs)


def test_a_failure_in_one_thread_leaves_the_board_usable_in_another(simulator):
    sim = simulator("--no-chip")
    with qv7x.Board(port=sim.port) as board:
        errors = []

        def read():
            try:
                board.read(0x00)
            except qv7x.ChipError as e:
                errors.append(e)

        threads = [threading.Thread(target=read) for _ in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(timeout=30)
        assert len(errors) == 2
        assert board.scan() == [0x50]


def test_a_failure_reads_as_qv7x_says_it(simulator):
    """One session layer under both: the same failure in the same words."""
    from conftest import qv7x_cli

    sim = simulator("--no-chip", "--no-aux")
    told = qv7x_cli(sim, "get", "--table", "2", "80")
    assert told.returncode == 1
    with qv7x.Board(port=sim.port) as board:
        with pytest.raises(qv7x.ChipError) as caught:
            board.read(0x80, table=2)
    assert told.stderr == f"qv7x: {caught.value}\n"
    assert str(caught.value) == "the chip at 0x51 does not answer (reading the table select)"


def test_with_on_a_closed_board_is_refused(sim):
    board = qv7x.Board(port=sim.port)
    board.close()
    with pytest.raises(qv7x.Error, match="the board is closed"):
        with board:
            pass


def test_a_str_is_no_data(board):
    with pytest.raises(TypeError, match="not a str"):
        board.write(0x00, "hello")
