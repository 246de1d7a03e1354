// Why a port did not open, and the advice that fits: decided from the device's owner, group
// and permission bits and the user's groups, given here as the system would report them.
#include "PortFault.h"

#include <QTest>

using namespace corvane::live;

// QVariant has to know both types, because the table's columns store them and QFETCH reads them
// back. The macro must stand outside every namespace, hence the full names.
Q_DECLARE_METATYPE(corvane::live::DeviceAccess)
Q_DECLARE_METATYPE(corvane::live::PortFault)

namespace {

// These ids are only compared with each other, so no such user or group need exist on the machine;
// the names in the messages come from the strings set below.
constexpr unsigned root = 0;
constexpr unsigned dialout = 20;
constexpr unsigned engineer = 1000;

// /dev/ttyUSB0 of root and the group dialout, with `mode`, as the engineer (in no group but
// their own) asks for it; the system's check refuses it unless `allowed`.
DeviceAccess device(unsigned mode, bool allowed = false)
{
    // exists and known keep their defaults here; the rows that need one of them false clear it on
    // their own copy.
    DeviceAccess access;
    access.allowed = allowed;
    access.mode = mode;
    access.owner = root;
    access.ownerName = QStringLiteral("root");
    access.group = dialout;
    access.groupName = QStringLiteral("dialout");
    access.user = engineer;
    access.userGroups = {engineer};
    return access;
}

DeviceAccess inGroup(DeviceAccess access)
{
    // Appended, not replaced: the user's groups become {1000, 20}, so group 20 of the device
    // matches and the group digit of the mode applies.
    access.userGroups.append(dialout);
    return access;
}

// Makes owner and user both 1000, so the owner digit of the mode decides; the groups stay as they
// were.
DeviceAccess ownedByUser(DeviceAccess access)
{
    access.owner = engineer;
    access.ownerName = QStringLiteral("eng");
    return access;
}

const QString joinGroup = QStringLiteral(
    "You may not open /dev/ttyUSB0: it belongs to the group \"dialout\". Join that group (for "
    "example: sudo usermod -aG dialout $USER), then log out and in again.");

// `who` is read between "let" and "read and write it"; `then` goes right before the final full
// stop, so it brings its own comma or is empty. `mode` is the three-digit octal text expected in
// the message.
QString lockedOut(const char* mode, const char* who, const char* then)
{
    return QStringLiteral("You may not open /dev/ttyUSB0: its permissions (mode %1, owner "
                          "\"root\", group \"dialout\") let %2 read and write it, so joining a "
                          "group would not help. Ask the administrator to let its group "
                          "\"dialout\" read and write it (for example: sudo chmod g+rw "
                          "/dev/ttyUSB0)%3.")
        .arg(QLatin1String(mode), QLatin1String(who), QLatin1String(then));
}

// For modes that grant read and write while `allowed` is still false, such as 666 through the
// others' digit or 660 through the group's.
QString refused(const char* mode)
{
    return QStringLiteral("You may not open /dev/ttyUSB0: the system refuses it, although its "
                          "permissions (mode %1, owner \"root\", group \"dialout\") would let "
                          "you. Ask the administrator.")
        .arg(QLatin1String(mode));
}

const QString inUse =
    QStringLiteral("/dev/ttyUSB0 is in use by another program. Close it there first.");
const QString missing = QStringLiteral("The port /dev/ttyUSB0 does not exist. Check that the "
                                       "adapter is plugged in and the port name is right.");

} // namespace

// QtTest runs each private slot as a test, once for every row that the slot of the same name
// ending in _data adds.
class PortFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void adviceFitsThePermissions_data();
    void adviceFitsThePermissions();
    void portNamesShownAsOpened_data();
    void portNamesShownAsOpened();
};

