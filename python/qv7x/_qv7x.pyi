# Type stubs of the _qv7x extension (the qv7x package re-exports these names).
from os import PathLike
from types import TracebackType
from typing import Dict, Iterable, List, Literal, Optional, Tuple, Type, Union

_Path = Union[str, PathLike[str]]
_Data = Union[bytes, bytearray, memoryview, Iterable[int], int]
_Area = Literal["main", "table0", "settings", "lut0", "lut1", "all"]

class Error(Exception):
    """Every failure of the board, the chip or a file."""

class NoBoardError(Error):
    """No evaluation board was found, or it stopped answering."""

class PortError(Error):
    """The given port cannot be opened."""
    reason: Literal["no such device", "permission", "in use", "not a serial device"]
    port: str

class ChipError(Error):
    """The chip does not acknowledge, or a verified byte reads back wrong."""
    written: List[str]  # only when raised by Board.program

class FileFormatError(Error):
    """A section of a programming file is faulty."""
    number: int
    section: str
    written: List[str]

class FileError(Error, OSError):
    """A file cannot be opened, read or written."""
    written: List[str]  # only when raised by Board.program after the file was opened

class Resistors:
    """The two resistors under manual control, with the TEN, AEN, HIZSTA and HIZCO bits."""
    remain: bool
    @property
    def active(self) -> bool: ...
    @property
    def positions(self) -> Tuple[int, int]: ...
    def enter(self) -> Dict[str, object]: ...
    def leave(self, remain: Optional[bool] = None) -> None: ...
    def __enter__(self) -> Resistors: ...
    def __exit__(
        self,
        exc_type: Optional[Type[BaseException]],
        exc: Optional[BaseException],
        tb: Optional[TracebackType],
    ) -> bool: ...
    def read(self, resistor: int) -> int: ...
    def write(self, resistor: int, position: int) -> None: ...
    def read_bits(self) -> Dict[str, bool]: ...
    def write_bits(
        self,
        ten: Optional[bool] = None,
        aen: Optional[bool] = None,
        hizsta: Optional[bool] = None,
        hizco: Optional[bool] = None,
    ) -> Dict[str, bool]: ...

class Board:
    """The evaluation board and the chip on it."""
    def __init__(
        self, port: Optional[_Path] = None, model: str = "QV7A", address: Optional[int] = None
    ) -> None: ...
    def close(self) -> None: ...
    def __enter__(self) -> Board: ...
    def __exit__(
        self,
        exc_type: Optional[Type[BaseException]],
        exc: Optional[BaseException],
        tb: Optional[TracebackType],
    ) -> bool: ...
    @property
    def closed(self) -> bool: ...
    @property
    def port(self) -> str: ...
    @property
    def identification(self) -> str: ...
    @property
    def model(self) -> str: ...
    @property
    def address(self) -> int: ...
    @property
    def resistors(self) -> Resistors: ...
    def read(self, addr: int, n: int = 1, table: Optional[int] = None) -> bytes: ...
    def write(
        self, addr: int, data: _Data, table: Optional[int] = None, verify: bool = False
    ) -> None: ...
    def scan(self) -> List[int]: ...
    def readings(self) -> Dict[str, float]: ...
    def read_lut(self, resistor: int) -> bytes: ...
    def write_lut(self, resistor: int, values: _Data, verify: bool = True) -> None: ...
    def dump(self, path: _Path, areas: Optional[Iterable[_Area]] = None) -> None: ...
    def program(self, path: _Path) -> List[str]: ...
    @property
    def _last_link_ns(self) -> float: ...
