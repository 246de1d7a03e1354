// "Save Record...": when it can be used, what the PDF and text records hold (the values the
// window shows, the capture's SHA-256, where the optical offset came from), the save dialog's
// start, and that a failed write leaves nothing and the capture is never written.
#include "RecordKeys.h"
#include "WindowHarness.h"

#include "CaptureHasher.h"
#include "MessageArea.h"
#include "PdfText.h"
#include "RecordChooser.h"
#include "ServiceRecorder.h"

#include "CaptureText.h"
#include "GrowingCaptureText.h"
#include "ResultLabels.h"
#include "ResultsGrid.h"
#include "SignalHandlers.h"
#include "SlotTableModel.h"
#include "WriterCheck.h"

#include <QAction>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using namespace corvane::ui;

using corvane::ui::RecordFormat;
using corvane::ui::RecordTarget;

namespace {

QString label(TfrmCorvaneMain& w, const char* name)
{
    return w.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

QAction* saveAction(TfrmCorvaneMain& w)
{
    return w.findChild<QAction*>(QStringLiteral("mniSaveRecord"));
}

QString sha256Of(const QString& path)
{
    return sha256(fileBytes(path));
}

// A fixture copied into the test's folder and opened there, so it can be changed and the record
// saved beside it. Returns the copy's path.
QString openCopyOf(WindowHarness& h, const char* name)
{
    const QString path = h.folder.filePath(QString::fromLatin1(name));
    QFile::remove(path);
    QFile::copy(WindowHarness::fixture(name), path);
    h.openLog(path);
    return path;
}

// The facts and results the records must hold, as the window shows them: label and value.
QList<QPair<QString, QString>> expectedFields(TfrmCorvaneMain& w, const QString& capture,
                                              const QString& optical)
{
    return {
        {QStringLiteral("Capture file"), QDir::toNativeSeparators(capture)},
        {QStringLiteral("Size"), QStringLiteral("%1 bytes").arg(QFileInfo(capture).size())},
        {QStringLiteral("Capture SHA-256"), sha256Of(capture)},
        {QStringLiteral("Optical Offset (to slot 1)"),
         label(w, "lblOptOffset") + " (" + optical + ")"},
        {QStringLiteral("Average Delta"),
         label(w, "lblAvgDelta") + " (0x" + label(w, "lblAvgDeltaHex").mid(2) + ")"},
        {QStringLiteral("New Value for \"ThruBeamOffset\""),
         label(w, "lblThru") + " (" + label(w, "lblThruHex") + ")"},
        {QStringLiteral("Program"), QStringLiteral("Corvane Calculator ") + w.version()},
    };
}

// Each grid row's cells, as they read in a record line.
QList<QStringList> gridRows(TfrmCorvaneMain& w)
{
    auto* model = w.findChild<ResultsGrid*>(QStringLiteral("grdResults"))->model();
    QList<QStringList> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        cells << (model->index(row, SlotTableModel::Select).data(Qt::EditRole).toBool()
                      ? QStringLiteral("[x]")
                      : QStringLiteral("[ ]"));
        for (int c = SlotTableModel::Slot; c < SlotTableModel::Hex; ++c)
            cells << model->index(row, c).data().toString();
        cells << QStringLiteral("0x") + model->index(row, SlotTableModel::Hex).data().toString();
        rows << cells;
    }
    return rows;
}

// The words of a text, an unticked "[ ]" as one (text extraction drops its space).
QStringList words(QString text)
{
    text.replace(QStringLiteral("[ ]"), QStringLiteral("[]"));
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

QString pdfInfo(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Saves a text record to `path` with Ctrl+S and reads it back, its lines ending in LF on every
// system (textRecordLineEnds checks the bytes as written: CR LF on Windows).
QString saveAndReadText(WindowHarness& h, const QString& path, QString* suggested = nullptr)
{
    saveWithKeys(h, {path, RecordFormat::Text}, suggested);
    return recordText(path);
}

} // namespace

class RecordTest : public QObject
{
    Q_OBJECT

private slots:
    // As the program does at its start, here after Qt Test's crash handlers (which would
    // replace them): captures are mapped wherever a read lease allows.
    void initTestCase() { corvane::installCaptureSignalHandlers(); }

    void enabledOnlyWithLoadedRows();
    void inTheContextMenu();
    void textRecordHoldsTheWindowsValues();
    void pdfRecordHoldsTheWindowsValues();
    void longTableContinuesUnderItsHeading();
    void pageSizeFollowsTheLocale_data();
    void pageSizeFollowsTheLocale();
    void opticalOffsetCarriedOver();
    void notesOnTheResultsAreKept();
    void changedCaptureIsNoted();
    void formatFromNameOrType_data();
    void formatFromNameOrType();
    void nameTypedInTheSystemDialog_data();
    void nameTypedInTheSystemDialog();
    void failedWriteLeavesNothing();
    void neverWritesTheCapture();
    void neverWritesTheCaptureUnderAnotherName();
    void hashOffTheGuiThread();
    void hashOfRunsWhileMoreBytesArrive();
    void cutCaptureHasNoDigest();
    void saveDialogStartsAtTheSuggestion();
    void nothingToSaveSaysWhy();
    void stripNamesTheRecordSaved_data();
    void stripNamesTheRecordSaved();
    void saveRecordButton();
    void saveDialogStartsWhereTheLastRecordWent();
    void textRecordLineEnds();
    void bigTableTextRecordIsExact();
    void pdfValueKeepsDatesWhole();
};

void RecordTest::enabledOnlyWithLoadedRows()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QAction* save = saveAction(w);
    QVERIFY(save);
    QVERIFY(!save->isEnabled());
    h.openLog(WindowHarness::fixture("full_cassette.log"));
    QVERIFY(save->isEnabled());
    h.openLog(WindowHarness::fixture("no_data.log"));
    QVERIFY(!save->isEnabled());
    h.openLog(WindowHarness::fixture("basic.log"));
    QVERIFY(save->isEnabled());
    // A table that failed to read keeps the rows before the bad one, but no record of it.
    h.openLog(WindowHarness::fixture("bad_row.log"));
    QCOMPARE(h.takeErrors().size(), 1);
    QVERIFY(!save->isEnabled());
    h.openLog(WindowHarness::fixture("header_without_rows.log"));
    QVERIFY(!save->isEnabled());

    // Disabled, Ctrl+S asks nothing.
    bool asked = false;
    w.setRecordChooser([&](QWidget*, const QString&) {
        asked = true;
        return RecordTarget{};
    });
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!asked);
}

