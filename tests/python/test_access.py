"""Opening and closing, reads, writes, the address search, readings and the monitor."""

import pytest

import qv7x
from conftest import qv7x_cli, wait_until

TABLE_SELECT = 0x7F


def test_opening_tells_where_the_board_is(sim, board):
    assert board.port == f"COM1 ({sim.port})"
    assert board.identification != ""
    assert (board.model, board.address, board.closed) == ("QV7A", 0x51, False)
    board.close()
    assert board.closed
    board.close()  # a second close does nothing


def test_a_closed_board_refuses_every_call(board):
    board.close()
    with pytest.raises(qv7x.Error, match="closed"):
        board.read(0x00)


def test_the_port_is_released_on_closing(sim):
    with qv7x.Board(port=sim.port) as first:
        first.read(0x00)
    with qv7x.Board(port=sim.port) as second:
        assert len(second.read(0x00)) == 1


def test_written_bytes_read_back(board):
    board.write(0x06, [1, 2, 3, 0x0A])  # runs over an EEPROM group: written in two pieces
    assert board.read(0x06, 4) == bytes([1, 2, 3, 0x0A])
    board.write(0x10, b"\x55\xaa", verify=True)
    assert board.read(0x10, 2) == b"\x55\xaa"
    board.write(0x12, 0x7E)
    assert board.read(0x12) == b"\x7e"


def test_a_table_is_selected_for_the_access_and_7fh_put_back(board):
    board.write(TABLE_SELECT, 0x01)
    board.write(0x90, bytes(range(8)), table=2)
    assert board.read(TABLE_SELECT) == b"\x01"
    assert board.read(0x90, 8, table=2) == bytes(range(8))
    assert board.read(0x90, 8) != bytes(range(8))  # table 1 is a different table
    assert board.read(TABLE_SELECT) == b"\x01"


def test_verify_catches_a_byte_the_chip_does_not_keep(board):
    # The test-mode registers keep their value until the chip is unlocked.
    before = board.read(0xCD, table=0x0F)[0]
    with pytest.raises(qv7x.ChipError, match="read back differ"):
        board.write(0xCD, before ^ 0xFF, table=0x0F, verify=True)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda b: b.read(0x100), "address"),
        (lambda b: b.read(0xF0, 17), "n must be"),
        (lambda b: b.read(0x00, 0), "n must be"),
        (lambda b: b.write(0xFF, [1, 2]), "data must be"),
        (lambda b: b.write(0x00, []), "data must be"),
        (lambda b: b.write(0x00, 256), "a data byte must be 0 to 255"),
        (lambda b: b.write(0x00, -1), "a data byte must be 0 to 255"),
        (lambda b: b.write(0x00, [1, 256]), "a data byte must be 0 to 255"),
        (lambda b: b.read(0x80, table=256), "table"),
        (lambda b: b.dump("x.txt", areas=["lut9"]), "unknown area lut9"),
    ],
)
def test_values_out_of_range_are_refused_before_the_bus(board, call, message):
    with pytest.raises(ValueError, match=message):
        call(board)


@pytest.mark.parametrize("options, found", [((), [0x50, 0x51]), (("--no-aux",), [0x51])])
def test_scan_lists_the_7_bit_addresses_that_answer(simulator, options, found):
    sim = simulator(*options)
    with qv7x.Board(port=sim.port) as board:
        assert board.scan() == found


@pytest.mark.parametrize(
    "model, channels",
    [
        ("QV7A", ["vcc_v", "mon1_v", "mon2_v"]),
        ("qv7b", ["vcc_v", "mon1_v", "mon2_v", "mon3_v"]),
        ("QV7D/QV7E", ["vcc_v", "mon1_v", "mon2_v", "mon3_v"]),
        ("QV7C", ["vcc_v", "mon1_v", "mon2_v"]),
    ],
)
def test_readings_hold_the_channels_of_the_model(sim, model, channels):
    with qv7x.Board(port=sim.port, model=model) as board:
        readings = board.readings()
    assert list(readings) == ["temperature_c"] + channels
    assert all(isinstance(v, float) for v in readings.values())


def test_readings_are_the_converter_words_converted(board):
    def decoded():
        raw = board.read(0x60, 12)
        reading = board.readings()
        again = board.read(0x60, 12)
        return raw == again and (raw, reading)

    raw, reading = wait_until(decoded)  # the words may change between the reads
    temperature = int.from_bytes(raw[0:2], "big", signed=True) / 256
    assert reading["temperature_c"] == temperature - (raw[1] & 0x0F) / 256
    vcc = (raw[2] * 256 + (raw[3] & 0xF8)) * 0.0001
    mon1 = (raw[4] * 256 + (raw[5] & 0xF8)) * 0.0000381475
    assert reading["vcc_v"] == pytest.approx(vcc, abs=1e-12)
    assert reading["mon1_v"] == pytest.approx(mon1, abs=1e-12)


def test_readings_follow_the_temperature(sim, board):
    sim.say("temp 60")
    assert wait_until(lambda: abs(board.readings()["temperature_c"] - 60) < 2)


def test_monitor_yields_timed_readings_and_stops_on_break(board):
    stamps = []
    period = 0.05
    for stamp, readings in board.monitor(period=period):
        stamps.append(stamp)
        assert "temperature_c" in readings
        if len(stamps) == 3:
            break
    assert all(s.tzinfo is not None for s in stamps)
    # Each reading starts a period after the one before (unless it outlasted the period).
    assert (stamps[-1] - stamps[0]).total_seconds() >= 2 * period * 0.9, stamps
    assert len(board.read(0x60, 2)) == 2  # the board is free again at once


def test_monitor_refuses_a_period_of_zero(board):
    with pytest.raises(ValueError):
        next(board.monitor(period=0))


def test_7fh_is_put_back_after_a_with_block_that_raises(sim):
    assert qv7x_cli(sim, "set", "7F", "03").returncode == 0
    with pytest.raises(RuntimeError):
        with qv7x.Board(port=sim.port) as board:
            board.write(TABLE_SELECT, 0x05)
            board.read(0x80, table=2)
            raise RuntimeError("the script failed")
    with qv7x.Board(port=sim.port) as board:
        assert board.read(TABLE_SELECT) == b"\x03"


def test_a_look_up_table_written_reads_back(board):
    board.write(TABLE_SELECT, 0x01)
    values = bytes(range(100, 172))
    board.write_lut(1, values)
    assert board.read_lut(1) == values
    assert board.read(0x80, 72, table=3) == values
    assert board.read(TABLE_SELECT) == b"\x01"
    board.write_lut(0, list(range(72)), verify=False)
    assert board.read_lut(0) == bytes(range(72))
    with pytest.raises(ValueError, match="resistor"):
        board.read_lut(2)
    with pytest.raises(ValueError, match="72"):
        board.write_lut(0, b"\x00" * 71)
