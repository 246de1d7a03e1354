// The live port of the Windows build under Wine, where COMn is whatever the prefix's
// dosdevices/comN links to: the port list, a port that does not exist, and keys typed into the
// capture view reaching the other end of a pseudo-terminal pair behind COM12. Wine hands a
// program no bytes received on a pseudo-terminal, so receiving is tested on Linux.
// tests/wine/serial-port-test.sh sets the ports up and reads the other end.
#include "WindowHarness.h"

#include "ConnectDialog.h"
#include "ConnectSettings.h"
#include "PortNames.h"
#include "SerialSession.h"

#include <QSerialPortInfo>
#include <QTreeWidget>

using namespace corvane::ui;

namespace {

// The port the script put a pseudo-terminal behind, as the user types it ("com12").
QString typedPort()
{
    return qEnvironmentVariable("CORVANE_TEST_COM_PORT");
}

} // namespace

class WinePortTest : public QObject
{
    Q_OBJECT

private slots:
    void dialogListsTheSystemsPorts();
    void missingPortSaysSo();
    void typedKeysReachTheOtherEnd();
};

void WinePortTest::dialogListsTheSystemsPorts()
{
    const QList<QSerialPortInfo> system = QSerialPortInfo::availablePorts();
    QVERIFY2(!system.isEmpty(), "Wine's registry lists at least COM1");
    ConnectDialog dialog(ConnectSettings{}, &systemPorts, {});
    auto* list = part<QTreeWidget>(dialog, "lstPorts");
    QCOMPARE(list->topLevelItemCount(), system.size());
    for (int row = 0; row < system.size(); ++row)
        QCOMPARE(list->topLevelItem(row)->text(0), system[row].portName());
}

void WinePortTest::missingPortSaysSo()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QTemporaryDir logs;
    ConnectSettings settings;
    settings.portName = QStringLiteral("COM200");
    settings.logFolder = logs.path();
    w.setConnectChooser([settings](QWidget*, const ConnectSettings&) { return settings; });
    QTest::mouseClick(part<QPushButton>(w, "btnConnect"), Qt::LeftButton);
    const QStringList errors = h.takeErrors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.front().contains(QStringLiteral("COM200")), qPrintable(errors.front()));
    QVERIFY(!part<corvane::live::SerialSession>(w, "FSession")->isActive());
    QVERIFY(QDir(logs.path()).entryList(QDir::Files).isEmpty());
}

void WinePortTest::typedKeysReachTheOtherEnd()
{
    if (typedPort().isEmpty())
        QSKIP("no port set up (run by serial-port-test.sh)");
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QTemporaryDir logs;
    h.writeIni("[Live]\nLogDir=" + QDir::toNativeSeparators(logs.path()).toLocal8Bit() + "\n");
    w.connectToPort(typedPort(), 0); // "com12" is COM12
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join(u'\n')));
    auto* session = part<corvane::live::SerialSession>(w, "FSession");
    QVERIFY(session->isActive());
    QCOMPARE(session->settings().portName, typedPort().toUpper());
    CaptureView* view = mmoOrig(w);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("map 1"));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::qWait(500);
    QTest::mouseClick(part<QPushButton>(w, "btnConnect"), Qt::LeftButton);
    QVERIFY(!session->isActive());
}

QTEST_MAIN(WinePortTest)
#include "WinePortTest.moc"
