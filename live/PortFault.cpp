/*
 * Turns a port's failure to open into a fault kind and a message that says what the user can do
 * about it. The shorter describeOpenFailure asks the system about the device only for a
 * PermissionError, then hands the resulting DeviceAccess to the longer one, which judges from its
 * arguments. For a refused device, noPermissionReason weighs owner, groups and mode to find the
 * change that would help. No state is kept between calls.
 */
#include "PortFault.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#endif

namespace corvane::live {

namespace {

// Both bits are needed, read (4) and write (2): 6 and 7 pass, while the 4 that mode 0640 gives the
// group fails, as 4 & 06 is 4.
bool readWrite(unsigned bits)
{
    return (bits & 06) == 06;
}

// Why the user may not open the device and what would let them: the group to join when joining
// it would help, else what the owner or the administrator must change.
QString noPermissionReason(const QString& shown, const DeviceAccess& device)
{
    // The placeholder takes an optional clause: nothing when owner and mode could not be read,
    // else the permissions that seem to allow the access.
    const QString refused = QStringLiteral("the system refuses it%1. Ask the administrator.");
    if (!device.known)
        return refused.arg(QString());
    // One octal digit for each class of user: mode 0640 gives 6 for the owner, 4 for the group and
    // 0 for the others.
    const unsigned ownerBits = (device.mode >> 6) & 07;
    const unsigned groupBits = (device.mode >> 3) & 07;
    const unsigned otherBits = device.mode & 07;
    const bool owner = device.user == device.owner;
    const bool member = device.userGroups.contains(device.group);
    // Padded to three digits, so that mode 0060 reads 060.
    const QString mode = QString::number(device.mode & 0777, 8).rightJustified(3, u'0');
    const QString permissions = QStringLiteral("mode %1, owner \"%2\", group \"%3\"")
                                    .arg(mode, device.ownerName, device.groupName);

    // The system judges an owner by the owner's bits alone, even where the group's would allow
    // more. This comes first because an owner can change the mode without an administrator.
    if (owner && !readWrite(ownerBits))
        return QStringLiteral("its permissions (mode %1) do not let even you, its owner, read and "
                              "write it. Allow it (chmod u+rw %2), then connect again.")
            .arg(mode, shown);
    // The bits that count for the user (the owner's, the group's for a member, else the
    // others') let them: something beyond the bits refuses.
    if (owner || (member && readWrite(groupBits)) || (!member && readWrite(otherBits)))
        return refused.arg(
            QStringLiteral(", although its permissions (%1) would let you").arg(permissions));
    // With mode 0660 and a user outside the group, the others' bits (0) refuse but the group's (6)
    // would allow, so joining is enough.
    if (!member && readWrite(groupBits))
        return QStringLiteral("it belongs to the group \"%1\". Join that group (for example: sudo "
                              "usermod -aG %1 $USER), then log out and in again.")
            .arg(device.groupName);
    // Mode 0600 seen by a stranger gives false here, as the owner's 6 passes, and the text then
    // says "neither you nor its group"; mode 0440 gives true and "no one".
    const bool nobody = !readWrite(ownerBits) && !readWrite(groupBits) && !readWrite(otherBits);
    return QStringLiteral("its permissions (%1) let %2 read and write it, so joining a group "
                          "would not help. Ask the administrator to let its group \"%3\" read "
                          "and write it (for example: sudo chmod g+rw %4)%5.")
        .arg(permissions,
             nobody ? QStringLiteral("no one") : QStringLiteral("neither you nor its group"),
             device.groupName, shown,
             member ? QString() : QStringLiteral(", then join that group"));
}

} // namespace

DeviceAccess deviceAccess(const QString& path)
{
    DeviceAccess access;
#ifdef Q_OS_UNIX
    // Qt says PermissionError even for a device that does not exist when another program
    // holds a lock file of its name.
    const QByteArray name = QFile::encodeName(path);
    // Only ENOENT counts as missing. Any other failure leaves the device existing, and the next
    // check judges it.
    access.exists = !(::access(name.constData(), F_OK) != 0 && errno == ENOENT);
    // Only EACCES counts as refused, so a missing device also comes out as allowed: callers must
    // test `exists` before `allowed`.
    access.allowed = !(::access(name.constData(), R_OK | W_OK) != 0 && errno == EACCES);
    struct stat info
    {
    };
    // The details below serve only to explain a refusal, so an allowed device keeps their
    // defaults.
    if (access.allowed)
        return access;
    if (::stat(name.constData(), &info) != 0) {
        access.known = false;
        return access;
    }
    access.mode = info.st_mode & 07777;
    access.owner = info.st_uid;
    // The result points to storage that a later lookup may overwrite, so the name is copied at
    // once. An id without an entry is shown as its number.
    const passwd* owner = ::getpwuid(info.st_uid);
    access.ownerName =
        owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(info.st_uid);
    access.group = info.st_gid;
    const group* deviceGroup = ::getgrgid(info.st_gid);
    access.groupName =
        deviceGroup ? QString::fromLocal8Bit(deviceGroup->gr_name) : QString::number(info.st_gid);
    access.user = ::geteuid();
    // The effective group is added by hand because getgroups need not include it; a duplicate does
    // no harm to a membership test.
    access.userGroups.append(::getegid());
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        // A failure returns -1, and the loop below then adds nothing.
        const int got = ::getgroups(count, groups.data());
        for (int i = 0; i < got; ++i)
            access.userGroups.append(groups[static_cast<std::size_t>(i)]);
    }
#else
    // The defaults stand, existing and allowed, so a PermissionError is reported here as a port in
    // use.
    Q_UNUSED(path);
#endif
    return access;
}