void RecordTest::inTheContextMenu()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    auto* menu = w.findChild<QMenu*>(QStringLiteral("mnuHelpAbout"));
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts,
             QStringList({"&Help", "-", "&About", "-", "Save Record...", "-", "Co&nnect..."}));
    QCOMPARE(saveAction(w)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
}

void RecordTest::textRecordHoldsTheWindowsValues()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());
    const QString capture = openCopyOf(h, "full_cassette.log");
    QVERIFY(setTicked(w, 12));
    QVERIFY(setTicked(w, 24));
    // This record takes the digest from the hashing thread (the PDF test saves before it
    // starts).
    auto* recorder = w.findChild<corvane::ui::ServiceRecorder*>();
    QSignalSpy hashed(recorder, &corvane::ui::ServiceRecorder::captureHashed);
    QTRY_COMPARE_WITH_TIMEOUT(hashed.count(), 1, 60000);
    QCOMPARE(hashed.at(0).at(0).toString(), sha256Of(capture));
    QString suggested;
    const QString record = h.folder.filePath(QStringLiteral("record.txt"));
    const QStringList lines = saveAndReadText(h, record, &suggested).split(QLatin1Char('\n'));
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join('\n')));
    QCOMPARE(suggested, h.folder.filePath(QStringLiteral("full_cassette-record-%1.pdf")
                                              .arg(QDate::currentDate().toString(Qt::ISODate))));

    for (const auto& [name, value] :
         expectedFields(w, capture, QStringLiteral("from this capture, line 3")))
        QVERIFY2(lines.contains(name + ": " + value), qPrintable(name));
    QVERIFY(lines.contains(QStringLiteral("Mapping header: line 5")));
    QVERIFY(lines.contains(QStringLiteral("Ticked slots: 1, 13, 25 (3 of 25)")));
    QVERIFY(lines.contains(QStringLiteral(
        "On disk: unchanged since it was loaded (same size and modification time)")));
    // The table: the headings, then one line per grid row with its cells.
    const qsizetype heading = lines.indexOf(
        QStringLiteral("Select  Slot #  Calc. Slot (mid)  Meas. Slot (mid)  Thickness (mils)  "
                       "Delta (M-C)     Hex"));
    QVERIFY(heading > 0);
    const QList<QStringList> rows = gridRows(w);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QStringList expected = rows[i];
        // "[ ]" reads as two words.
        QCOMPARE(words(lines[heading + 1 + i]).join(' '), words(expected.join(' ')).join(' '));
    }
    QCOMPARE(lines.mid(heading + 1 + rows.size()), QStringList({QString()}));
    // Nothing to add about these numbers.
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^Note: "))).isEmpty());
}

