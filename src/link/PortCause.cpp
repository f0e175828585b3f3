/*
 * Maps the errno of a failed open to a PortCause, and maps a PortCause to the phrase shown to the
 * user.
 */
#include "PortCause.h"

#include <cerrno>

std::string PortCauseText(PortCause cause) {
    switch (cause) {
        case PortCause::kNone:
            return "";
        case PortCause::kNoSuchDevice:
            return "no such device";
        case PortCause::kPermissionDenied:
            return "permission denied (add the user to the dialout group: "
                   "sudo usermod -aG dialout $USER, then log in again)";
        case PortCause::kInUse:
            return "in use by another program";
        case PortCause::kNotSerial:
            return "not a serial device";
        case PortCause::kRefused:
            return "the device refused to open";
    }
    // Reached only for a value outside the enumerators, which gets the same empty text as kNone.
    return "";
}

PortCause PortCauseOfErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case ENOTDIR:
            return PortCause::kNoSuchDevice;
        case EACCES:
        case EPERM:
        case EROFS:
            return PortCause::kPermissionDenied;
        case EBUSY:
        // EBUSY and EWOULDBLOCK are both reported as the device being held elsewhere.
        case EWOULDBLOCK:
            return PortCause::kInUse;
        case ENOTTY:
        case EISDIR:
        case EINVAL:
            return PortCause::kNotSerial;
        // Any errno not listed above, zero included, becomes kRefused.
        default:
            return PortCause::kRefused;
    }
}
