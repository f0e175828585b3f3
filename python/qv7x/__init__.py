"""The QV7x evaluation board from Python, on the same link, memory map and file formats as the
qv7x-eval program and the qv7x command-line tool.

    import qv7x

    with qv7x.Board() as board:              # searched on COM1 to COM9, or Board(port="/dev/ttyUSB0")
        print(board.readings())              # {'temperature_c': 25.5, 'vcc_v': 3.3, ...}
        print(board.read(0x60, 12).hex())    # twelve bytes from 60h
        board.write(0x00, [0x12, 0x34], verify=True)

Every failure raises a subclass of qv7x.Error: NoBoardError, PortError (with its reason),
ChipError, FileFormatError (with the faulty section's number) or FileError. Bus work and pauses
let go of the interpreter lock, so a script's other threads keep running meanwhile.
"""

from __future__ import annotations

import datetime as _datetime
import time as _time
from typing import Dict, Iterator, Tuple

from . import _qv7x
from ._qv7x import (
    ChipError,
    Error,
    FileError,
    FileFormatError,
    NoBoardError,
    PortError,
    Resistors,
)

__all__ = [
    "Board",
    "ChipError",
    "Error",
    "FileError",
    "FileFormatError",
    "NoBoardError",
    "PortError",
    "Resistors",
]


class Board(_qv7x.Board):
    __doc__ = _qv7x.Board.__doc__

    def monitor(
        self, period: float = 0.5
    ) -> Iterator[Tuple[_datetime.datetime, Dict[str, float]]]:
        """Yields (local time with its offset, readings()) every `period` seconds, as the
        Real-time page polls. A reading that outlasts the period is followed by a full period, so
        the readings never run back to back. Breaking out of the loop stops it; a failed reading
        raises its exception and ends it."""
        if period <= 0:
            raise ValueError("period must be above 0 seconds")
        next_at = _time.monotonic()
        while True:
            stamp = _datetime.datetime.now().astimezone()
            yield stamp, self.readings()
            now = _time.monotonic()
            next_at = next_at + period if now < next_at + period else now + period
            _time.sleep(max(0.0, next_at - _time.monotonic()))
