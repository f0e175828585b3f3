"""Manual resistor control with the Manual Resistor Control page's rules."""

import pytest

import qv7x
from conftest import qv7x_cli

MODE, TABLE_SELECT, SETTINGS = 0x80, 0x7F, 1


@pytest.mark.parametrize(
    "entering, inside, aen, leaving",
    [(0x8B, 0x89, True, 0x8B), (0x80, 0x80, False, 0x83)],
)
def test_entering_clears_ten_and_leaving_sets_ten_and_aen(board, entering, inside, aen, leaving):
    board.write(MODE, entering, table=SETTINGS)
    board.write(TABLE_SELECT, 0x04)
    with board.resistors as r:
        assert r.active
        assert board.read(TABLE_SELECT) == b"\x01"
        assert board.read(MODE) == bytes([inside])
        assert r.read_bits()["aen"] == aen
    assert not board.resistors.active
    assert board.read(TABLE_SELECT) == b"\x04"
    assert board.read(MODE, table=SETTINGS) == bytes([leaving])


def test_positions_are_written_and_read_by_hand(board):
    with board.resistors as r:
        r.write(0, 0x12)
        r.write(1, 255)
        assert (r.read(0), r.read(1)) == (0x12, 255)
        assert r.positions == (0x12, 255)
        assert board.read(0x82, 2) == b"\x12\xff"


@pytest.mark.parametrize("resistor, position", [(0, 256), (1, -1)])
def test_a_position_out_of_range_is_refused(board, resistor, position):
    with board.resistors as r:
        with pytest.raises(ValueError, match=f"Invalid Resistor {resistor} value."):
            r.write(resistor, position)


def test_write_bits_changes_only_the_bits_given(board):
    board.write(MODE, 0x8B, table=SETTINGS)
    with board.resistors as r:
        r.write_bits(ten=False, aen=False)
        assert board.read(MODE) == b"\x88"
        r.write_bits(aen=True)
        assert board.read(MODE) == b"\x89"
        kept = r.write_bits(hizco=True)
        assert kept["hizco"] is True
        assert r.read_bits() == {"ten": False, "aen": True, "hizsta": kept["hizsta"], "hizco": True}


def remain_by_attribute(board):
    board.resistors.remain = True
    with board.resistors:
        pass


def remain_by_leave(board):
    board.resistors.enter()
    board.resistors.leave(remain=True)


@pytest.mark.parametrize("remain", [remain_by_attribute, remain_by_leave])
def test_remain_keeps_manual_mode_after_leaving_and_closing(sim, remain):
    with qv7x.Board(port=sim.port) as board:
        board.write(MODE, 0x83, table=SETTINGS)
        remain(board)
        assert not board.resistors.active
    with qv7x.Board(port=sim.port) as board:
        assert board.read(MODE, table=SETTINGS) == b"\x81"


def test_leave_without_remain_switches_the_look_up_on(board):
    board.write(MODE, 0x80, table=SETTINGS)
    board.resistors.enter()
    board.resistors.leave()
    assert board.read(MODE, table=SETTINGS) == b"\x83"


def test_closing_the_board_leaves_manual_mode(sim):
    assert qv7x_cli(sim, "set", "7F", "02").returncode == 0
    with qv7x.Board(port=sim.port) as board:
        board.resistors.enter()
    with qv7x.Board(port=sim.port) as board:
        assert board.read(TABLE_SELECT) == b"\x02"
        assert board.read(MODE, table=SETTINGS)[0] & 0x03 == 0x03


def test_calls_outside_manual_mode_are_refused(board):
    with pytest.raises(qv7x.Error, match="with board.resistors"):
        board.resistors.read(0)