void RecordTest::pdfRecordHoldsTheWindowsValues()
{
    if (!hasPoppler())
        QSKIP("pdftotext (poppler-utils) is not installed");
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    const QString capture = openCopyOf(h, "one_huge_delta.log");
    QVERIFY(setTicked(w, 12));
    const QString record = h.folder.filePath(QStringLiteral("record.pdf"));
    saveWithKeys(h, {record, RecordFormat::Pdf});
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join('\n')));
    QVERIFY(fileBytes(record).startsWith("%PDF-"));

    const QStringList pages = pdfPages(record);
    const QString text = pages.join(QLatin1Char('\n'));
    // Label and value stand apart on the page: compare the words of each line.
    const QString flat = words(text).join(' ');
    for (const auto& [name, value] :
         expectedFields(w, capture, QStringLiteral("from this capture, line 3")))
        QVERIFY2(flat.contains(words(name + ' ' + value).join(' ')), qPrintable(name));
    for (const QStringList& row : gridRows(w))
        QVERIFY2(flat.contains(words(row.join(' ')).join(' ')), qPrintable(row.join(' ')));
    // The chart's cut bar writes its value.
    QVERIFY(flat.contains(QStringLiteral("Delta (M-C) by slot")));
    QVERIFY(flat.contains(QStringLiteral("69900")));
}

void RecordTest::longTableContinuesUnderItsHeading()
{
    if (!hasPoppler())
        QSKIP("pdftotext (poppler-utils) is not installed");
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    h.openLog(WindowHarness::fixture("many_slots.log"));
    const QString record = h.folder.filePath(QStringLiteral("record.pdf"));
    saveWithKeys(h, {record, RecordFormat::Pdf});
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join('\n')));
    QStringList pages = pdfPages(record);
    pages.removeAll(QString());
    QVERIFY(pages.size() >= 3);
    // Every page that holds rows starts them under the headings; every row is there once.
    int headed = 0;
    QString rows;
    for (const QString& page : pages) {
        if (words(page).join(' ').contains(QStringLiteral("Delta (M-C) Hex")))
            ++headed;
        rows += page;
    }
    QVERIFY(headed >= 2);
    const QString flat = words(rows).join(' ');
    for (const QStringList& row : gridRows(w))
        QCOMPARE(flat.count(words(row.join(' ')).join(' ') + ' '), 1);
    QVERIFY(pdfInfo(record).contains(QStringLiteral("Pages:")));
}

void RecordTest::pageSizeFollowsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("size");
    QTest::newRow("United States: Letter")
        << QLocale(QLocale::English, QLocale::UnitedStates) << "612 x 792 pts (letter)";
    QTest::newRow("Germany: A4") << QLocale(QLocale::German, QLocale::Germany)
                                 << "595 x 842 pts (A4)";
    QTest::newRow("United Kingdom: A4")
        << QLocale(QLocale::English, QLocale::UnitedKingdom) << "595 x 842 pts (A4)";
}

void RecordTest::pageSizeFollowsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, size);
    if (!hasPoppler())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    const QLocale before;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    WindowHarness h;
    h.start();
    h.openLog(WindowHarness::fixture("basic.log"));
    const QString record = h.folder.filePath(QStringLiteral("record.pdf"));
    saveWithKeys(h, {record, RecordFormat::Pdf});
    QVERIFY(pdfInfo(record).contains(size));
}

void RecordTest::opticalOffsetCarriedOver()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    const QString record = h.folder.filePath(QStringLiteral("record.txt"));
    auto optical = [&] {
        for (const QString& line : saveAndReadText(h, record).split('\n'))
            if (line.startsWith(QStringLiteral("Optical Offset")))
                return line;
        return QString();
    };
    // Without an "Optical" line the offset of the capture before stays, and the record says
    // from which file; after a capture without a table it is 0 from none.
    h.openLog(WindowHarness::fixture("no_optical.log"));
    QCOMPARE(optical(), QStringLiteral("Optical Offset (to slot 1): 0 (no \"Optical\" line read; "
                                       "taken as 0)"));
    h.openLog(WindowHarness::fixture("basic.log"));
    h.openLog(WindowHarness::fixture("no_optical.log"));
    QCOMPARE(label(w, "lblOptOffset"), QStringLiteral("120"));
    QCOMPARE(optical(), QStringLiteral("Optical Offset (to slot 1): 120 (carried over from %1)")
                            .arg(QDir::toNativeSeparators(WindowHarness::fixture("basic.log"))));
    h.openLog(WindowHarness::fixture("no_data.log"));
    h.openLog(WindowHarness::fixture("no_optical.log"));
    QCOMPARE(optical(), QStringLiteral("Optical Offset (to slot 1): 0 (no \"Optical\" line read; "
                                       "taken as 0)"));
    QVERIFY(h.errors.isEmpty());
}

// What the strip says about the results is said in the record too, below them: here the
// wrapped Deltas, the first ten slots named and the rest counted, as in the window.
void RecordTest::notesOnTheResultsAreKept()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    openCopyOf(h, "many_wrapped.log");
    const QStringList notes = w.findChild<MessageArea*>()->resultMessages();
    QCOMPARE(notes,
             QStringList({"Meas - Calc lies beyond 32 bits in slot 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 "
                          "and 2 more: its Delta has wrapped around.",
                          "The new value -294967175 lies outside -32768 to 65535: the hex word "
                          "shows only its low 16 bits."}));
    const QString record = h.folder.filePath(QStringLiteral("record.txt"));
    const QStringList lines = saveAndReadText(h, record).split(QLatin1Char('\n'));
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join('\n')));
    const qsizetype newValue = lines.indexOf(QRegularExpression(QStringLiteral("New Value .*")));
    QVERIFY(newValue > 0);
    QCOMPARE(lines.mid(newValue + 1, 2), QStringList({QStringLiteral("Note: ") + notes[0],
                                                      QStringLiteral("Note: ") + notes[1]}));
}

