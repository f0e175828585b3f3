// Why a serial device could not be opened, as a value the caller can tell the user about.
#pragma once

#include <string>

enum class PortCause {
    kNone,              // opened (or never tried: an empty port)
    kNoSuchDevice,      // nothing at that path, or a device that has gone
    kPermissionDenied,  // the user may not open it (usually: not in the dialout group)
    kInUse,             // another program holds it (its exclusive lock or open)
    kNotSerial,         // it exists but is not a terminal device
    kRefused,           // it opened but took no line settings, or failed otherwise
};

// One short lower-case phrase for a message such as "cannot open PATH: CAUSE"; empty for kNone.
std::string PortCauseText(PortCause cause);

// The cause an open's errno stands for.
PortCause PortCauseOfErrno(int error);