void PortFaultTest::adviceFitsThePermissions_data()
{
    QTest::addColumn<DeviceAccess>("access");
    QTest::addColumn<PortFault>("fault");
    QTest::addColumn<QString>("message");
    // Only for users outside the group: after chmod g+rw they still lack membership. Rows with a
    // member pass an empty string.
    const char* join = ", then join that group";
    // Joining the group helps only when the group may read and write it.
    QTest::newRow("a group the user lacks") << device(0660) << PortFault::NoPermission << joinGroup;
    // The others' digit 4 gives reading without writing, which is not enough; the group's 6 gives
    // both, so joining is the advice.
    QTest::newRow("group may read and write, others not")
        << device(0664) << PortFault::NoPermission << joinGroup;
    QTest::newRow("mode 000") << device(0000) << PortFault::NoPermission
                              << lockedOut("000", "no one", join);
    // Here root's digit is 6, so "no one" would be untrue and the message names the user and the
    // group instead.
    QTest::newRow("its owner only") << device(0600) << PortFault::NoPermission
                                    << lockedOut("600", "neither you nor its group", join);
    // The digit 2 is write without read: a new member could still not open the port for both.
    QTest::newRow("group may only write (a terminal)")
        << device(0620) << PortFault::NoPermission
        << lockedOut("620", "neither you nor its group", join);
    QTest::newRow("group may only read") << device(0640) << PortFault::NoPermission
                                         << lockedOut("640", "neither you nor its group", join);
    QTest::newRow("in the group, which may not")
        << inGroup(device(0600)) << PortFault::NoPermission
        << lockedOut("600", "neither you nor its group", "");
    // The group's bits count for a member, not the others'.
    QTest::newRow("in the group, which may not, others may")
        << inGroup(device(0606)) << PortFault::NoPermission
        << lockedOut("606", "neither you nor its group", "");
    // An owner can change the mode without the administrator, so the advice is chmod u+rw and
    // names no group.
    QTest::newRow("the user's own, mode 000")
        << ownedByUser(device(0000)) << PortFault::NoPermission
        << QStringLiteral("You may not open /dev/ttyUSB0: its permissions (mode 000) do not let "
                          "even you, its owner, read and write it. Allow it (chmod u+rw "
                          "/dev/ttyUSB0), then connect again.");
    // The bits would let the user in: an access list or a security policy refuses.
    QTest::newRow("others may, yet refused")
        << device(0666) << PortFault::NoPermission << refused("666");
    QTest::newRow("in the group, which may, yet refused")
        << inGroup(device(0660)) << PortFault::NoPermission << refused("660");
    // The mode 0 means nothing once known is false. The expected text quotes no mode, unlike the
    // "mode 000" row with the same bits.
    DeviceAccess unknown = device(0);
    unknown.known = false;
    QTest::newRow("bits unknown") << unknown << PortFault::NoPermission
                                  << QStringLiteral("You may not open /dev/ttyUSB0: the system "
                                                    "refuses it. Ask the administrator.");
    // The user may open it: another program holds it (busy, or its lock file).
    QTest::newRow("held by another program") << device(0660, true) << PortFault::InUse << inUse;
    // `allowed` outweighs the bits: mode 000 shuts out everyone but root, yet a granted check
    // means that something else holds the port.
    QTest::newRow("held, though mode 000 (root)")
        << device(0000, true) << PortFault::InUse << inUse;
    // With exists left true this is the first row's device, whose advice is to join the group; a
    // missing device must be reported before its permissions are weighed.
    DeviceAccess gone = device(0660);
    gone.exists = false;
    QTest::newRow("a lock file of a missing device") << gone << PortFault::Missing << missing;
}

void PortFaultTest::adviceFitsThePermissions()
{
    QFETCH(DeviceAccess, access);
    QFETCH(PortFault, fault);
    QFETCH(QString, message);
    // The error is PermissionError for every row, so InUse and Missing can come only from
    // `access`. The bare name goes in, while the expected messages say /dev/ttyUSB0.
    const PortFaultReport report =
        describeOpenFailure(QStringLiteral("ttyUSB0"), QSerialPort::PermissionError,
                            QStringLiteral("Permission error while opening the device"), access);
    QCOMPARE(report.fault, fault);
    QCOMPARE(report.message, message);
}

void PortFaultTest::portNamesShownAsOpened_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("shown");
    // A bare name lies in /dev; a path from the root or from the current folder is one.
    QTest::newRow("bare name") << "ttyUSB0"
                               << "/dev/ttyUSB0";
    QTest::newRow("absolute") << "/dev/pts/7"
                              << "/dev/pts/7";
    QTest::newRow("from here") << "./relA"
                               << "./relA";
    QTest::newRow("from above") << "../relA"
                                << "../relA";
}

void PortFaultTest::portNamesShownAsOpened()
{
    QFETCH(QString, port);
    QFETCH(QString, shown);
    QCOMPARE(portDisplayName(port), shown);
    // The system's text is empty and no access is given, so the message must be built from the
    // error and the port name alone, in the form portDisplayName gives.
    QCOMPARE(describeOpenFailure(port, QSerialPort::DeviceNotFoundError, QString()).message,
             QStringLiteral("The port %1 does not exist. Check that the adapter is plugged in and "
                            "the port name is right.")
                 .arg(shown));
}

QTEST_MAIN(PortFaultTest)
#include "PortFaultTest.moc"