void RecordTest::changedCaptureIsNoted()
{
    WindowHarness h;
    h.start();
    const QString capture = openCopyOf(h, "basic.log");
    const QString sha = sha256Of(capture);
    {
        QFile file(capture);
        QVERIFY(file.open(QIODevice::Append));
        file.write("more capture\r\n");
    }
    const QString record = h.folder.filePath(QStringLiteral("record.txt"));
    const QString text = saveAndReadText(h, record);
    // The digest is of the bytes that were loaded, and the record says the file has changed.
    QVERIFY(text.contains(QStringLiteral("Capture SHA-256: ") + sha));
    QVERIFY(text.contains(QStringLiteral("On disk: CHANGED since it was loaded: now %1 bytes")
                              .arg(QFileInfo(capture).size())));
    QFile::remove(capture);
    QVERIFY(saveAndReadText(h, record).contains(
        QStringLiteral("On disk: missing since it was loaded")));
}

void RecordTest::formatFromNameOrType_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("pdf");
    const QString pdf = corvane::ui::pdfRecordFilter();
    const QString text = corvane::ui::textRecordFilter();
    QTest::newRow("pdf type") << "/r/record" << pdf << true;
    QTest::newRow("text type") << "/r/record" << text << false;
    QTest::newRow(".txt under the PDF type") << "/r/record.txt" << pdf << false;
    QTest::newRow(".PDF under the text type") << "/r/record.PDF" << text << true;
    QTest::newRow("other ending") << "/r/record.log" << text << false;
}

void RecordTest::formatFromNameOrType()
{
    QFETCH(QString, path);
    QFETCH(QString, filter);
    QFETCH(bool, pdf);
    QCOMPARE(corvane::ui::recordFormatFor(path, filter) == RecordFormat::Pdf, pdf);
}

void RecordTest::nameTypedInTheSystemDialog_data()
{
    // What the system's dialog returned under the type chosen, and the name the user typed.
    QTest::addColumn<QString>("returned");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    const QString pdf = corvane::ui::pdfRecordFilter();
    const QString text = corvane::ui::textRecordFilter();
    QTest::newRow(".txt under the PDF type") << "/r/W-manual.txt.pdf" << pdf << "/r/W-manual.txt";
    QTest::newRow(".pdf under the text type") << "/r/W-manual.pdf.txt" << text << "/r/W-manual.pdf";
    QTest::newRow(".PDF under the PDF type") << "/r/record.PDF.pdf" << pdf << "/r/record.PDF";
    QTest::newRow("no ending typed") << "/r/record.pdf" << pdf << "/r/record.pdf";
    QTest::newRow("the type's ending typed") << "/r/record.txt" << text << "/r/record.txt";
    QTest::newRow("the type's ending typed twice")
        << "/r/record.pdf.pdf" << pdf << "/r/record.pdf.pdf";
    QTest::newRow("another ending typed") << "/r/record.v2.pdf" << pdf << "/r/record.v2.pdf";
    QTest::newRow("not the type's ending added")
        << "/r/record.txt.pdf" << text << "/r/record.txt.pdf";
}

void RecordTest::nameTypedInTheSystemDialog()
{
    QFETCH(QString, returned);
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QCOMPARE(corvane::ui::typedRecordPath(returned, filter), typed);
}

void RecordTest::failedWriteLeavesNothing()
{
    WindowHarness h;
    h.start();
    h.openLog(WindowHarness::fixture("full_cassette.log"));
    const QStringList before = QDir(h.folder.path()).entryList(QDir::Files);

    // A folder that does not exist: the error box, no file.
    const QString missing = h.folder.filePath(QStringLiteral("no such folder/record.pdf"));
    saveWithKeys(h, {missing, RecordFormat::Pdf});
    QStringList errors = h.takeErrors();
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].startsWith(QStringLiteral("Cannot create file ")));
    QVERIFY(!QFileInfo::exists(missing));

#ifdef Q_OS_LINUX
    // A disk that fills up halfway through the PDF, played by a file size limit: the error
    // box, and neither the record nor a part of it is left.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 2000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString record = h.folder.filePath(QStringLiteral("record.pdf"));
    saveWithKeys(h, {record, RecordFormat::Pdf});
    setrlimit(RLIMIT_FSIZE, &old);
    errors = h.takeErrors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Cannot write file ")), qPrintable(errors[0]));
    QCOMPARE(QDir(h.folder.path()).entryList(QDir::Files), before);

    // An earlier record of that name stays as it was.
    saveWithKeys(h, {record, RecordFormat::Pdf});
    const QByteArray earlier = fileBytes(record);
    QVERIFY(earlier.size() > 2000);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    saveWithKeys(h, {record, RecordFormat::Pdf});
    setrlimit(RLIMIT_FSIZE, &old);
    errors = h.takeErrors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Cannot write file ")), qPrintable(errors[0]));
    QCOMPARE(fileBytes(record), earlier);
