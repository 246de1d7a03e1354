// Writing the help document file next to the program.
#include "HelpFile.h"
#include "NotAFile.h"
#include "ReadOnlyFolder.h"
#include "RegularFile.h"
#include "UserFacingError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace corvane::ui;

// Lets the enum travel through a test data column and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(HelpResourceState)

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed open marks the test as failed but returns only from this helper; the caller carries on.
// The file is closed on return, so its content can be read back at once.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Records the plain messages instead of showing them.
struct Messages
{
    QStringList shown;
    // The returned function holds a pointer to this object, so the object must stay in place for
    // as long as the function may be called.
    PlainMessage sink()
    {
        return [this](const QString& text) { shown << text; };
    }
};

} // namespace

class HelpFileTest : public QObject
{
    Q_OBJECT

private slots:
    void embeddedResourceIsTheWindows1252Document();
    void tellsWhatCameLater();
    void pathIsNextToTheProgram();
    void firstStartWritesResourceAndLineBreak();
    void deletedFileIsWrittenAgain();
    void existingFileIsNeverOverwritten();
    void fileOfEarlierVersionIsReplaced_data();
    void fileOfEarlierVersionIsReplaced();
    void resourceProblemsShowTheirMessage_data();
    void resourceProblemsShowTheirMessage();
    void uncreatableFileRaisesError_data();
    void uncreatableFileRaisesError();
    void somethingElseUnderTheNameIsLeftAlone_data();
    void somethingElseUnderTheNameIsLeftAlone();
};

