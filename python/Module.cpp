// The _qv7x extension: BoardSession and ManualResistors bound for Python. Every call that goes on
// the bus or pauses lets go of the interpreter lock first, so a script's other threads (an
// instrument, a plot) run meanwhile. A failure comes back as the exception of its cause.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>

#include "BoardSession.h"
#include "MemoryMap.h"

namespace py = pybind11;

namespace {

// Shifted left by one when the board is opened: 0x51 << 1 = 0xA2.
constexpr int kDefaultAddress = 0x51;  // A2h on the wire

// Handles to the exception types made at import. Raise picks among them by Fault.
struct Exceptions {
    py::handle error, noBoard, port, chip, fileFormat, file;
};
// Filled once by DefineExceptions; the types are kept alive by the module attributes that
// add_object stores them under.
Exceptions exceptions;

// Builds a qv7x.<name> exception class with the docstring, adds it to the module and returns a
// borrowed handle. A null type means Python has already set an error, which is rethrown.
py::handle NewException(py::module_& m, const char* name, const char* doc, py::handle bases) {
    const std::string full = std::string("qv7x.") + name;
    PyObject* type = PyErr_NewExceptionWithDoc(full.c_str(), doc, bases.ptr(), nullptr);
    if (!type) throw py::error_already_set();
    m.add_object(name, py::handle(type));
    return type;
}

void DefineExceptions(py::module_& m) {
    // Error is made first and is the base of all the others, so one except clause catches every
    // board, chip or file failure.
    exceptions.error = NewException(m, "Error", "Every failure of the board, the chip or a file.",
                                    PyExc_Exception);
    exceptions.noBoard =
        NewException(m, "NoBoardError", "No evaluation board was found, or it stopped answering.",
                     exceptions.error);
    exceptions.port =
        NewException(m, "PortError",
                     "The given port cannot be opened. `reason` tells why: \"no such device\", "
                     "\"permission\", \"in use\" or \"not a serial device\"; `port` is the path.",
                     exceptions.error);
    exceptions.chip = NewException(
        m, "ChipError", "The chip does not acknowledge, or a verified byte reads back wrong.",
        exceptions.error);
    exceptions.fileFormat = NewException(
        m, "FileFormatError",
        "A section of a programming file is faulty. `number` is its error number (as the File "
        "page reports it), `section` its name, `written` the sections written all the same.",
        exceptions.error);
    // FileError derives from both Error and OSError, so handlers for either also catch it.
    py::tuple fileBases = py::make_tuple(exceptions.error, py::handle(PyExc_OSError));
    exceptions.file = NewException(
        m, "FileError", "A file cannot be opened, read or written (also an OSError).", fileBases);
}

// kArgument becomes a plain ValueError without extra attributes. kClosed, kState and kNone fall to
// the base Error.
[[noreturn]] void Raise(const Failure& f) {
    py::handle type;
    switch (f.fault) {
        case Fault::kNoBoard:
            type = exceptions.noBoard;
            break;
        case Fault::kPort:
            type = exceptions.port;
            break;
        case Fault::kChip:
            type = exceptions.chip;
            break;
        case Fault::kFileFormat:
            type = exceptions.fileFormat;
            break;
        case Fault::kFile:
            type = exceptions.file;
            break;
        case Fault::kArgument:
            throw py::value_error(f.text);
        default:
            type = exceptions.error;
    }
    // Built by calling the type with the text, so attributes can be set on the instance before it
    // is raised.
    py::object e = py::reinterpret_borrow<py::object>(type)(f.text);
    if (f.fault == Fault::kPort) {
        e.attr("reason") = f.reason;
        e.attr("port") = f.port;
    }
    if (f.fault == Fault::kFileFormat) {
        e.attr("number") = f.number;
        e.attr("section") = f.section;
    }
    // Only Program fills `written`, and it is attached whatever exception type resulted.
    if (f.written) e.attr("written") = *f.written;
    // Installs the instance as the pending Python error; error_already_set then carries it out
    // through pybind11.
    PyErr_SetObject(type.ptr(), e.ptr());
    throw py::error_already_set();
}

// Runs a call that opens no session without the interpreter lock; raises its failure.
template <typename Call>
void Run(Call&& call) {
    Failure f;
    bool ok;
    {
        py::gil_scoped_release release;
        // The call must not touch Python objects, since the interpreter lock is released here.
        ok = call(f);
    }
    // Raise builds Python objects, so it runs only after the lock is held again.
    if (!ok) Raise(f);
}

// Runs a session call without the interpreter lock, stoppable by Ctrl-C at its next transfer:
// the KeyboardInterrupt the check found is raised in place of the failure it caused.
template <typename Call>
void Run(BoardSession& session, Call&& call) {
    // Clears any earlier stop so that a previous Ctrl-C does not end this call.
    session.Stop().Clear();
    Failure f;
    bool ok;
    {
        py::gil_scoped_release release;
        ok = call(f);
    }
    // A pending Python error, such as the KeyboardInterrupt from the stop check, wins over the
    // Failure it caused.
    if (PyErr_Occurred()) throw py::error_already_set();
    if (!ok) Raise(f);
}

// The session's stop token asks the interpreter at every transfer whether a signal came (a
// Ctrl-C); its handler raises KeyboardInterrupt, which stays set until the call returns.
void StopOnSignals(BoardSession& session) {
    // The check runs on a thread without the interpreter lock, so it takes the lock first. It asks
    // to stop when an error is already pending or a signal handler has just raised one.
    session.Stop().SetCheck([] {
        py::gil_scoped_acquire gil;
        return PyErr_Occurred() != nullptr || PyErr_CheckSignals() != 0;
    });
}

// A question to the session, which may wait for another thread's bus call to end: asked without
// the interpreter lock.
template <typename Question>
auto Unlocked(Question&& question) {
    // Otherwise this thread would hold the interpreter lock while waiting for the session mutex,
    // and the other thread's stop check, which needs that lock, could never finish.
    py::gil_scoped_release release;
    return question();
}

uint8_t Byte(int value, const char* what) {
    // Checked before narrowing, so Byte(256, "address") raises "address must be 0 to 255" instead
    // of wrapping to 0.
    if (value < 0 || value > 0xFF) throw py::value_error(std::string(what) + " must be 0 to 255");
    return static_cast<uint8_t>(value);
}

std::optional<int> Table(const std::optional<int>& table) {
    // Only validates; the table passes on unchanged.
    if (table) Byte(*table, "table");
    return table;
}

// A byte, bytes, a bytearray or a sequence of bytes; every value out of 0 to 255 is told in the
// same words, and a str (which has no bytes until encoded) is refused as the wrong type.
std::vector<uint8_t> DataBytes(const py::object& data) {
    constexpr const char* kByte = "a data byte";
    // bool is a subclass of int in Python, so True is taken as the byte 1.
    if (py::isinstance<py::int_>(data)) return {Byte(data.cast<int>(), kByte)};
    if (py::isinstance<py::str>(data))
        throw py::type_error("data is bytes, a list of bytes or one int, not a str");
    if (py::isinstance<py::bytes>(data) || py::isinstance<py::bytearray>(data)) {
        // bytes(data) copies a bytearray into a bytes object, so both types reach the std::string
        // conversion the same way.
        const std::string text = py::bytes(py::module_::import("builtins").attr("bytes")(data));
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    std::vector<uint8_t> bytes;
    // Any other iterable is walked item by item. A non-iterable raises TypeError from py::iter,
    // and an empty iterable yields no bytes, which the callers reject.
    for (const py::handle& item : py::iter(data)) {
        if (!py::isinstance<py::int_>(item))
            throw py::type_error("data is bytes, a list of bytes or one int");
        bytes.push_back(Byte(item.cast<int>(), kByte));
    }
    return bytes;
}

py::bytes Bytes(const std::vector<uint8_t>& bytes) {
    // Copies the vector into a new Python bytes object.
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

DumpAreas Areas(const py::object& areas) {
    DumpAreas ticked;
    // None means every area; otherwise only the named ones are ticked.
    if (areas.is_none()) return DumpAreas::All();
    // A str would otherwise be iterated as single characters, each taken as an area name.
    if (py::isinstance<py::str>(areas))
        throw py::type_error("areas is a list of names, e.g. [\"settings\", \"lut0\"]");
    // Each item is cast to std::string, so a non-str item raises pybind11's cast error rather than
    // this ValueError.
    for (const py::handle& name : areas)
        if (!ticked.Tick(name.cast<std::string>()))
            throw py::value_error("unknown area " + name.cast<std::string>() + " (" +
                                  DumpAreas::kNames + ")");
    return ticked;
}

py::dict BitsDict(const BoardSession::ResistorState& s) {
    py::dict d;
    d["ten"] = s.ten;
    d["aen"] = s.aen;
    d["hizsta"] = s.hizsta;
    d["hizco"] = s.hizco;
    return d;
}

// Valid indices run from 0 to kCount - 1.
int Resistor(int resistor) {
    if (resistor < 0 || resistor >= ManualResistors::kCount)
        throw py::value_error("resistor is 0 or 1");
    return resistor;
}

// Holds the same session as its Board, so it stays usable for as long as either object is
// referenced. remain is the default used when leaving.
struct Resistors {
    std::shared_ptr<BoardSession> session;
    bool remain = false;
};

// The Resistors object is made once at construction, so board.resistors returns the same object on
// every access.
struct Board {
    std::shared_ptr<BoardSession> session;
    std::shared_ptr<Resistors> resistors;
};

std::shared_ptr<BoardSession> Open(const py::object& port, const std::string& model,
                                   const std::optional<int>& address) {
    // Model and address are checked before anything is opened, so a bad value raises ValueError
    // without touching a port.
    const std::optional<int> variant = VariantNamed(model);
    if (!variant)
        throw py::value_error("unknown model " + model + " (QV7A, QV7B, QV7C, QV7D/QV7E)");
    const int address7 = address.value_or(kDefaultAddress);
    // The 7-bit range. The value is sent to the chip shifted left by one.
    if (address7 < 0 || address7 > 0x7F)
        throw py::value_error("address is the 7-bit form, 0x00 to 0x7F (the chip answers at 0x51)");
    // os.fspath accepts str and path-like objects such as pathlib.Path.
    const std::string path =
        port.is_none() ? "" : py::module_::import("os").attr("fspath")(port).cast<std::string>();
    // An empty path would otherwise mean a search, so it is refused.
    if (!port.is_none() && path.empty()) throw py::value_error("port is an empty path");
    std::unique_ptr<BoardSession> session;
    Run([&](Failure& f) {
        session = BoardSession::Open(path, *variant, static_cast<uint8_t>(address7 << 1),
                                     BoardSession::PutBack::kAlways, f);
        return session != nullptr;
    });
    // Reached only after a successful open, because Run has already raised for a null session.
    StopOnSignals(*session);
    // Turned into a shared_ptr so Board and Resistors can both hold it. The session closes in its
    // destructor when the last holder goes.
    return std::shared_ptr<BoardSession>(std::move(session));
}

void BindResistors(py::module_& m) {
    // The docstring describes entering and leaving. The methods below share the session's mutex,
    // so they wait for any other thread's call.
    py::class_<Resistors, std::shared_ptr<Resistors>>(
        m, "Resistors", R"(The two resistors under manual control, with the
TEN, AEN, HIZSTA and HIZCO bits, as on the Manual Resistor Control page.

``with board.resistors as r:`` switches the temperature look-up off (TEN cleared in the mode byte
of the settings table, which is selected) and, on leaving, on again: TEN and AEN are set,
whatever they were, and 7Fh is put back. Set ``remain = True`` to stay in manual mode after the
block. A byte whose read failed is never written back.)")
        .def_readwrite("remain", &Resistors::remain,
                       "Stay in manual mode (TEN cleared) when the block is left.")
        .def(
            "enter",
            [](Resistors& r) {
                BoardSession::ResistorState s;
                Run(*r.session, [&](Failure& f) { return r.session->EnterManual(s, f); });
                py::dict d = BitsDict(s);
                // Positions are returned as a tuple (resistor 0, resistor 1) under the key
                // "positions".
                d["positions"] = py::make_tuple(s.positions[0], s.positions[1]);
                return d;
            },
            "Switches the look-up off; returns the bits and both positions as found.")
        .def(
            "leave",
            [](Resistors& r, std::optional<bool> remain) {
                // LeaveManual waits for the session mutex, so the interpreter lock is released
                // first.
                py::gil_scoped_release release;
                // An explicit remain argument overrides the attribute for this call only.
                r.session->LeaveManual(remain.value_or(r.remain));
            },
            py::arg("remain") = py::none(),
            "Sets TEN and AEN and puts 7Fh back, unless remain (default: the remain attribute).")
        .def("__enter__",
             [](py::object self) {
                 // Calls enter through the Python attribute and returns self, so `as r` binds the
                 // Resistors object.
                 self.attr("enter")();
                 return self;
             })
        .def("__exit__",
             [](Resistors& r, const py::object&, const py::object&, const py::object&) {
                 py::gil_scoped_release release;
                 // Leaves on every exit, including when the block raised; returning false lets the
                 // exception propagate.
                 r.session->LeaveManual(r.remain);
                 return false;
             })
        .def_property_readonly(
            "active", [](Resistors& r) { return Unlocked([&] { return r.session->InManual(); }); },
            "True between entering and leaving manual mode.")
        .def(
            "read",
            [](Resistors& r, int resistor) {
                uint8_t position = 0;
                Run(*r.session, [&](Failure& f) {
                    return r.session->ReadPosition(Resistor(resistor), position, f);
                });
                return static_cast<int>(position);
            },
            py::arg("resistor"), "The position (0 to 255) of resistor 0 or 1.")
        .def(
            "write",
            [](Resistors& r, int resistor, int position) {
                // Validated before Run, so the ValueError is raised with the interpreter lock
                // held. WritePosition checks the position range.
                Resistor(resistor);
                Run(*r.session,
                    [&](Failure& f) { return r.session->WritePosition(resistor, position, f); });
            },
            py::arg("resistor"), py::arg("position"),
            "Writes the position (0 to 255) of resistor 0 or 1.")
        .def_property_readonly(
            "positions",
            [](Resistors& r) {
                // Each read is its own Run, so another thread's call may come between the two. A
                // failed first read raises before the second is tried.
                uint8_t p[ManualResistors::kCount] = {};
                for (int i = 0; i < ManualResistors::kCount; ++i)
                    Run(*r.session,
                        [&](Failure& f) { return r.session->ReadPosition(i, p[i], f); });
                return py::make_tuple(p[0], p[1]);
            },
            "Both positions, read one after the other.")
        .def(
            "read_bits",
            [](Resistors& r) {
                BoardSession::ResistorState s;
                Run(*r.session, [&](Failure& f) { return r.session->ReadBits(s, f); });
                return BitsDict(s);
            },
            "TEN and AEN from the mode byte (which becomes the saved one), HIZSTA and HIZCO from "
            "6Eh.")
        .def(
            "write_bits",
            [](Resistors& r, std::optional<bool> ten, std::optional<bool> aen,
               std::optional<bool> hizsta, std::optional<bool> hizco) {
                // Receives HIZSTA then HIZCO as WriteBits reports them. Each argument left None
                // reaches WriteBits unset.
                bool kept[2] = {};
                Run(*r.session, [&](Failure& f) {
                    return r.session->WriteBits({ten, aen, hizsta, hizco}, kept[0], kept[1], f);
                });
                py::dict d;
                d["hizsta"] = kept[0];
                d["hizco"] = kept[1];
                return d;
            },
            py::arg("ten") = py::none(), py::arg("aen") = py::none(),
            py::arg("hizsta") = py::none(), py::arg("hizco") = py::none(),
            "Writes TEN and AEN into the mode byte saved on entering (its other bits as saved) "
            "and HIZSTA and HIZCO into 6Eh (read first). A bit left None stays: TEN and AEN as "
            "last entered, read or written, HIZSTA and HIZCO as the chip has them. Returns "
            "HIZSTA and HIZCO as the chip kept them.");
}

void BindAccess(py::class_<Board>& board) {
    board
        .def(
            "read",
            [](Board& b, int address, int n, std::optional<int> table) {
                const uint8_t at = Byte(address, "address");
                // at + n is computed in int: at FFh, n = 1 gives 256 and passes, while n = 2 is
                // refused, so a read never runs past the last address.
                if (n < 1 || at + n > 256) throw py::value_error("n must be 1 to 256 - address");
                // Validates only; the optional itself is passed to Read.
                Table(table);
                std::vector<uint8_t> bytes;
                Run(*b.session, [&](Failure& f) {
                    return b.session->Read(at, static_cast<size_t>(n), table, bytes, f);
                });
                return Bytes(bytes);
            },
            py::arg("addr"), py::arg("n") = 1, py::arg("table") = py::none(),
            R"(n bytes from addr on. With a table, 7Fh selects it for the read and is put back.)")
        .def(
            "write",
            [](Board& b, int address, const py::object& data, std::optional<int> table,
               bool verify) {
                const uint8_t at = Byte(address, "address");
                const std::vector<uint8_t> bytes = DataBytes(data);
                // An empty list is refused too. At F8h at most 8 bytes are accepted, since F8h + 8
                // = 256.
                if (bytes.empty() || at + bytes.size() > 256)
                    throw py::value_error("data must be 1 to 256 - address bytes");
                Table(table);
                Run(*b.session,
                    [&](Failure& f) { return b.session->Write(at, bytes, table, verify, f); });
            },
            py::arg("addr"), py::arg("data"), py::arg("table") = py::none(),
            py::arg("verify") = false,
            R"(Writes data (bytes, a list of bytes or one int) from addr on, in pieces that keep
to the EEPROM's groups of eight. With verify, reads them back and raises ChipError on a
difference.)")
        .def(
            "scan",
            [](Board& b) {
                std::vector<int> found;
                Run(*b.session, [&](Failure& f) { return b.session->Scan(found, f); });
                return found;
            },
            "The 7-bit addresses that acknowledge, as `qv7x scan` prints them.")
        .def(
            "readings",
            [](Board& b) {
                NamedReadings readings;
                Run(*b.session, [&](Failure& f) { return b.session->Readings(readings, f); });
                py::dict d;
                // Python dicts keep insertion order, so the keys follow the order that Readings
                // produced.
                for (const auto& [name, value] : readings) d[py::str(name)] = value;
                return d;
            },
            R"(The converters as the Real-time page shows them: temperature_c (degrees Celsius),
vcc_v and mon1_v to mon4_v (volts). Channels the model lacks are absent.)")
        .def(
            "read_lut",
            [](Board& b, int resistor) {
                const int r = Resistor(resistor);
                LutPair tables{};
                Run(*b.session,
                    [&](Failure& f) { return b.session->ReadLut(LutChoice::Only(r), tables, f); });
                // Only the chosen resistor's table is returned, copied out of the pair.
                return Bytes(std::vector<uint8_t>(tables[r].begin(), tables[r].end()));
            },
            py::arg("resistor"),
            R"(The resistor's look-up table: 72 positions, for -40 to +102 degrees C in steps of 2
(80h to C7h of the model's table). 7Fh is put back.)")
        .def(
            "write_lut",
            [](Board& b, int resistor, const py::object& values, bool verify) {
                const int r = Resistor(resistor);
                const std::vector<uint8_t> bytes = DataBytes(values);
                // Exactly Reg::kLutTemperatureEntries positions are required. The other table of
                // the pair stays zero and is not chosen for writing.
                if (bytes.size() != Reg::kLutTemperatureEntries)
                    throw py::value_error("values must be 72 positions");
                LutPair tables{};
                std::copy(bytes.begin(), bytes.end(), tables[r].begin());
                Run(*b.session, [&](Failure& f) {
                    return b.session->WriteLut(tables, LutChoice::Only(r), verify, f);
                });
            },
            py::arg("resistor"), py::arg("values"), py::arg("verify") = true,
            R"(Writes the resistor's 72 positions as a programming file's look-up-table section
does (7Fh read, the table selected, nine 8-byte blocks, 7Fh put back). With verify, reads them
back and raises ChipError naming each entry that differs.)");
}

void BindFiles(py::class_<Board>& board) {
    board
        .def(
            "dump",
            [](Board& b, const py::object& path, const py::object& areas) {
                // Path and areas are converted and checked before Run, so a bad argument makes no
                // transfer.
                const std::string file =
                    py::module_::import("os").attr("fspath")(path).cast<std::string>();
                const DumpAreas ticked = Areas(areas);
                Run(*b.session,
                    [&](Failure& f) { return b.session->Dump(file, ticked, nullptr, f); });
            },
            py::arg("path"), py::arg("areas") = py::none(),
            R"(Writes the memory dump file (the File page's format) of the areas named: main,
table0, settings, lut0, lut1, or all (the default). The folder must exist.)")
        .def(
            "program",
            [](Board& b, const py::object& path) {
                const std::string file =
                    py::module_::import("os").attr("fspath")(path).cast<std::string>();
                std::vector<std::string> written;
                Run(*b.session,
                    [&](Failure& f) { return b.session->Program(file, nullptr, written, f); });
                // The sections written, in file order; on failure, the exception's `written`
                // attribute carries them instead.
                return written;
            },
            py::arg("path"),
            R"(Programs the chip from a programming file (a dump is one too); returns the names of
the sections written. Every section runs, as on the File page; then the first faulty one raises
FileFormatError with its number (ChipError when the chip failed). Ctrl-C ends it at its next
transfer with KeyboardInterrupt; closing the board puts 7Fh back.)");
}

}  // namespace

PYBIND11_MODULE(_qv7x, m) {
    m.doc() = "The QV7x evaluation board on the program's own link (see the qv7x package).";
    // The exception types exist before any binding that may raise them.
    DefineExceptions(m);
    // Resistors is bound before Board, whose resistors property returns it.
    BindResistors(m);
    py::class_<Board> board(m, "Board", R"(The evaluation board and the chip on it.

Board(port=None, model="QV7A", address=None): port None searches COM1 to COM9 as the program
does (QV7X_PORTS chooses them); a path opens that port. address is the chip's 7-bit address
(default 0x51, A2h on the wire). Closing (close(), or leaving a with block) puts 7Fh back as it
was found and releases the port.)");
    board
        .def(py::init([](const py::object& port, const std::string& model,
                         const std::optional<int>& address) {
                 std::shared_ptr<BoardSession> session = Open(port, model, address);
                 // One session is shared by the Board and its Resistors.
                 return Board{session, std::make_shared<Resistors>(Resistors{session})};
             }),
             py::arg("port") = py::none(), py::arg("model") = "QV7A",
             py::arg("address") = py::none())
        .def(
            "close",
            [](Board& b) {
                py::gil_scoped_release release;
                // Close takes the session mutex and may write 7Fh, so the interpreter lock is
                // released first.
                b.session->Close();
            },
            "Leaves manual resistor control, puts 7Fh back as found, releases the port.")
        .def("__enter__",
             [](py::object self) {
                 Board& b = self.cast<Board&>();
                 // Entering a closed board raises Error from its kClosed failure. An open one
                 // returns itself without a transfer.
                 Run(*b.session, [&](Failure& f) { return b.session->Usable(f); });
                 return self;
             })
        .def("__exit__",
             [](Board& b, const py::object&, const py::object&, const py::object&) {
                 py::gil_scoped_release release;
                 // The board is closed either way; returning false lets an exception from the
                 // block propagate.
                 b.session->Close();
                 return false;
             })
        .def_property_readonly(
            "closed", [](Board& b) { return Unlocked([&] { return !b.session->IsOpen(); }); },
            "True once closed.")
        .def_property_readonly(
            "port", [](Board& b) { return b.session->Place(); },
            "Where the board is: \"COM1 (/dev/ttyUSB0)\".")
        .def_property_readonly(
            "identification", [](Board& b) { return b.session->Identification(); },
            "The board's identification text.")
        .def_property_readonly(
            "model", [](Board& b) { return ModelListName(b.session->Variant()); }, "QV7A, ...")
        .def_property_readonly(
            "address", [](Board& b) { return b.session->ChipDevice() >> 1; },
            "The chip's 7-bit address.")
        .def_property_readonly(
            "resistors", [](Board& b) { return b.resistors; },
            "Manual control of the two resistors (see Resistors).")
        .def_property_readonly(
            "_last_link_ns",
            [](Board& b) { return Unlocked([&] { return b.session->LastLinkNanoseconds(); }); },
            "Benchmark reference: how long the link's transfer of the last read took, in ns.");
    // The access and file methods are added to the same class object after the constructor and
    // properties.
    BindAccess(board);
    BindFiles(board);
}