#endif
}

void RecordTest::neverWritesTheCapture()
{
    WindowHarness h;
    h.start();
    const QString capture = openCopyOf(h, "full_cassette.log");
    const QByteArray bytes = fileBytes(capture);
    for (const RecordFormat format : {RecordFormat::Pdf, RecordFormat::Text})
        saveWithKeys(h, {capture, format});
    const QStringList errors = h.takeErrors();
    QCOMPARE(errors.size(), 2);
    for (const QString& error : errors)
        QVERIFY2(error.startsWith(QStringLiteral("The record cannot be saved over the capture")),
                 qPrintable(error));
    QCOMPARE(fileBytes(capture), bytes);
}

// The capture's own file named another way (its short name here; a mapped drive and its network
// path, or a substituted drive, are others): refused as well, and the capture stays.
void RecordTest::neverWritesTheCaptureUnderAnotherName()
{
#ifndef Q_OS_WIN
    QSKIP("short names are Windows's");
#else
    WindowHarness h;
    h.start();
    const QString folder = h.folder.filePath(QStringLiteral("capture folder with a long name"));
    QVERIFY(QDir().mkpath(folder));
    const QString capture = folder + QStringLiteral("/full_cassette.log");
    QVERIFY(QFile::copy(WindowHarness::fixture("full_cassette.log"), capture));
    h.openLog(capture);
    const QByteArray bytes = fileBytes(capture);
    const std::wstring longName = QDir::toNativeSeparators(capture).toStdWString();
    wchar_t shortName[MAX_PATH];
    const DWORD length = GetShortPathNameW(longName.c_str(), shortName, MAX_PATH);
    QVERIFY(length > 0 && length < MAX_PATH);
    const QString other = QString::fromWCharArray(shortName, static_cast<int>(length));
    QVERIFY2(other.compare(QDir::toNativeSeparators(capture), Qt::CaseInsensitive) != 0,
             qPrintable(other));
    for (const RecordFormat format : {RecordFormat::Pdf, RecordFormat::Text})
        saveWithKeys(h, {other, format});
    const QStringList errors = h.takeErrors();
    QCOMPARE(errors.size(), 2);
    for (const QString& error : errors)
        QVERIFY2(error.startsWith(QStringLiteral("The record cannot be saved over the capture")),
                 qPrintable(error));
    QCOMPARE(fileBytes(capture), bytes);
#endif
}

// The digest arrives by a signal from the hashing thread, only for the capture loaded last;
// asked for before the thread is done, it is computed at once.
void RecordTest::hashOffTheGuiThread()
{
    using corvane::CaptureText;
    const QByteArray first(100000, 'a');
    const QByteArray second = first + "b";
    corvane::ui::CaptureHasher hasher;
    QSignalSpy hashed(&hasher, &corvane::ui::CaptureHasher::hashed);
    hasher.start(std::make_shared<const CaptureText>(CaptureText::fromBytes(first.toStdString())));
    hasher.start(std::make_shared<const CaptureText>(CaptureText::fromBytes(second.toStdString())));
    QTRY_COMPARE_WITH_TIMEOUT(hashed.count(), 1, 60000);
    QCOMPARE(hashed.at(0).at(0).toString(), sha256(second));
    QTest::qWait(50);
    QCOMPARE(hashed.count(), 1);
    QCOMPARE(hasher.digest(), sha256(second));

    const QByteArray large(30'000'000, 'x');
    hasher.start(std::make_shared<const CaptureText>(CaptureText::fromBytes(large.toStdString())));
    QCOMPARE(hasher.digest(), sha256(large));
    hasher.cancel();
    QCOMPARE(hasher.digest(), QString());
}

