// The help view: decoding the Windows-1252 document, its look, and where links may lead.
#include "HelpView.h"
#include "HelpFile.h"
#include "HtmlCharset.h"
#include "Windows1252.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace corvane::ui;

namespace {

// Hands back the path so that the call can stand where a path is wanted. It comes back even if the
// file could not be written, and the test then fails on the content.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The help document as the program writes it next to itself.
QString writeHelpDocument(const QTemporaryDir& dir)
{
    // Going through ensureHelpFile() gives the view the same bytes a user's copy has, final line
    // break included, rather than the bare resource.
    const QString path = helpFilePath(dir.path());
    ensureHelpFile(path, embeddedHelpResource, [](const QString&) {});
    return path;
}

// The character format at the start of the first block whose text begins with `start`.
QTextCharFormat formatOfBlock(const QTextDocument* document, const QString& start)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text().startsWith(start)) {
            QTextCursor cursor(block);
            // charFormat() describes the character before the cursor, so one step to the right
            // makes it report the first character of the block.
            cursor.movePosition(QTextCursor::NextCharacter);
            return cursor.charFormat();
        }
    }
    // The empty format has no font size or weight set, so the comparisons in documentLook() fail
    // when a paragraph is missing.
    return {};
}

} // namespace

class HelpViewTest : public QObject
{
    Q_OBJECT

private slots:
    void decodesWindows1252_data();
    void decodesWindows1252();
    void findsDeclaredCharset_data();
    void findsDeclaredCharset();
    void documentShowsCurlyQuotes();
    void documentWording_data();
    void documentWording();
    void documentLook();
    void otherCharsetsKeepQtDecoding();
    void links_data();
    void links();
    void linkWithinPageScrolls();
};

void HelpViewTest::decodesWindows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("curly quotes") << QByteArray("\x93Open Log\x94")
                                  << QStringLiteral("\u201cOpen Log\u201d");
    // The literal is split before "a", which is a hex digit and would otherwise be taken into the
    // escape.
    QTest::newRow("single quotes") << QByteArray("\x91"
                                                 "a\x92")
                                   << QStringLiteral("\u2018a\u2019");
    QTest::newRow("euro, dashes") << QByteArray("\x80\x96\x97")
                                  << QStringLiteral("\u20ac\u2013\u2014");
    // Windows-1252 assigns nothing to these five bytes. They are expected to come out as the
    // control characters of the same number, so one byte still gives one character and none
    // becomes a replacement character.
    QTest::newRow("unassigned bytes")
        << QByteArray("\x81\x8d\x8f\x90\x9d") << QStringLiteral("\u0081\u008d\u008f\u0090\u009d");
    // From 0xA0 upwards byte and code point are equal: 0xE9 becomes U+00E9.
    QTest::newRow("latin-1 half") << QByteArray("caf\xe9 \xa0\xff")
                                  << QStringLiteral("caf\u00e9 \u00a0\u00ff");
    // The length is given because the constructor would otherwise stop at the NUL; the expected
    // text is joined from parts for the same reason.
    QTest::newRow("ascii and nul")
        << QByteArray("A\0z", 3) << QString(QStringLiteral("A") + QChar(0) + QStringLiteral("z"));
}

void HelpViewTest::decodesWindows1252()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(windows1252::decode(bytes), text);
}

void HelpViewTest::findsDeclaredCharset_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<bool>("windows1252");
    QTest::newRow("http-equiv")
        << QByteArray(
               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">")
        << QByteArray("windows-1252") << true;
    QTest::newRow("html5, upper case")
        << QByteArray("<META CHARSET=\"Windows-1252\">") << QByteArray("windows-1252") << true;
    // The label is returned as written, in lower case, and only isWindows1252Label() treats it as
    // Windows-1252, as browsers do.
    QTest::newRow("latin-1 means 1252")
        << QByteArray("<meta charset='iso-8859-1'>") << QByteArray("iso-8859-1") << true;
    // Covers two things at once: a label without quotes, and blanks around the equals sign.
    QTest::newRow("unquoted, spaced")
        << QByteArray("<meta content=text/html;charset = cp1252>") << QByteArray("cp1252") << true;
    QTest::newRow("utf-8") << QByteArray("<meta charset=\"utf-8\">") << QByteArray("utf-8")
                           << false;
    // The word in running text is no declaration. The resulting empty label must not count as
    // Windows-1252.
    QTest::newRow("none") << QByteArray("<html><p>charset is a word</p>") << QByteArray() << false;
    // After 1100 blanks the declaration lies beyond the part of the document that is searched, so
    // it is treated as absent.
    QTest::newRow("too late") << QByteArray(1100, ' ') + "<meta charset=\"windows-1252\">"
                              << QByteArray() << false;
}

