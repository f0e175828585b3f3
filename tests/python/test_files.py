"""The dump file and the programming file, on the same formats as the program and qv7x."""

import pytest

import qv7x
from conftest import qv7x_cli, wait_until

SETTINGS, LUT0, LUT1 = 1, 2, 3
DEVICE_ADDRESS = 0x8C  # the chip's own address: cleared, it would stop answering


def body(path):
    """A dump without its title line, which holds the time."""
    text = path.read_bytes()
    return text[text.index(b"\r\n") :]


def fill(board, value_of):
    """Writes every byte that a dump of settings, lut0 and lut1 holds (but 8Ch)."""
    for table, first, last in [(SETTINGS, 0x80, 0xB7), (LUT0, 0x80, 0xC7), (LUT1, 0x80, 0xC7)]:
        for at in range(first, last + 1, 8):
            data = [value_of(table, a) for a in range(at, min(at + 8, last + 1))]
            if table == SETTINGS and at <= DEVICE_ADDRESS < at + 8:
                data[DEVICE_ADDRESS - at] = board.read(DEVICE_ADDRESS, table=table)[0]
            board.write(at, data, table=table)


def test_a_dump_loaded_back_by_qv7x_program_reads_back_unchanged(sim, tmp_path):
    dump, again = tmp_path / "dump.txt", tmp_path / "again.txt"
    areas = ["settings", "lut0", "lut1"]
    with qv7x.Board(port=sim.port) as board:
        fill(board, lambda t, a: (a * 3 + t) & 0xFF)
        board.dump(dump, areas=areas)
        fill(board, lambda t, a: 0)
    loaded = qv7x_cli(sim, "program", str(dump))
    assert (loaded.returncode, loaded.stderr) == (0, "")
    with qv7x.Board(port=sim.port) as board:
        board.dump(again, areas=areas)
        assert board.read(0x90, 4, table=LUT0) == bytes((a * 3 + LUT0) & 0xFF for a in range(0x90, 0x94))
    assert body(again) == body(dump)


def test_the_dump_holds_the_areas_named(board, tmp_path):
    board.dump(tmp_path / "all.txt")
    board.dump(tmp_path / "main.txt", areas=["main"])
    everything, main = (tmp_path / "all.txt").read_text(), (tmp_path / "main.txt").read_text()
    assert "Main Device" in main and "Table 1" not in main
    assert all(name in everything for name in ["Main Device", "Table 0", "Table 1", "Table 2", "Table 3"])


def test_a_dump_into_a_missing_folder_makes_no_folder(board, tmp_path):
    with pytest.raises(qv7x.FileError):
        board.dump(tmp_path / "none" / "dump.txt")
    assert not (tmp_path / "none").exists()


def test_program_returns_the_sections_written(board, tmp_path):
    file = tmp_path / "prog.txt"
    file.write_bytes(b"Main Device\r\n16\t171\r\n17\t205\r\n")
    assert board.program(file) == ["Main Device"]
    assert board.read(0x10, 2) == b"\xab\xcd"


def test_a_faulty_section_raises_with_its_number_after_the_others_ran(board, tmp_path):
    file = tmp_path / "bad.txt"
    file.write_bytes(b"main device\r\n200\t1\r\nTable 1\r\n160\t66\r\nTable 2\r\n128\t1\r\n\r\n")
    with pytest.raises(qv7x.FileFormatError) as caught:
        board.program(file)
    e = caught.value
    assert (e.number, e.section, e.written) == (25, "Main Device", ["Table 1"])
    assert str(e) == "Error #25 occurred while parsing Main Device memory."
    assert board.read(0xA0, table=1) == b"\x42"


def test_a_file_without_a_section_is_refused(board, tmp_path):
    file = tmp_path / "empty.txt"
    file.write_bytes(b"; only a comment\r\n")
    with pytest.raises(qv7x.FileFormatError, match="no section in") as caught:
        board.program(file)
    assert (caught.value.number, caught.value.written) == (0, [])


@pytest.mark.parametrize("name", ["missing.txt", "."])  # no file; a folder, which reads badly
def test_a_programming_file_that_cannot_be_read(board, tmp_path, name):
    with pytest.raises(qv7x.FileError) as caught:
        board.program(tmp_path / name)
    assert isinstance(caught.value, OSError)


def test_programming_a_silent_chip_raises_chip_error(simulator, tmp_path):
    sim = simulator("--no-chip")
    file = tmp_path / "prog.txt"
    file.write_bytes(b"Main Device\r\n16\t171\r\n")
    with qv7x.Board(port=sim.port) as board:
        with pytest.raises(qv7x.ChipError):
            board.program(file)


def test_a_chip_that_stops_answering_while_programming_raises_chip_error(sim, board, tmp_path):
    file = tmp_path / "prog.txt"
    file.write_bytes(b"Main Device\r\n16\t171\r\n")
    board.read(0x7F)
    sim.say("chip off")

    def silent():
        try:
            board.read(0x00)
            return False
        except qv7x.ChipError:
            return True

    assert wait_until(silent)
    with pytest.raises(qv7x.ChipError, match="Communication Error #15") as caught:
        board.program(file)
    assert caught.value.written == []


def test_ctrl_c_stops_program_at_the_next_transfer(sim, tmp_path):
    """KeyboardInterrupt is looked for at every transfer, as qv7x looks for its signals."""
    import os
    import signal
    import threading
    import time

    lines = "".join(f"{address}\t0\r\n" for address in range(0xA0, 0xE0))
    path = tmp_path / "long.txt"
    path.write_bytes(("Table 1\r\n" + lines).encode() * 4)  # some 5 s of EEPROM writes
    with qv7x.Board(port=sim.port) as board:
        found = board.read(0x7F)
        timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
        start = time.monotonic()
        timer.start()
        with pytest.raises(KeyboardInterrupt):
            board.program(path)
        stopped_after = time.monotonic() - start
        timer.join()
        assert stopped_after < 1.5, "it ran on after the Ctrl-C"
    with qv7x.Board(port=sim.port) as board:
        assert board.read(0x7F) == found, "closing put 7Fh back"
