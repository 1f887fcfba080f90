#include "platform/SerialErrors.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Who may open `device`, in words a user can act on: the group that owns
// it when that group may read and write it, else its owner alone. Joining
// root's group would be no advice to give.
std::string PermissionAdvice(const std::string& device)
{
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0)
        return "the user must be in the group that owns the device (dialout on Debian) and log in again";
    constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
    if ((info.st_mode & kGroupReadWrite) == kGroupReadWrite && info.st_gid != 0) {
        // The connect thread asks this: getgrgid's static buffer is not ours.
        struct group entry {};
        struct group* owner = nullptr;
        std::vector<char> buffer(16384);
        if (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &owner) == 0 && owner != nullptr
            && owner->gr_name != nullptr)
            return std::string("the user must be in the group that owns the device (") + owner->gr_name
                + ") and log in again";
    }
    return "only its owner may open it; an administrator must give it to the group dialout (a udev rule)";
}

}  // namespace

int32_t SerialErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return kSerialOk;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return kSerialNotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK:  // the exclusive lock is held by another opener
        return kSerialAccessDenied;
    case EINVAL:
        return kSerialInvalidParameter;
    case EIO:
    case EPIPE:
        return kSerialNotConnected;
    default:
        return kSerialDeviceFailure;
    }
}

const char* SerialErrorText(int32_t code)
{
    switch (code) {
    case kSerialOk: return "The operation completed.";
    case kSerialInvalidFunction: return "Operation needs a port opened for overlapped I/O.";
    case kSerialNotFound: return "The serial device does not exist.";
    case kSerialAccessDenied: return "The serial device is in use or access is denied.";
    case kSerialInvalidHandle: return "The serial port is not open.";
    case kSerialDeviceFailure: return "The serial device is not working.";
    case kSerialInvalidParameter: return "A serial port setting is not supported.";
    case kSerialAborted: return "The operation was aborted because the port was closed.";
    case kSerialIoPending: return "The operation is still pending.";
    case kSerialNotConnected: return "The remote device is not connected (hang-up).";
    case kSerialAlreadyOpen: return "The serial port is already open.";
    case kSerialTimeout: return "The operation timed out.";
    case kSerialInvalidArg: return "Invalid handshaking or read time-out mode.";
    default: return "Unknown serial port error.";
    }
}

std::string SerialOpenFailureText(const std::string& device, int error)
{
    std::string reason;
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        reason = "no such device";
        break;
    case EACCES:
    case EPERM:
        reason = "permission denied; " + PermissionAdvice(device);
        break;
    case EBUSY:
    case EWOULDBLOCK:
        reason = "busy; another program holds it";
        break;
    case ENOTTY:
        reason = "not a serial device";
        break;
    case EALREADY:
        reason = "already open in Quorin";
        break;
    default: {
        char buffer[256] = {};
        // The GNU form returns the text, which need not be in the buffer.
        reason = ::strerror_r(error, buffer, sizeof buffer);
        break;
    }
    }
    return (device.empty() ? std::string("(no device)") : device) + ": " + reason;
}