void HelpViewTest::findsDeclaredCharset()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, charset);
    QFETCH(bool, windows1252);
    // The two functions are checked as they work in a chain: the label expected from the first is
    // the input of the second.
    QCOMPARE(declaredHtmlCharset(html), charset);
    QCOMPARE(isWindows1252Label(charset), windows1252);
}

void HelpViewTest::documentShowsCurlyQuotes()
{
    QTemporaryDir dir;
    HelpView view;
    const QString path = writeHelpDocument(dir);
    view.showFile(path);
    // Decoded by the view itself, not left to codecs a Qt build may lack.
    QCOMPARE(view.loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(path)).userType(),
             int(QMetaType::QString));
    const QString text = view.toPlainText();
    QVERIFY(text.contains(QChar(0x201C)));
    QVERIFY(text.contains(QChar(0x201D)));
    // The replacement character is what a decoder leaves for bytes it cannot read, so it must not
    // occur anywhere in the text.
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
    QCOMPARE(view.documentTitle(), QStringLiteral("Corvane Calculator"));
}

void HelpViewTest::documentWording_data()
{
    // One sentence per row, so that a failure names the passage that changed.
    QTest::addColumn<QString>("sentence");
    QTest::newRow("heading") << QStringLiteral("Corvane Calculator");
    QTest::newRow("purpose") << QStringLiteral(
        "Use this utility to calculate the value of the \u201cThruBeamSensorOffset\u201d "
        "parameter in the EG Commander file \u201cC:\\Comander\\EG_Root\\Machine\\MH.dat\u201d.");
    QTest::newRow("applications note") << QStringLiteral(
        "Electroglas applications note titled \u201cOWS System Optimization using the "
        "A14B PCB debug port (J611)\u201d.");
    QTest::newRow("capture") << QStringLiteral(
        "After connecting to the prober A14 pcb, capture the data displayed in the "
        "terminal application to a text file. This capture file is what the utility "
        "processes.");
    QTest::newRow("open log") << QStringLiteral(
        "Click on the button \u201cOpen Log\u201d and select the capture file to examine. "
        "Immediately, the program will load the capture file into the memo space on the "
        "\u201cInput\u201d page. The file is examined from back-to-front, so the last "
        "cassette mapping data in the file is used. The memo displays the mapping data "
        "section of the file.");
    QTest::newRow("output") << QStringLiteral(
        "Selecting the \u201cOutput\u201d page will show a spreadsheet-like layout of data "
        "from the file. You may select which slots to use in determining the calculations "
        "by clicking in the selection box at the far left of each line. A click in the box "
        "(or the space bar on it) counts at once, and the results follow immediately.");
}

void HelpViewTest::documentWording()
{
    QFETCH(QString, sentence);
    QTemporaryDir dir;
    HelpView view;
    view.showFile(writeHelpDocument(dir));
    // Line breaks and double blanks in the view are reduced to single spaces, since the expected
    // sentences are written on one line.
    QVERIFY2(view.toPlainText().simplified().contains(sentence), qPrintable(sentence));
}

void HelpViewTest::documentLook()
{
    QTemporaryDir dir;
    HelpView view;
    view.showFile(writeHelpDocument(dir));
    QTextDocument* document = view.document();

    const QTextCharFormat heading = formatOfBlock(document, QStringLiteral("Corvane Calculator"));
    // Sizes, weight and colour are read from the loaded document, so these checks need no window
    // on screen.
    QCOMPARE(heading.fontPointSize(), 16.0);
    QCOMPARE(heading.fontWeight(), int(QFont::Bold));
    QCOMPARE(heading.foreground().color(), QColor(0x00, 0x80, 0x80));

    const QTextCharFormat purpose = formatOfBlock(document, QStringLiteral("Use this utility"));
    QCOMPARE(purpose.fontFamilies().toStringList().value(0), QStringLiteral("Tahoma"));
    QCOMPARE(purpose.fontPointSize(), 10.0);
    // Three paragraphs are picked by their opening words; they share the family of the purpose
    // paragraph but are one point smaller.
    for (const QString& start : {QStringLiteral("The procedure"), QStringLiteral("Click on"),
                                 QStringLiteral("Selecting the")}) {
        const QTextCharFormat body = formatOfBlock(document, start);
        QCOMPARE(body.fontFamilies().toStringList().value(0), QStringLiteral("Tahoma"));
        QCOMPARE(body.fontPointSize(), 9.0);
    }

    // Only the "O" of "Open Log" is underlined.
    const QTextCursor found = document->find(QStringLiteral("Open Log"));
    QVERIFY(!found.isNull());
    QTextCursor letter(document);
    // The format belongs to the character before the cursor: if "Open Log" starts at 100, position
    // 101 reads the "O" and position 102 below reads the "p".
    letter.setPosition(found.selectionStart() + 1);
    QVERIFY(letter.charFormat().fontUnderline());
    letter.setPosition(found.selectionStart() + 2);
    QVERIFY(!letter.charFormat().fontUnderline());
}