QString portDisplayName(const QString& portName)
{
#ifdef Q_OS_WIN
    return portName;
#else
    // A name with a slash further in is still taken as lying in /dev: "serial/x" becomes
    // "/dev/serial/x", while "./x" stays as it is.
    const bool path = portName.startsWith(u'/') || portName.startsWith(QLatin1String("./")) ||
                      portName.startsWith(QLatin1String("../"));
    return path ? portName : QStringLiteral("/dev/") + portName;
#endif
}

// The device is looked at after the failed open, so the answer describes it as it is now.
PortFaultReport describeOpenFailure(const QString& portName, QSerialPort::SerialPortError error,
                                    const QString& errorString)
{
    return describeOpenFailure(portName, error, errorString,
                               error == QSerialPort::PermissionError
                                   ? deviceAccess(portDisplayName(portName))
                                   : DeviceAccess());
}

PortFaultReport describeOpenFailure(const QString& portName, QSerialPort::SerialPortError error,
                                    const QString& errorString, const DeviceAccess& access)
{
    const QString shown = portDisplayName(portName);
    const PortFaultReport missing{
        PortFault::Missing, QStringLiteral("The port %1 does not exist. Check that the adapter is "
                                           "plugged in and the port name is right.")
                                .arg(shown)};
    if (error == QSerialPort::DeviceNotFoundError)
        return missing;
    if (error == QSerialPort::PermissionError) {
        // Qt says the same for a device the user may not open, one that is busy, and one
        // whose lock file another program holds.
        if (!access.exists)
            return missing;
        // Once existence and permission are settled, the only cause left for a PermissionError is
        // another program holding the port.
        if (!access.allowed)
            return {PortFault::NoPermission, QStringLiteral("You may not open %1: %2")
                                                 .arg(shown, noPermissionReason(shown, access))};
        return {
            PortFault::InUse,
            QStringLiteral("%1 is in use by another program. Close it there first.").arg(shown)};
    }
    return {PortFault::Other, QStringLiteral("Cannot open %1: %2.").arg(shown, errorString)};
}

} // namespace corvane::live