void HelpFileTest::embeddedResourceIsTheWindows1252Document()
{
    const HelpResource resource = embeddedHelpResource();
    QCOMPARE(resource.state, HelpResourceState::Ready);
    // Loose bounds that catch an empty or plainly wrong resource while leaving room for changes in
    // wording; the size is printed on failure.
    QVERIFY2(resource.bytes.size() > 2000 && resource.bytes.size() < 4000,
             QByteArray::number(resource.bytes.size()));
    QVERIFY(resource.bytes.contains("charset=windows-1252"));
    // The curly quotation marks of Windows-1252, in pairs.
    QVERIFY(resource.bytes.count('\x93') >= 6);
    // Equal counts catch an opening quote that has lost its partner.
    QCOMPARE(resource.bytes.count('\x93'), resource.bytes.count('\x94'));
    // As written in resources/: the program adds the final line break itself.
    QFile source(QStringLiteral(CORVANE_RESOURCES_DIR "/Corvane.htm"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    // Byte for byte, so a conversion of line ends or charset on the way into the program would
    // fail here.
    QCOMPARE(resource.bytes, source.readAll());
}

// The Windows zip has no README: the help page names the Chart page, Save Record, Reload, Find
// and the command line, in a section after the first instructions, which stay.
void HelpFileTest::tellsWhatCameLater()
{
    // Runs of blanks and line breaks become single spaces, so a phrase is found even where the
    // source wraps it.
    const QByteArray text = embeddedHelpResource().bytes.simplified();
    const qsizetype firstPart = text.indexOf("spreadsheet-like layout");
    // indexOf() gives -1 for a missing phrase. With this anchor above 0, a missing word in the
    // loop below also fails, since -1 is not greater than it.
    QVERIFY(firstPart > 0);
    QVERIFY(
        text.contains("Click on the button \x93<u>O</u>pen Log\x94 and select the capture file"));
    // "Chart" is split from the quote byte because a hex escape swallows all hex digits that
    // follow, and C is one. The other literals go on with "<", which ends the escape by itself.
    for (const char* words :
         {"\x93"
          "Chart\x94 page",
          "\x93<u>S</u>ave Record\x94", "Ctrl+S", "\x93<u>R</u>eload\x94", "F5", "Ctrl+F",
          "corvane-report capture.log", "--select 1,13,25", "corvane capture.log"})
        QVERIFY2(text.indexOf(words) > firstPart, words);
}

void HelpFileTest::pathIsNextToTheProgram()
{
    QCOMPARE(helpFilePath(QStringLiteral("/opt/corvane")),
             QStringLiteral("/opt/corvane/Corvane.htm"));
    // The root already ends in a slash, and no second one may be added.
    QCOMPARE(helpFilePath(QStringLiteral("/")), QStringLiteral("/Corvane.htm"));
}

void HelpFileTest::firstStartWritesResourceAndLineBreak()
{
    QTemporaryDir dir;
    const QString path = helpFilePath(dir.path());
    Messages messages;
    ensureHelpFile(path, embeddedHelpResource, messages.sink());
    QCOMPARE(readAll(path), embeddedHelpResource().bytes + "\r\n");
    QVERIFY(messages.shown.isEmpty());
}

void HelpFileTest::deletedFileIsWrittenAgain()
{
    QTemporaryDir dir;
    const QString path = helpFilePath(dir.path());
    // A short fixed document makes the expected file easy to state: the 12 bytes given here plus
    // the two of the line break.
    const HelpResourceLookup lookup = [] {
        return HelpResource{HelpResourceState::Ready, QByteArrayLiteral("<p>first</p>")};
    };
    ensureHelpFile(path, lookup, [](const QString&) {});
    QVERIFY(QFile::remove(path));
    // Nothing is remembered from the first call; the missing file alone decides that it is written
    // again.
    ensureHelpFile(path, lookup, [](const QString&) {});
    QCOMPARE(readAll(path), QByteArrayLiteral("<p>first</p>\r\n"));
}

void HelpFileTest::existingFileIsNeverOverwritten()
{
    QTemporaryDir dir;
    const QString path = helpFilePath(dir.path());
    // Matches no document the program ever wrote, and lacks the final line break, so even an
    // appended one would show.
    const QByteArray edited = QByteArrayLiteral("<html><body>My own notes</body></html>");
    writeFile(path, edited);

    // Neither a good resource nor a broken one touches the file or says anything.
    Messages messages;
    // Records whether the lookup was called at all. For a file that the program does not recognise
    // as its own, the resource must not even be asked for.
    bool looked = false;
    ensureHelpFile(path, embeddedHelpResource, messages.sink());
    ensureHelpFile(
        path,
        [&looked] {
            looked = true;
            return HelpResource{HelpResourceState::Missing, {}};
        },
        messages.sink());
    QCOMPARE(readAll(path), edited);
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(!looked);
}

void HelpFileTest::fileOfEarlierVersionIsReplaced_data()
{
    // What lies next to the program, and whether the current document takes its place. The
    // earlier files say a tick counts only once its cell is left.
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("replaced");
    const QByteArray first =
        readAll(QStringLiteral(CORVANE_GUI_FIXTURES "/help-written-first.htm"));
    const QByteArray second =
        readAll(QStringLiteral(CORVANE_GUI_FIXTURES "/help-written-second.htm"));
    // A fixture that could not be read comes back empty and fails here, instead of turning into a
    // meaningless row.
    QVERIFY(first.contains("click outside the box") && second.contains("click outside the box"));
    QTest::newRow("as the first version wrote it") << first << true;
    QTest::newRow("as the next version wrote it") << second << true;
    QByteArray edited = second;
    // One changed word is enough to make the file the user's own, so recognition has to rest on
    // the whole content.
    edited.replace("click outside the box", "click outside the cell");
    QTest::newRow("edited by the user") << edited << false;
    // Drops the two bytes of the last line break: a file that differs only there counts as edited
    // too.
    QTest::newRow("without its last line break") << second.chopped(2) << false;
    QTest::newRow("the user's own notes") << QByteArrayLiteral("<p>My notes</p>\r\n") << false;
}

void HelpFileTest::fileOfEarlierVersionIsReplaced()
{
    QFETCH(QByteArray, existing);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString path = helpFilePath(dir.path());
    writeFile(path, existing);
    Messages messages;
    ensureHelpFile(path, embeddedHelpResource, messages.sink());
    const QByteArray current = embeddedHelpResource().bytes + "\r\n";
    // Rows marked true expect the current document with its line break, the others the very bytes
    // that were put there.
    QCOMPARE(readAll(path), replaced ? current : existing);
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(current.contains("counts at once"));
    QVERIFY(!current.contains("click outside the box"));

    // An earlier file stays when the embedded document cannot be used, and nothing is said.
    writeFile(path, existing);
    // The old file was put back just before. The resource therefore has to be known good before
    // anything is replaced, and a missing one is reported only when there is no file at all, as
    // resourceProblemsShowTheirMessage() shows.
    ensureHelpFile(
        path,
        [] {
            return HelpResource{HelpResourceState::Missing, {}};
        },
        messages.sink());
    QCOMPARE(readAll(path), existing);
    QVERIFY(messages.shown.isEmpty());
}

void HelpFileTest::resourceProblemsShowTheirMessage_data()
{
    QTest::addColumn<HelpResourceState>("state");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << HelpResourceState::Missing
                             << QStringLiteral("Could not find the Help resource");
    QTest::newRow("empty") << HelpResourceState::Empty
                           << QStringLiteral("Nothing in Help resource");
    QTest::newRow("not loadable") << HelpResourceState::LoadFailed
                                  << QStringLiteral("Failed to load Help resource");
}

void HelpFileTest::resourceProblemsShowTheirMessage()
{
    QFETCH(HelpResourceState, state);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = helpFilePath(dir.path());
    Messages messages;
    // The bytes are empty in each row, so the state alone has to select the message.
    ensureHelpFile(
        path,
        [state] {
            return HelpResource{state, {}};
        },
        messages.sink());
    // Comparing the whole list also rules out a second message.
    QCOMPARE(messages.shown, QStringList{message});
    QVERIFY(!QFile::exists(path));
}

void HelpFileTest::uncreatableFileRaisesError_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("read-only folder") << QStringLiteral("read-only");
    QTest::newRow("folder gone") << QStringLiteral("gone");
}

void HelpFileTest::uncreatableFileRaisesError()
{
    QFETCH(QString, situation);
    QTemporaryDir dir;
    QString folder = dir.path();
    // Filled only for the row that needs it, and kept at function level so that the folder lasts
    // until the final checks.
    std::optional<ReadOnlyFolder> readOnly;
    if (situation == QLatin1String("read-only")) {
        readOnly.emplace();
        if (!readOnly->whyNone().isEmpty())
            QSKIP(qPrintable(readOnly->whyNone()));
        QVERIFY(readOnly->madeReadOnly());
        folder = readOnly->path();
    } else {
        // Named inside the temporary folder but not created; the call must raise its error rather
        // than make the folder.
        folder = dir.filePath(QStringLiteral("not-there"));
    }
    const QString path = helpFilePath(folder);

    Messages messages;
    try {
        ensureHelpFile(path, embeddedHelpResource, messages.sink());
        // Reached only if the call returns normally. An exception of another type is not caught
        // below and fails the test as well.
        QFAIL("no error raised");
    } catch (const corvane::UserFacingError& error) {
        // what() is a byte string, read here as UTF-8, and the path appears with the platform's
        // own separators.
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(path));
    }
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(!QFileInfo(path).isFile());
}

void HelpFileTest::somethingElseUnderTheNameIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString& kind : notAFileKinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// A folder or a FIFO under the document's name is no document to write over, nor an error:
// the help view says why it shows no page.
void HelpFileTest::somethingElseUnderTheNameIsLeftAlone()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = helpFilePath(dir.path());
    QVERIFY(makeNotAFile(kind, path));
    Messages messages;
    // No try block is needed: an exception here would fail the test, which is part of what is
    // checked.
    ensureHelpFile(path, embeddedHelpResource, messages.sink());
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(corvane::notRegularFile(path), QStringLiteral("it is a ") + kind);
}

// Needs only a QCoreApplication, since nothing here opens a window.
QTEST_GUILESS_MAIN(HelpFileTest)
#include "HelpFileTest.moc"
