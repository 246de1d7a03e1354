// A session on a machine that runs out of memory: in a program of its own, so that no earlier
// test left the memory it would need free in the heap. Linux: a pseudo-terminal stands in for
// the port.
#include "LiveHarness.h"
#include "MemoryLimit.h"

using namespace corvane::ui;

class LiveMemoryTest : public QObject
{
    Q_OBJECT

private slots:
    void bytesBeyondTheMemoryLeftEndTheSession();
};

// A port that sends more than the memory left can take in (one line without end, which the
// capture keeps whole): the session ends and says why, the log keeps every byte received, and
// the window goes on.
void LiveMemoryTest::bytesBeyondTheMemoryLeftEndTheSession()
{
    LiveHarness l;
    QVERIFY(l.pty.ready());
    QVERIFY(l.connect(l.settings()));
    QVERIFY(l.pty.write("A14 idle\r\n"));
    QTRY_VERIFY(l.session()->bytesReceived() == 10);
    // Pieces the terminal takes at once; the session reads each before the next.
    const QByteArray piece(4 * 1024, 'x');
    constexpr int pieces = 4096;
    {
        MemoryLimit limit(2 << 20);
        if (!limit.whyNone().isEmpty())
            QSKIP(qPrintable(limit.whyNone()));
        for (int sent = 0; sent < pieces && l.session()->isActive(); ++sent) {
            QVERIFY(l.pty.write(piece));
            QTest::qWait(1);
        }
        QTRY_VERIFY(!l.session()->isActive());
    }
    QVERIFY2(l.strip().contains(QStringLiteral("What the port sent could not be taken in (Not "
                                               "enough memory). The port was closed. The "
                                               "session log")),
             qPrintable(l.strip()));
    QCOMPARE(l.log().size(), l.session()->bytesReceived());
    QVERIFY(l.session()->bytesReceived() < pieces * piece.size());
}

QTEST_MAIN(LiveMemoryTest)
#include "LiveMemoryTest.moc"
