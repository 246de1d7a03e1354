// Draws the program's pictures: the About box badge and its pale picture of sensor hardware,
// the Open Log button picture and the application icon. Everything is drawn here from shapes;
// the results are committed in resources/ so a build needs none of this.
//
//   corvane-makeart OUTPUT_DIR        (run with QT_QPA_PLATFORM=offscreen on a headless machine)

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Paints a fixed set of pictures with QPainter and writes them below one output directory. main
// calls the painters in turn; each returns a finished QImage that goes through save, and the
// results are joined into the exit code. The draw helpers paint on a painter their caller has
// opened; drawWafer restores its state, while the cassette, sensor and board helpers leave their
// own pen and brush set, so a caller sets its own before drawing on. The badge is also reduced by
// toPalette, and some of the icon images are packed a second time by iconFile.
const QColor kTeal(0x00, 0x80, 0x80);
const QColor kDarkTeal(0x00, 0x4d, 0x55);
const QColor kBeam(0xe0, 0x20, 0x20);

// A quality of -1 leaves the setting to Qt's image writer. A failure is reported here on stderr,
// so the caller only has to keep the returned flag.
bool save(const QImage& image, const QString& path, const char* format, int quality = -1)
{
    if (image.save(path, format, quality))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

QFont font(const QString& family, qreal pixels, bool bold = false)
{
    QFont f(family);
    // Sized in pixels, not points, so the text keeps its place in the fixed boxes whatever the
    // screen's resolution.
    f.setPixelSize(qRound(pixels));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// A wafer seen from above: a silicon disc with a flat at the bottom and, when large enough,
// its grid of dies.
void drawWafer(QPainter& p, const QPointF& centre, qreal radius, bool dies)
{
    // Paired with the restore at the end: pen, brush and above all the clip set for the dies must
    // not reach what the caller draws next.
    p.save();
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    QPainterPath cut;
    // y grows downwards, so the flat lies 0.86 of the radius below the centre: 20.64 pixels for
    // the badge's radius of 24. The rectangle cut away starts there and is a full radius high,
    // enough to reach past the disc's lowest point.
    const qreal flat = radius * 0.86;
    cut.addRect(QRectF(centre.x() - radius, centre.y() + flat, 2 * radius, radius));
    disc = disc.subtracted(cut);

    // The light comes from the upper left. The disc's far edge is about 1.53 radii from the
    // shifted centre, so a gradient 1.5 radii long reaches its darkest colour just there.
    QRadialGradient shine(centre - QPointF(radius * 0.35, radius * 0.4), radius * 1.5);
    shine.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    shine.setColorAt(0.6, QColor(0xb8, 0xc4, 0xd4));
    shine.setColorAt(1, QColor(0x8a, 0x98, 0xae));
    p.setPen(QPen(QColor(0x50, 0x5c, 0x70), qMax<qreal>(1.0, radius / 24)));
    p.setBrush(shine);
    p.drawPath(disc);

    if (dies) {
        // The grid lines below run across the whole square around the disc; the clip trims them to
        // the round edge and the flat.
        p.setClipPath(disc);
        p.setPen(QPen(QColor(0x6a, 0x7a, 0x92, 150), qMax<qreal>(0.6, radius / 60)));
        // The square is 7.2 steps wide, so eight lines are drawn each way, the first on its left
        // or top edge.
        const qreal step = radius / 3.6;
        for (qreal x = centre.x() - radius; x <= centre.x() + radius; x += step)
            p.drawLine(QPointF(x, centre.y() - radius), QPointF(x, centre.y() + radius));
        for (qreal y = centre.y() - radius; y <= centre.y() + radius; y += step)
            p.drawLine(QPointF(centre.x() - radius, y), QPointF(centre.x() + radius, y));
    }
    p.restore();
}

// The image with at most 256 colours: the averages of its 256 most used colour buckets (five
// bits a channel), each pixel then taking the nearest of them.
QImage toPalette(const QImage& image)
{
    struct Bucket
    {
        // Sums of the full channel values, not of the rounded key, so the average is a finer
        // colour than the bucket's corner. 64 bits leave room for many pixels.
        qint64 count = 0, red = 0, green = 0, blue = 0;
    };
    QHash<QRgb, Bucket> buckets;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Clearing the low three bits groups near colours: 0x1f and 0x1a both fall under 0x18.
            // A key seen for the first time gets a Bucket of zeros.
            Bucket& b = buckets[qRgb(qRed(c) & 0xF8, qGreen(c) & 0xF8, qBlue(c) & 0xF8)];
            ++b.count;
            b.red += qRed(c);
            b.green += qGreen(c);
            b.blue += qBlue(c);
        }
    }
    QList<Bucket> used = buckets.values();
    std::sort(used.begin(), used.end(),
              [](const Bucket& a, const Bucket& b) { return a.count > b.count; });
    QList<QRgb> table;
    // first() must not be asked for more than the list holds, hence the minimum. The divisions are
    // sound because a bucket exists only once a pixel was counted in it.
    for (const Bucket& b : used.first(qMin<qsizetype>(used.size(), 256)))
        table << qRgb(int(b.red / b.count), int(b.green / b.count), int(b.blue / b.count));
    return image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

// The About box badge: 190 by 71, reduced to 256 colours and saved as a bitmap.
QImage badge()
{
    QImage image(190, 71, QImage::Format_RGB32);
    // The bitmap has no transparency: this grey stays visible outside the card's rounded corners.
    image.fill(QColor(0xd4, 0xd0, 0xc8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The half pixels make the one-pixel outline cover whole pixels: centred on 1.5 it fills 1 to
    // 2, and on the right, at 188.5, it fills 188 to 189.
    const QRectF card(1.5, 1.5, 187, 68);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, QColor(0x1f, 0x9a, 0x9a));
    fill.setColorAt(1, kDarkTeal);
    p.setPen(QPen(QColor(0x00, 0x33, 0x38), 1));
    p.setBrush(fill);
    p.drawRoundedRect(card, 9, 9);

    drawWafer(p, QPointF(36, 35.5), 24, true);
    // The thru-beam crossing the wafer's edge.
    p.setPen(QPen(kBeam, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 17), QPointF(66, 17));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    // The two heads are painted after the beam and hide its ends: it runs from 6 to 66, they cover
    // 4 to 10 and 62 to 68.
    p.drawRect(QRectF(4, 12, 6, 10));
    p.drawRect(QRectF(62, 12, 6, 10));

    p.setPen(QColor(0xe8, 0xf6, 0xf6));
    p.setFont(font(QStringLiteral("Liberation Sans"), 11));
    p.drawText(QRectF(70, 8, 114, 14), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("made for the A14 port"));
    p.setPen(Qt::white);
    p.setFont(font(QStringLiteral("Liberation Serif"), 27, true));
    p.drawText(QRectF(70, 20, 114, 30), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Corvane"));
    p.setPen(QColor(0xff, 0xe0, 0x8a));
    p.setFont(font(QStringLiteral("Liberation Sans"), 11, true));
    p.drawText(QRectF(70, 50, 114, 14), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("thru-beam offset"));
    // Painting has to be finished before toPalette reads the pixels.
    p.end();
    return toPalette(image);
}

// A wafer cassette seen from the side: 25 shelves, most holding a wafer.
void drawCassette(QPainter& p, const QRectF& box)
{
    p.setPen(QPen(QColor(0x4a, 0x55, 0x66), 2));
    p.setBrush(QColor(0xc9, 0xd2, 0xdd));
    p.drawRoundedRect(box, 4, 4);
    const QRectF inner = box.adjusted(12, 10, -12, -10);
    p.setBrush(QColor(0xe9, 0xee, 0xf3));
    p.drawRect(inner);
    // For the 176 high box used here the inside is 156 high, so a shelf gets 6.24 pixels.
    const qreal pitch = inner.height() / 25;
    for (int slot = 0; slot < 25; ++slot) {
        const qreal y = inner.top() + pitch * (slot + 0.5);
        p.setPen(QPen(QColor(0x80, 0x8c, 0x9c), 1));
        p.drawLine(QPointF(inner.left(), y), QPointF(inner.left() + 10, y));
        p.drawLine(QPointF(inner.right() - 10, y), QPointF(inner.right(), y));
        // Leaves slots 3, 10, 17 and 24 empty, counted from 0 at the top. The shelf's two stubs
        // are drawn before this test, so an empty slot still shows them.
        if (slot % 7 == 3)
            continue; // an empty slot
        p.setPen(QPen(QColor(0x5d, 0x6b, 0x80), 1.6));
        p.drawLine(QPointF(inner.left() + 4, y - 1.2), QPointF(inner.right() - 4, y - 1.2));
    }
}

// A sensor head: a block with a lens facing `towards`.
void drawSensor(QPainter& p, const QRectF& body, bool lensRight)
{
    QLinearGradient metal(body.topLeft(), body.bottomLeft());
    metal.setColorAt(0, QColor(0x9a, 0xa4, 0xb0));
    metal.setColorAt(1, QColor(0x4e, 0x58, 0x66));
    p.setPen(QPen(QColor(0x30, 0x36, 0x40), 1.5));
    p.setBrush(metal);
    p.drawRoundedRect(body, 3, 3);
    // The lens is centred on the body's edge, so half of its 5 pixel radius circle sticks out;
    // sensorHardware starts and ends its beam at those outer points.
    const qreal lensX = lensRight ? body.right() : body.left();
    p.setBrush(QColor(0x30, 0x30, 0x38));
    p.drawEllipse(QPointF(lensX, body.center().y()), 5, 5);
    // Its cable.
    p.setPen(QPen(QColor(0x40, 0x40, 0x48), 3, Qt::SolidLine, Qt::RoundCap));
    // drawPath would otherwise fill the area between the cable's curve and its closing line with
    // the lens colour.
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(body.center().x(), body.bottom());
    cable.cubicTo(body.center().x(), body.bottom() + 40, body.center().x() + 30, body.bottom() + 30,
                  body.center().x() + 40, body.bottom() + 70);
    p.drawPath(cable);
}

// A circuit board with chips, a connector and traces.
void drawBoard(QPainter& p, const QRectF& board)
{
    p.setPen(QPen(QColor(0x1f, 0x5a, 0x32), 2));
    p.setBrush(QColor(0x3f, 0x8f, 0x55));
    p.drawRoundedRect(board, 5, 5);
    p.setPen(QPen(QColor(0xb8, 0x9a, 0x40), 1.3));
    // The traces slope by 0, 4 or 8 pixels in turn. They come before the chips and the header,
    // which cover them where they overlap.
    for (int i = 0; i < 9; ++i) {
        const qreal y = board.top() + 18 + i * 11;
        p.drawLine(QPointF(board.left() + 10, y), QPointF(board.right() - 14, y + (i % 3) * 4));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x26, 0x2c));
    p.drawRect(QRectF(board.left() + 24, board.top() + 26, 46, 36));
    p.drawRect(QRectF(board.left() + 90, board.top() + 20, 30, 22));
    p.drawRect(QRectF(board.left() + 90, board.top() + 56, 30, 22));
    p.setBrush(QColor(0xc8, 0xc8, 0xc0));
    for (int pin = 0; pin < 10; ++pin)
        p.drawRect(QRectF(board.left() + 20 + pin * 12, board.bottom() - 14, 7, 10));
    // The debug port header.
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRect(QRectF(board.right() - 34, board.top() + 14, 22, 46));
    p.setBrush(QColor(0xd8, 0xc0, 0x60));
    for (int row = 0; row < 5; ++row) {
        p.drawRect(QRectF(board.right() - 30, board.top() + 19 + row * 8, 4, 4));
        p.drawRect(QRectF(board.right() - 20, board.top() + 19 + row * 8, 4, 4));
    }
}

// The pale picture of sensor hardware behind the About box titles: 604 by 240, JPEG.
QImage sensorHardware()
{
    QImage image(604, 240, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(0xd8, 0xe2, 0xea));
    sky.setColorAt(1, QColor(0xaa, 0xb8, 0xc6));
    // A new QImage has undefined pixels; this fill covers the whole of it before anything else is
    // drawn.
    p.fillRect(image.rect(), sky);

    // The bench the parts lie on.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8e, 0x9a, 0xa8));
    p.drawRect(QRectF(0, 200, 604, 40));

    drawCassette(p, QRectF(210, 28, 150, 176));
    drawSensor(p, QRectF(120, 82, 54, 30), true);
    drawSensor(p, QRectF(396, 82, 54, 30), false);
    // The beam between the two heads, through the cassette.
    p.setPen(QPen(QColor(0xe0, 0x30, 0x30, 190), 3));
    // The ends touch the lenses: the left body ends at 174 and the right one starts at 396, each
    // lens reaching 5 further. 97 is the middle of both bodies.
    p.drawLine(QPointF(179, 97), QPointF(391, 97));

    drawWafer(p, QPointF(64, 150), 54, true);
    drawBoard(p, QRectF(462, 96, 130, 118));
    p.end();

    // Pale: two thirds of the way to white, so the titles in front stay easy to read.
    QImage pale(image.size(), QImage::Format_RGB32);
    pale.fill(Qt::white);
    QPainter blend(&pale);
    // Over white, a channel value c becomes 255 - 0.34 * (255 - c), so even black ends up near
    // 168.
    blend.setOpacity(0.34);
    blend.drawImage(0, 0, image);
    blend.end();
    return pale;
}

// The Open Log button picture: an open folder with a written page in it.
QImage openLog(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All shapes below use a 16 by 16 grid. The pen widths scale too: the 0.8 outline is 1.6
    // pixels wide at size 32.
    p.scale(size / 16.0, size / 16.0);
    const QPen edge(QColor(0x80, 0x60, 0x10), 0.8);

    // The folder's back with its tab.
    QPainterPath back;
    back.moveTo(1, 3.5);
    back.lineTo(5.5, 3.5);
    back.lineTo(6.5, 4.5);
    back.lineTo(13.5, 4.5);
    back.lineTo(13.5, 13.5);
    back.lineTo(1, 13.5);
    back.closeSubpath();
    p.setPen(edge);
    p.setBrush(QColor(0xe8, 0xb8, 0x40));
    p.drawPath(back);

    // The page.
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 0.7));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 1.5, 8, 10));
    p.setPen(QPen(QColor(0x20, 0x50, 0xa0), 0.8));
    // The lines lie at 3.6, 5.6, 7.6 and 9.6; the front flap, drawn later from 7.5 down, covers
    // the last two.
    for (int line = 0; line < 4; ++line)
        p.drawLine(QPointF(5.3, 3.6 + line * 2), QPointF(10.7, 3.6 + line * 2));

    // The folder's front flap, open towards the viewer.
    QPainterPath front;
    front.moveTo(3, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(13.5, 13.5);
    front.lineTo(1, 13.5);
    front.closeSubpath();
    p.setPen(edge);
    p.setBrush(QColor(0xf8, 0xd8, 0x70));
    p.drawPath(front);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The application icon: a wafer on a teal tile, crossed by the red thru-beam.
QImage appIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, QColor(0x22, 0xa3, 0xa3));
    fill.setColorAt(1, kDarkTeal);
    // Below 32 pixels the outline would be thinner than half a pixel and only blur the edge, so it
    // is left out.
    p.setPen(size >= 32 ? QPen(QColor(0x00, 0x38, 0x3e), s / 64) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, s * 0.18, s * 0.18);

    // The wafer's top is at 0.23 of the size, above the beam at 0.30, so the beam crosses it.
    // Small sizes go without dies, whose lines would be under 3 pixels apart.
    drawWafer(p, QPointF(s * 0.5, s * 0.56), s * 0.33, size >= 32);

    const qreal beamY = s * 0.30;
    // The minimum matters at size 16, where 0.06 of the size would give only 0.96 pixels.
    p.setPen(QPen(kBeam, qMax<qreal>(1.2, s * 0.06), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(s * 0.14, beamY), QPointF(s * 0.86, beamY));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x24, 0x24, 0x28));
    const qreal head = s * 0.11;
    p.drawRect(QRectF(s * 0.08, beamY - head, s * 0.09, 2 * head));
    p.drawRect(QRectF(s * 0.83, beamY - head, s * 0.09, 2 * head));
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A Windows icon file: 32-bit DIB entries for the small sizes, PNG for 256.
QByteArray iconFile(const QList<QImage>& images)
{
    // The entries are built first because the directory, which stands before them in the file,
    // holds their sizes and offsets.
    QList<QByteArray> entries;
    for (const QImage& source : images) {
        // Both row casts below read pixels as QRgb with alpha not multiplied in, which this format
        // guarantees.
        const QImage image = source.convertToFormat(QImage::Format_ARGB32);
        QByteArray data;
        if (image.width() >= 256) {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        } else {
            QDataStream out(&data, QIODevice::WriteOnly);
            out.setByteOrder(QDataStream::LittleEndian);
            const int w = image.width();
            const int h = image.height();
            // Mask rows hold one bit a pixel and are padded to four bytes: 16, 24 and 32 pixels
            // take 4 bytes, 48 take 8.
            const int maskStride = ((w + 31) / 32) * 4;
            // The header gives twice the height because it counts the colour rows and the mask
            // rows together. For 32 by 32 it says 64, with 4096 + 128 = 4224 bytes of data.
            out << quint32(40) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32)
                << quint32(0) << quint32(w * h * 4 + maskStride * h) << qint32(0) << qint32(0)
                << quint32(0) << quint32(0);
            // DIB rows are stored from the bottom up, each pixel as blue, green, red, alpha; the
            // mask rows follow in the same order.
            for (int y = h - 1; y >= 0; --y) {
                const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < w; ++x)
                    out << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x]))
                        << quint8(qAlpha(row[x]));
            }
            // The AND mask: set where the icon is transparent.
            for (int y = h - 1; y >= 0; --y) {
                const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                QByteArray bits(maskStride, '\0');
                for (int x = 0; x < w; ++x) {
                    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Partly
                    // transparent pixels stay unset and are left to the alpha channel.
                    if (qAlpha(row[x]) == 0)
                        bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
                }
                // Raw, because streaming a QByteArray with << would put its length in front of the
                // bytes.
                out.writeRawData(bits.constData(), int(bits.size()));
            }
        }
        entries << data;
    }

    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    // The first entry's data follows the 6 byte header and 16 bytes of directory for each image:
    // at 86 for five images.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int w = images[i].width();
        // A size byte cannot hold 256, so the format writes 0 for it. The width serves as the
        // height too, which requires square images.
        out << quint8(w >= 256 ? 0 : w) << quint8(w >= 256 ? 0 : w) << quint8(0) << quint8(0)
            << quint16(1) << quint16(32) << quint32(entries[i].size()) << offset;
        // Must follow the order in which the entries are appended below. A 16 by 16 entry takes 40
        // + 1024 + 64 = 1128 bytes, so the second one starts at 86 + 1128 = 1214.
        offset += quint32(entries[i].size());
    }
    for (const QByteArray& entry : entries)
        out.writeRawData(entry.constData(), int(entry.size()));
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    // Needed before any text is painted. It also takes Qt's own options, such as -platform, out of
    // argc, so the check below counts only what is left.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-makeart OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the output directory as well, since icons lies inside it.
    QDir().mkpath(out.filePath(QStringLiteral("icons")));

    bool ok = save(badge(), out.filePath(QStringLiteral("PoweredBy.bmp")), "BMP");
    // save stands left of && here and below, so it still runs after an earlier failure: one bad
    // picture does not keep the others from being written.
    ok =
        save(sensorHardware(), out.filePath(QStringLiteral("SensorHardware.jpg")), "JPG", 88) && ok;
    ok = save(openLog(16), out.filePath(QStringLiteral("OpenLog16.png")), "PNG") && ok;
    ok = save(openLog(32), out.filePath(QStringLiteral("OpenLog32.png")), "PNG") && ok;

    QList<QImage> icoImages;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage icon = appIcon(size);
        ok =
            save(icon, out.filePath(QStringLiteral("icons/corvane-%1.png").arg(size)), "PNG") && ok;
        // Sizes 64 and 128 are saved as PNG files only; the .ico gets 16, 24, 32, 48 and 256.
        if (size != 64 && size != 128)
            icoImages << icon;
    }
    QFile ico(out.filePath(QStringLiteral("corvane.ico")));
    if (!ico.open(QIODevice::WriteOnly) || ico.write(iconFile(icoImages)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ico.fileName()));
        ok = false;
    }
    // 1 means that something could not be written; wrong usage has already returned 2.
    return ok ? 0 : 1;
}
