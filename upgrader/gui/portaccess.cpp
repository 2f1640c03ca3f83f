// Access to a serial device that the user lacks, and the advice about it.

#include "portaccess.h"

#include <climits>
#include <cstdlib>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "crw-rw----" as ls shows a mode.
std::string ModeText(unsigned nMode)
{
    // The first letter comes from the file-type bits; a regular file or an unknown type gives '-'.
    char cType = S_ISCHR(nMode) ? 'c' : S_ISBLK(nMode) ? 'b' : S_ISDIR(nMode) ? 'd' : S_ISLNK(nMode) ? 'l'
        : S_ISFIFO(nMode) ? 'p' : S_ISSOCK(nMode) ? 's' : '-';
    std::string s(1, cType);
    // Shifts 6, 3 and 0 read the owner, group and other triples, so a character device with mode
    // 0660 reads "crw-rw----".
    for (int nShift = 6; nShift >= 0; nShift -= 3)
    {
        s += (nMode >> nShift) & 4 ? 'r' : '-';
        s += (nMode >> nShift) & 2 ? 'w' : '-';
        s += (nMode >> nShift) & 1 ? 'x' : '-';
    }
    return s;
}

const char *MissingAccess(const SDeviceAccess &rAccess)
{
    // When both flags are set this gives "read and write", otherwise it names the one that is
    // missing; with neither set it says "write".
    return rAccess.NoRead && rAccess.NoWrite ? "read and write" : rAccess.NoRead ? "read" : "write";
}

// The advice after its opening words, which say what the user may not do.
std::string AdviceAfter(const std::string &rOpening, const SDeviceAccess &rAccess)
{
    // Group advice needs both group bits and a group other than gid 0. Mode 0660 on group dialout
    // gets the usermod advice; mode 0600 falls through to the udev rule.
    bool fGroupMayUse = (rAccess.Mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (fGroupMayUse && rAccess.Gid != 0)
        return rOpening + " (it belongs to the group " + rAccess.Group
            + ").\nAdd yourself to that group (sudo usermod -aG " + rAccess.Group
            + " $USER), log out and in again, and try again.";
    const std::string &rNamed = rAccess.KernelName.empty() ? rAccess.Path : rAccess.KernelName;
    // When there is no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    std::string sName = rNamed.substr(rNamed.rfind('/') + 1);
    return rOpening + " (owner " + rAccess.Owner + ", group " + rAccess.Group + ", mode " + ModeText(rAccess.Mode)
        + ").\nJoining its group would not help. A udev rule that gives the device to a group of yours does, for"
          " example\nKERNEL==\"" + sName + "\", GROUP=\"dialout\", MODE=\"0660\" in /etc/udev/rules.d/;\n"
          "or ask the administrator for access.";
}

} // namespace

bool DeviceAccessOf(const std::string &rPath, SDeviceAccess &rAccess)
{
    struct stat st;
    // On an empty path or a failed stat, the function returns false and leaves rAccess as it was.
    if (rPath.empty() || stat(rPath.c_str(), &st) != 0)
        return false;
    rAccess.Path = rPath;
    rAccess.Mode = st.st_mode;
    // access() checks the process's real user and group IDs.
    rAccess.NoRead = access(rPath.c_str(), R_OK) != 0;
    rAccess.NoWrite = access(rPath.c_str(), W_OK) != 0;
    const struct passwd *pUser = getpwuid(st.st_uid);
    rAccess.Owner = pUser ? pUser->pw_name : std::to_string(st.st_uid);
    const struct group *pGroup = getgrgid(st.st_gid);
    rAccess.Group = pGroup ? pGroup->gr_name : std::to_string(st.st_gid);
    rAccess.Gid = st.st_gid;
    // udev matches the device, never a link to it.
    char aReal[PATH_MAX];
    // If realpath fails, the path is used as given; the erase then keeps only its last component.
    rAccess.KernelName = realpath(rPath.c_str(), aReal) ? std::string(aReal) : rPath;
    rAccess.KernelName.erase(0, rAccess.KernelName.rfind('/') + 1);
    // True only when the user lacks read or write access.
    return rAccess.NoRead || rAccess.NoWrite;
}

std::string PortAccessAdvice(const SDeviceAccess &rAccess)
{
    // For example: "COM port cannot be opened: you may not write /dev/ttyUSB0 (it belongs to the
    // group dialout)."
    return AdviceAfter("COM port cannot be opened: you may not " + std::string(MissingAccess(rAccess)) + " "
                           + rAccess.Path,
                       rAccess);
}

std::string OpenFailureAdvice(const SDeviceAccess &rAccess)
{
    // No path is named here, since the line above this advice already names the device.
    return AdviceAfter("You may not " + std::string(MissingAccess(rAccess)) + " the device", rAccess);
}