// A session's first bytes, in the runs of a text still growing, hash as those bytes in order
// while more arrive and the text fills block after block.
void RecordTest::hashOfRunsWhileMoreBytesArrive()
{
    auto text = std::make_shared<corvane::GrowingCaptureText>(64);
    QByteArray bytes;
    for (int line = 0; bytes.size() < 200000; ++line)
        bytes += "line " + QByteArray::number(line) + QByteArray(line % 90, 'x') + "\r\n";
    const qsizetype first = 150001;
    for (qsizetype at = 0; at < first; at += std::min<qsizetype>(977, first - at))
        text->append(bytes.mid(at, std::min<qsizetype>(977, first - at)).toStdString());
    corvane::ui::HashInput input{text->pieces(0, first), text, {}};
    QVERIFY(input.runs.size() > 100);
    corvane::ui::CaptureHasher hasher;
    QSignalSpy hashed(&hasher, &corvane::ui::CaptureHasher::hashed);
    hasher.start(input);
    for (qsizetype at = first; at < bytes.size(); at += 977)
        text->append(bytes.mid(at, 977).toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(hashed.count(), 1, 60000);
    QCOMPARE(hashed.at(0).at(0).toString(), sha256(bytes.left(first)));
    QCOMPARE(corvane::ui::runsDigest(input), sha256(bytes.left(first)));
}

// Pages of a capture lost while it was open (its file cut short after the lease ran out) read
// as zeros: their hash is not the loaded capture's, so the record says the digest is unknown.
void RecordTest::cutCaptureHasNoDigest()
{
#ifndef Q_OS_LINUX
    QSKIP("only Linux maps the capture");
#else
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    const QByteArray loaded = WindowHarness::fixtureBytes("full_cassette.log");
    corvane::setLeaseCallForTesting([](int, int) { return 0; }); // a lease the kernel never held
    const QString capture = h.openCapture(loaded);
    corvane::setLeaseCallForTesting({});
    QVERIFY(!capture.isEmpty());
    QVERIFY(w.captureLines()->mapped());
    QVERIFY(QFile::resize(capture, 0));

    const QString text = saveAndReadText(h, h.folder.filePath(QStringLiteral("record.txt")));
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join('\n')));
    QVERIFY(!text.contains(sha256(QByteArray(loaded.size(), '\0'))));
    // Saved before the hashing thread ran (as here, unless the machine stalls), the digest is
    // unknown; a digest finished before the cut is the loaded capture's.
    QVERIFY2(text.contains(QStringLiteral("Capture SHA-256: ") + unknownDigest + '\n') ||
                 text.contains(QStringLiteral("Capture SHA-256: ") + sha256(loaded) + '\n'),
             qPrintable(text));

    // The hashing thread, handed the cut capture, says the same.
    CaptureHasher hasher;
    QSignalSpy hashed(&hasher, &CaptureHasher::hashed);
    hasher.start(w.captureLines());
    QTRY_COMPARE_WITH_TIMEOUT(hashed.count(), 1, 60000);
    QCOMPARE(hashed.at(0).at(0).toString(), unknownDigest);
    QCOMPARE(hasher.digest(), unknownDigest);
    QVERIFY(w.captureLines()->damaged());
#endif
}

// The same Qt dialog as Open Log, saving: in the capture's folder with the suggested name,
// PDF first; choosing the text type changes the name's ending.
void RecordTest::saveDialogStartsAtTheSuggestion()
{
    QTemporaryDir folder;
    const QString suggested = folder.filePath(QStringLiteral("capture-record-2026-12-16.pdf"));
#ifdef Q_OS_WIN
    QVERIFY(!corvane::ui::makeRecordFileDialog(nullptr, suggested)
                 ->testOption(QFileDialog::DontUseNativeDialog));
#endif
    const auto dialog =
        corvane::ui::makeRecordFileDialog(nullptr, suggested, corvane::ui::DialogKind::QtOwn);
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    QCOMPARE(dialog->nameFilters(),
             QStringList({corvane::ui::pdfRecordFilter(), corvane::ui::textRecordFilter()}));
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
             QStringLiteral("capture-record-2026-12-16.pdf"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->selectNameFilter(corvane::ui::textRecordFilter());
    emit dialog->filterSelected(corvane::ui::textRecordFilter());
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
             QStringLiteral("capture-record-2026-12-16.txt"));
    QCOMPARE(corvane::ui::recordFormatFor(dialog->selectedFiles().value(0),
                                          dialog->selectedNameFilter()),
             RecordFormat::Text);
    dialog->reject();
}

// Ctrl+S with nothing to save says why in the strip, until a capture with rows loads.
void RecordTest::nothingToSaveSaysWhy()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    auto* area = part<MessageArea>(w, "pnlMessage");
    const auto pressCtrlS = [&] {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    };
    w.show();
    pressCtrlS();
    QCOMPARE(area->text(),
             QStringLiteral("Nothing to save yet: open a capture log with Open Log first."));
    QVERIFY(area->isVisible());
    h.openLog(WindowHarness::fixture("no_data.log"));
    QCOMPARE(area->text(),
             QStringLiteral("No cassette mapping data in this capture: no new value."));
    pressCtrlS();
    QVERIFY(area->text().endsWith(
        QStringLiteral("Nothing to save: this capture has no cassette mapping data.")));
    h.openLog(WindowHarness::fixture("header_without_rows.log"));
    pressCtrlS();
    QVERIFY(area->text().endsWith(
        QStringLiteral("Nothing to save: the mapping table of this capture has no rows.")));
    h.openLog(WindowHarness::fixture("basic.log"));
    QVERIFY(!area->text().contains(QStringLiteral("Nothing to save")));
    QVERIFY(h.errors.isEmpty());
}