void HelpViewTest::otherCharsetsKeepQtDecoding()
{
    QTemporaryDir dir;
    // Each curly quote takes three bytes here. Read as Windows-1252, the bytes E2 80 9C would show
    // as three separate characters, so the comparison fails if the view decodes every page that
    // way.
    const QString path = writeFile(dir, QStringLiteral("utf8.htm"),
                                   "<html><head><meta charset=\"utf-8\"></head><body>"
                                   "\xe2\x80\x9cquoted\xe2\x80\x9d caf\xc3\xa9</body></html>");
    HelpView view;
    view.showFile(path);
    QCOMPARE(view.toPlainText(), QStringLiteral("\u201cquoted\u201d caf\u00e9"));
}

void HelpViewTest::links_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("opened");
    QTest::newRow("http") << QStringLiteral("http://www.example.org/a14") << true;
    QTest::newRow("https") << QStringLiteral("https://www.example.org/") << true;
    QTest::newRow("mailto") << QStringLiteral("mailto:service@example.org") << true;
    // Schemes do not depend on case; QUrl turns this one into lower case.
    QTest::newRow("HTTPS upper case") << QStringLiteral("HTTPS://www.example.org/") << true;
    QTest::newRow("local program") << QStringLiteral("file:///usr/bin/xterm") << false;
    QTest::newRow("relative program") << QStringLiteral("corvane") << false;
    QTest::newRow("other page") << QStringLiteral("other.htm") << false;
    // Parsed as a URL, the drive letter becomes a scheme named "c", which is not among those
    // handed out.
    QTest::newRow("windows path") << QStringLiteral("C:/Windows/notepad.exe") << false;
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("ftp") << QStringLiteral("ftp://ftp.example.org/") << false;
    QTest::newRow("custom scheme") << QStringLiteral("ms-settings:display") << false;
}

void HelpViewTest::links()
{
    QFETCH(QString, href);
    QFETCH(bool, opened);
    QTemporaryDir dir;
    // The target of the "other page" row really exists, so staying on the help page there is a
    // decision of the view and not a failed load.
    writeFile(dir, QStringLiteral("other.htm"), "<html><body>other page</body></html>");
    const QString path = writeFile(
        dir, QStringLiteral("Corvane.htm"),
        QStringLiteral("<html><body><p><a href=\"%1\">follow this link</a></p></body></html>")
            .arg(href)
            .toUtf8());

    HelpView view;
    QList<QUrl> handedOut;
    // Collects the addresses in place of opening them, so no browser or mail program starts during
    // the test.
    view.setUrlOpener([&handedOut](const QUrl& url) {
        handedOut << url;
        return true;
    });
    view.resize(400, 200);
    view.show();
    // The click needs a view that is laid out on screen, or the rectangle taken from the cursor
    // would not match where the link is drawn.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.showFile(path);
    const QUrl page = view.source();

    // Click into the middle of the link.
    const QTextCursor link = view.document()->find(QStringLiteral("follow"));
    QVERIFY(!link.isNull());
    // The cursor found sits at the end of "follow", which lies inside the link and not at its
    // edge. The rectangle is in viewport coordinates, so the click goes to the viewport.
    const QPoint at = view.cursorRect(link).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);

    QCOMPARE(handedOut.size(), opened ? 1 : 0);
    // The list is empty in the rows that open nothing, and first() may not be called on an empty
    // list.
    if (opened)
        QCOMPARE(handedOut.first(), QUrl(href));
    // The view never leaves the help page.
    QCOMPARE(view.source(), page);
    QVERIFY(view.toPlainText().contains(QStringLiteral("follow this link")));
}

void HelpViewTest::linkWithinPageScrolls()
{
    QTemporaryDir dir;
    QByteArray html = "<html><body><p><a href=\"#end\">to the end</a></p>";
    // Eighty paragraphs in a view 150 pixels high put the target far below the visible part, so
    // reaching it has to move the scroll bar.
    for (int i = 0; i < 80; ++i)
        html += "<p>line</p>";
    html += "<p><a name=\"end\"></a>the end</p></body></html>";
    const QString path = writeFile(dir, QStringLiteral("Corvane.htm"), html);

    HelpView view;
    int opened = 0;
    view.setUrlOpener([&opened](const QUrl&) {
        ++opened;
        return true;
    });
    view.resize(300, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.showFile(path);
    // Starting from the top makes any later value above 0 the work of the click.
    QCOMPARE(view.verticalScrollBar()->value(), 0);

    const QTextCursor link = view.document()->find(QStringLiteral("to the"));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(link).center());
    QVERIFY(view.verticalScrollBar()->value() > 0);
    // A link to a place on the same page is followed by the view itself and is not passed to the
    // opener.
    QCOMPARE(opened, 0);
}

// Unlike the tests of the help file, these create widgets and therefore need a full QApplication.
QTEST_MAIN(HelpViewTest)
#include "HelpViewTest.moc"
