// The pictures embedded in the program and the Windows icon file.
#include "Resources.h"

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QTest>

using namespace corvane::ui;

class PicturesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests, so the embedded pictures are registered
    // before any path is read.
    void initTestCase() { resources::init(); }
    void pictures_data();
    void pictures();
    void badgeHas256Colours();
    void icons();
    void windowsIconFile();
};

void PicturesTest::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("badge") << resources::badge << QByteArray("bmp") << QSize(190, 71);
    QTest::newRow("sensor hardware")
        << resources::sensorPicture << QByteArray("jpeg") << QSize(604, 240);
    QTest::newRow("open log 16") << resources::openLog16 << QByteArray("png") << QSize(16, 16);
    QTest::newRow("open log 32") << resources::openLog32 << QByteArray("png") << QSize(32, 32);
}

void PicturesTest::pictures()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QImageReader reader(path);
    // The format is asked for before read(), while the reader still stands at the picture;
    // afterwards it may no longer report one.
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    // Reports the reader's own error text before a failed read could show up as a mere size
    // mismatch.
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
}

void PicturesTest::badgeHas256Colours()
{
    const QImage badge(resources::badge);
    // Indexed8 means that each pixel is an index into a colour table, so decoding must not have
    // turned the badge into true colour.
    QCOMPARE(badge.format(), QImage::Format_Indexed8);
    QVERIFY(badge.colorCount() <= 256);
}

void PicturesTest::icons()
{
    const QIcon icon = resources::applicationIcon();
    // QIcon does not enlarge pictures: without one of at least 256 pixels, the largest request
    // would come back smaller.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        QCOMPARE(icon.pixmap(QSize(size, size)).size(), QSize(size, size));
    QVERIFY(!resources::openLogIcon().pixmap(QSize(16, 16)).isNull());
    // The button picture has a see-through background.
    QVERIFY(QImage(resources::openLog16).hasAlphaChannel());
}

void PicturesTest::windowsIconFile()
{
    // Read from the resource folder on disk, not from the pictures embedded in the program.
    QImageReader reader(QStringLiteral(CORVANE_RESOURCES_DIR "/corvane.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    QList<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        // Each picture must be square, so its width alone can stand for its size in the list.
        QCOMPARE(image.width(), image.height());
        sizes << image.width();
    }
    // Comparing the whole list fixes the number and order of the pictures too; a file with none
    // leaves it empty and fails here.
    QCOMPARE(sizes, (QList<int>{16, 24, 32, 48, 256}));
}

QTEST_MAIN(PicturesTest)
#include "PicturesTest.moc"