void RecordTest::stripNamesTheRecordSaved_data()
{
    QTest::addColumn<QString>("name"); // in the test's folder; empty: the dialog cancelled
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<bool>("saved");
    QTest::newRow("text") << "record.txt" << false << true;
    QTest::newRow("PDF") << "record.pdf" << true << true;
    QTest::newRow("cancelled") << "" << false << false;
    QTest::newRow("a folder that is not there") << "gone/record.txt" << false << false;
}

// Ctrl+S says in the strip where the record went, until the next capture; a cancelled or
// failed one says nothing of the kind.
void RecordTest::stripNamesTheRecordSaved()
{
    QFETCH(QString, name);
    QFETCH(bool, pdf);
    QFETCH(bool, saved);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    openCopyOf(h, "basic.log");
    const QString path = name.isEmpty() ? QString() : h.folder.filePath(name);
    w.setRecordChooser([&](QWidget*, const QString&) {
        return RecordTarget{path, pdf ? RecordFormat::Pdf : RecordFormat::Text};
    });
    auto* area = part<MessageArea>(w, "pnlMessage");
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    const QString note = QStringLiteral("Record saved: %1").arg(QDir::toNativeSeparators(path));
    if (saved) {
        QVERIFY(QFileInfo(path).isFile());
        QVERIFY2(area->text().endsWith(note), qPrintable(area->text()));
        QCOMPARE(area->text().count(QStringLiteral("Record saved")), 1);
        // A tick leaves it; the next capture takes it away.
        QVERIFY(setTicked(w, 2));
        QVERIFY(area->text().endsWith(note));
        h.openLog(WindowHarness::fixture("two_tables.log"));
    } else if (!name.isEmpty()) {
        QCOMPARE(h.takeErrors().size(), 1);
    }
    QVERIFY2(!area->text().contains(QStringLiteral("Record saved")), qPrintable(area->text()));
    QVERIFY(h.errors.isEmpty());
}

