#ifndef GLIMMET_PORTACCESS_H
#define GLIMMET_PORTACCESS_H

// A serial device that the user may not open, and what the user is told
// about it: by the settings dialog, and by a run whose port will not open.

#include <string>

// A device that the user may not read or write, as the system states it.
struct SDeviceAccess
{
    std::string Path;
    unsigned Mode;       // st_mode: file type and permission bits
    std::string Owner;   // user name, or its number when it has none
    std::string Group;   // group name, or its number
    unsigned Gid;
    bool NoRead;         // the user may not read it
    bool NoWrite;        // the user may not write it
    // The device's own name with links resolved (ttyUSB0 for a
    // /dev/serial/by-id/... link), as a udev rule must match it; empty:
    // the last part of Path.
    std::string KernelName = std::string();
};

// The access that the user lacks to a device; false when the user may read
// and write it, or it cannot be looked at.
bool DeviceAccessOf(const std::string &rPath, SDeviceAccess &rAccess);

// What the user is told about such a device: joining its group only where
// that gives read and write access and the group is not root's; otherwise
// the owner and mode, and who can change them.
std::string PortAccessAdvice(const SDeviceAccess &rAccess);
// The same advice below a line that already names the device and says why
// it cannot be opened: it starts "You may not read and write the device".
std::string OpenFailureAdvice(const SDeviceAccess &rAccess);

#endif