// Save Record can be seen: a button in the bottom panel, enabled with the command, that moves
// none of the other controls there and overlaps none.
void RecordTest::saveRecordButton()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt(QSize(800, 500)));
    auto* button = part<QPushButton>(w, "btnSaveRecord");
    QVERIFY(button->isVisible());
    QVERIFY(!button->isEnabled());
    QCOMPARE(btnOpen(w)->geometry(), QRect(15, 5, 85, 25));
    QCOMPARE(btnClose(w)->x(), pnlBottom(w)->width() - 90);
    const QList<QPushButton*> buttons = pnlBottom(w)->findChildren<QPushButton*>();
    for (const QPushButton* a : buttons)
        for (const QPushButton* b : buttons)
            QVERIFY2(a == b || !a->isVisible() || !b->isVisible() ||
                         !a->geometry().intersects(b->geometry()),
                     qPrintable(a->objectName() + " " + b->objectName()));
    h.openLog(WindowHarness::fixture("basic.log"));
    QVERIFY(button->isEnabled());
    bool asked = false;
    w.setRecordChooser([&](QWidget*, const QString&) {
        asked = true;
        return RecordTarget{};
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(asked);
    // It follows Close when the window widens.
    w.resize(900, 500);
    QTRY_COMPARE(btnClose(w)->x(), pnlBottom(w)->width() - 90);
    QVERIFY(button->geometry().right() < btnClose(w)->x());
    QVERIFY(button->x() > btnOpen(w)->geometry().right());
}

// The dialog starts in the folder of the last record saved, also after a restart; the folder
// is kept in Corvane.ini under a key of its own.
void RecordTest::saveDialogStartsWhereTheLastRecordWent()
{
    WindowHarness h;
    h.start();
    QVERIFY(QDir(h.folder.path()).mkdir(QStringLiteral("records")));
    const QString records = h.folder.filePath(QStringLiteral("records"));
    openCopyOf(h, "basic.log");
    QString suggested;
    saveAndReadText(h, records + QStringLiteral("/first.txt"), &suggested);
    QCOMPARE(QFileInfo(suggested).absolutePath(), QFileInfo(h.capturePath()).absolutePath());
    saveAndReadText(h, records + QStringLiteral("/second.txt"), &suggested);
    QCOMPARE(QFileInfo(suggested).absolutePath(), QFileInfo(records).absoluteFilePath());
    QCOMPARE(QFileInfo(suggested).fileName().left(13), QStringLiteral("basic-record-"));
    h.exit();
    QVERIFY(h.readIni().contains("RecordDir="));

    h.start();
    openCopyOf(h, "basic.log");
    saveAndReadText(h, records + QStringLiteral("/third.txt"), &suggested);
    QCOMPARE(QFileInfo(suggested).absolutePath(), QFileInfo(records).absoluteFilePath());
    // A folder that is gone gives the capture's folder again.
    h.exit();
    QVERIFY(QDir(records).removeRecursively());
    h.start();
    openCopyOf(h, "basic.log");
    saveAndReadText(h, h.folder.filePath(QStringLiteral("fourth.txt")), &suggested);
    QCOMPARE(QFileInfo(suggested).absolutePath(), QFileInfo(h.folder.path()).absoluteFilePath());
    QVERIFY(h.errors.isEmpty());
}

// The text record ends its lines as the system's text files do: CR LF on Windows.
void RecordTest::textRecordLineEnds()
{
    WindowHarness h;
    h.start();
    openCopyOf(h, "basic.log");
    const QString record = h.folder.filePath(QStringLiteral("record.txt"));
    saveWithKeys(h, {record, RecordFormat::Text});
    const QByteArray bytes = fileBytes(record);
    QVERIFY(bytes.endsWith('\n'));
    const auto lineFeeds = bytes.count('\n');
    QVERIFY(lineFeeds > 10);
#ifdef Q_OS_WIN
    QCOMPARE(bytes.count("\r\n"), lineFeeds);
#else
    QCOMPARE(bytes.count('\r'), 0);
#endif
}

// A table far larger than one write, whose widest cells come near its end: the record holds the
// fields, a blank line and then exactly the table, every column right-aligned to the widest
// text of the whole table.
void RecordTest::bigTableTextRecordIsExact()
{
    constexpr int rowCount = 6000;
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // Near the end, a measured slot of many more digits widens two columns.
    QVERIFY(!h.openCapture(tableCapture(rowCount, rowCount - 3)).isEmpty());
    QVERIFY(setTicked(w, rowCount - 2));

    QList<QStringList> table = gridRows(w);
    QCOMPARE(table.size(), rowCount);
    QStringList headings;
    for (const char* heading : corvane::slotColumnHeadings)
        headings << QString::fromLatin1(heading);
    table.prepend(headings);
    QList<qsizetype> widths(headings.size(), 0);
    for (const QStringList& cells : table)
        for (qsizetype c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], cells[c].size());
#ifdef Q_OS_WIN
    const QByteArray lineEnd = "\r\n";
#else
    const QByteArray lineEnd = "\n";
#endif
    QByteArray expected;
    for (const QStringList& cells : table) {
        QStringList aligned;
        for (qsizetype c = 0; c < cells.size(); ++c)
            aligned << cells[c].rightJustified(widths[c]);
        expected += aligned.join(QStringLiteral("  ")).toUtf8() + lineEnd;
    }
    QVERIFY(expected.size() > 4 * 64 * 1024);

    const QString record = h.folder.filePath(QStringLiteral("record.txt"));
    saveWithKeys(h, {record, RecordFormat::Text});
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join('\n')));
    const QByteArray bytes = fileBytes(record);
    QVERIFY(bytes.endsWith(expected));
    // Before the table: the title, a blank line, the fields and a blank line.
    const QByteArray head = bytes.chopped(expected.size());
    QVERIFY(head.startsWith("Service record of a ThruBeamOffset calculation" + lineEnd + lineEnd));
    QVERIFY(head.endsWith(lineEnd + lineEnd));
    QCOMPARE(head.count(lineEnd), 2 + 12 + 1);
    // Slot 1 is ticked from the start.
    QVERIFY(head.contains("\nTicked slots: 1, " + QByteArray::number(rowCount - 1) + " (2 of " +
                          QByteArray::number(rowCount) + ")" + lineEnd));
}

// A value of the PDF record breaks between words, and anywhere in a word longer than a line,
// but never inside a date and time.
void RecordTest::pdfValueKeepsDatesWhole()
{
    QImage page(2000, 2000, QImage::Format_RGB32);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    const QString dateTime = QStringLiteral("2026-12-16 07:12:03 UTC+00:00");
    const QString value =
        QStringLiteral("CHANGED since it was loaded: now 123456 bytes, modified ") + dateTime;
    const QFontMetricsF metrics(font, &page);
    const double dateWidth = metrics.horizontalAdvance(dateTime);
    for (const double width : {dateWidth + 2, dateWidth * 1.3, dateWidth * 1.8}) {
        const corvane::ui::WrappedText wrapped(value, font, width, &page);
        const QStringList lines = wrapped.lines();
        QVERIFY(lines.size() >= 2);
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const QString& line) { return line.contains(dateTime); }),
                 qPrintable(lines.join('|')));
        QCOMPARE(lines.join(QString()).remove(' '), QString(value).remove(' '));
    }
    // A path without spaces still wraps within the width.
    const QString path = QStringLiteral("C:\\Captures\\") + QString(80, QLatin1Char('x'));
    const corvane::ui::WrappedText wrapped(path, font, 300, &page);
    QVERIFY(wrapped.lines().size() > 1);
    for (const QString& line : wrapped.lines())
        QVERIFY(metrics.horizontalAdvance(line) <= 300);
}

QTEST_MAIN(RecordTest)
#include "RecordTest.moc"
