/*
 * Lays a service record out on PDF pages: title, fields, chart strips and slot tables, from top to
 * bottom. PageWriter holds the shared state, which is the current height on the page and the page
 * number. The write functions measure a block, ask ensureRoom for its height, draw it at y() and
 * then advance past it, so a page break falls between blocks. Lengths are in dots at the writer's
 * resolution, which has to be set before the painter and PageWriter are made.
 */
#include "RecordPdf.h"

#include "ChartLayout.h"
#include "ChartPainter.h"
#include "PdfText.h"
#include "RecordContent.h"
#include "ResultLabels.h"
#include "SlotTableText.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>

namespace corvane::ui {

namespace {

// Used both for the writer's resolution and by mm(); the two must agree, or every distance on the
// page is scaled wrongly.
constexpr int dotsPerInch = 600;
constexpr std::size_t slotsPerStrip = 100;

// Converts to painter units: 25.4 mm is one inch, or 600 dots, so mm(50) is about 1181.
double mm(double millimetres)
{
    return millimetres * dotsPerInch / 25.4;
}

// Sizes are in points, so the dots a font takes depend on the device. That is why the metrics in
// this code are made with the PDF device and not with the screen's default.
QFont pageFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString text(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Paints page after page, top to bottom, starting a new page when a block does not fit.
class PageWriter
{
public:
    // The page area is read from the writer once, here, so size and margins must already be final.
    // The painter must be active on the writer too, as the first page's footer is drawn at once.
    PageWriter(QPdfWriter& writer, QPainter& painter)
        : m_writer(writer), m_painter(painter),
          m_page(0, 0, writer.width(), writer.height() - mm(8)) // the footer below
    {
        m_y = m_page.top();
        footer();
    }

    QPainter& painter() { return m_painter; }
    const QRectF& page() const { return m_page; }
    double y() const { return m_y; }
    // Moves down without any check; the next ensureRoom finds out whether the page is full, so a
    // gap at the bottom of a page does no harm.
    void advance(double height) { m_y += height; }

    // Starts a new page unless `height` still fits on this one. Returns true on a new page.
    bool ensureRoom(double height)
    {
        // A block taller than a whole page stays where it is when the page is still empty, since a
        // new page would give it no more room and would leave a blank one behind.
        if (m_y + height <= m_page.bottom() || m_y == m_page.top())
            return false;
        m_writer.newPage();
        ++m_pageNumber;
        m_y = m_page.top();
        footer();
        return true;
    }

private:
    void footer()
    {
        m_painter.setFont(pageFont(7));
        m_painter.setPen(Qt::darkGray);
        const QRectF line(0, m_page.bottom() + mm(3), m_page.width(), mm(5));
        m_painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("Corvane Calculator: ") + recordTitle());
        m_painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                           QStringLiteral("page %1").arg(m_pageNumber));
        m_painter.setPen(Qt::black);
    }

    QPdfWriter& m_writer;
    QPainter& m_painter;
    QRectF m_page;
    double m_y = 0;
    int m_pageNumber = 1;
};

// Goes through the fields twice: first to find the widest label, then to draw, so that all values
// of one call start at the same left edge.
void writeFields(PageWriter& out, const RecordFields& fields)
{
    QPainter& p = out.painter();
    const QFont labelFont = pageFont(9, true);
    const QFont valueFont = pageFont(9);
    double labelWidth = 0;
    const QFontMetricsF labelMetrics(labelFont, p.device());
    for (const auto& field : fields)
        labelWidth = std::max(labelWidth, labelMetrics.horizontalAdvance(field.first));
    const double valueLeft = labelWidth + mm(4);
    const double valueWidth = out.page().width() - valueLeft;
    // The results the prober gets stand out.
    const QStringList results{QString::fromLatin1(averageDeltaLabel),
                              QString::fromLatin1(newValueLabel)};
    // A result is recognised by its label text, so the labels must come from the same constants
    // that recordTableFields uses.
    for (const auto& [label, value] : fields) {
        const bool result = results.contains(label);
        const QFont font = result ? pageFont(10, true) : valueFont;
        const QFontMetricsF metrics(font, p.device());
        // A long path wraps anywhere rather than running off the page; a date stays whole.
        const WrappedText wrapped(value, font, valueWidth, p.device());
        // An empty value still takes one line's height, which leaves room for its label. The 1.2
        // mm is the gap to the next field.
        const double height = std::max(wrapped.height(), metrics.height()) + mm(1.2);
        out.ensureRoom(height);
        p.setFont(labelFont);
        p.drawText(QRectF(0, out.y(), labelWidth, height), Qt::AlignLeft | Qt::AlignTop, label);
        wrapped.draw(p, QPointF(valueLeft, out.y()));
        out.advance(height);
    }
}

void writeChart(PageWriter& out, const RecordContent& content)
{
    QPainter& p = out.painter();
    const QFont font = pageFont(8);
    const QFontMetricsF metrics(font, p.device());
    const double height = mm(50);
    const std::size_t rows = content.chart.bars.size();
    // Rounds up: 250 bars give (250 + 99) / 100 = 3 strips, starting at bars 0, 100 and 200. A
    // chart without bars still gets one strip.
    const std::size_t strips = std::max<std::size_t>(1, (rows + slotsPerStrip - 1) / slotsPerStrip);
    // One axis for every strip, fitted as one strip's height allows.
    const ChartLayout probe =
        layoutChart(content.chart, QRectF(0, 0, out.page().width(), height), metrics);
    for (std::size_t strip = 0; strip < strips; ++strip) {
        // Must come before `area` is made, because a page break changes y().
        out.ensureRoom(height + mm(3));
        const QRectF area(0, out.y(), out.page().width(), height);
        const ChartLayout layout = layoutChart(content.chart, area, metrics, strip * slotsPerStrip,
                                               slotsPerStrip, probe.axis);
        // The same font as the metrics given to layoutChart, so that the texts fit the places
        // measured for them.
        p.setFont(font);
        paintChart(p, layout);
        out.advance(height + mm(3));
    }
}

// Reads all rows twice: once to find the column widths and once to draw. The widths are thus fixed
// before the first row, and the columns line up across all pages of the table.
void writeTable(PageWriter& out, std::span<const SlotRecord> rows)
{
    QPainter& p = out.painter();
    const QFont headFont = pageFont(8, true);
    const QFont cellFont = pageFont(8.5);
    const QFontMetricsF headMetrics(headFont, p.device());
    const QFontMetricsF cellMetrics(cellFont, p.device());
    // The cells' texts are made again for each row as it is drawn: a huge table is never held
    // as text.
    std::array<double, 7> widths{};
    for (std::size_t c = 0; c < widths.size(); ++c)
        widths[c] = headMetrics.horizontalAdvance(QString::fromLatin1(slotColumnHeadings[c]));
    for (const SlotRecord& row : rows) {
        const auto cells = slotCellTexts(row);
        for (std::size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], cellMetrics.horizontalAdvance(text(cells[c])));
    }
    // Padding of 4 mm for each column, shared by both sides as the cells are centred.
    for (double& w : widths)
        w += mm(4);
    double total = 0;
    for (const double w : widths)
        total += w;
    // Spread over the page width when there is room.
    const double stretch = std::max(1.0, out.page().width() / total);
    for (double& w : widths)
        w *= stretch;

    const double headHeight = headMetrics.height() + mm(2);
    const double rowHeight = cellMetrics.height() + mm(0.9);
    auto heading = [&] {
        double x = 0;
        p.fillRect(QRectF(0, out.y(), total * stretch, headHeight), QColor(0xff, 0xf2, 0x9e));
        p.setFont(headFont);
        for (std::size_t c = 0; c < widths.size(); ++c) {
            p.drawText(QRectF(x, out.y(), widths[c], headHeight), Qt::AlignCenter,
                       QString::fromLatin1(slotColumnHeadings[c]));
            x += widths[c];
        }
        out.advance(headHeight);
    };

    // Asks for the heading and one row together, so that a heading does not stand alone at the
    // bottom of a page.
    out.ensureRoom(headHeight + rowHeight);
    heading();
    for (const SlotRecord& row : rows) {
        // The heading is repeated on a new page and moves y() down, so everything below reads y()
        // afresh.
        if (out.ensureRoom(rowHeight))
            heading();
        // The fill for a ticked row goes first, as it would cover text already drawn.
        if (row.select)
            p.fillRect(QRectF(0, out.y(), total * stretch, rowHeight), QColor(0xe4, 0xec, 0xf7));
        p.setFont(cellFont);
        const auto cells = slotCellTexts(row);
        double x = 0;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            p.drawText(QRectF(x, out.y(), widths[c], rowHeight), Qt::AlignCenter, text(cells[c]));
            x += widths[c];
        }
        // The grey pen is for the rule under the row only; without the return to black the next
        // row's text would be grey.
        p.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), mm(0.1)));
        p.drawLine(QPointF(0, out.y() + rowHeight), QPointF(total * stretch, out.y() + rowHeight));
        p.setPen(Qt::black);
        out.advance(rowHeight);
    }
}

} // namespace

// Only the US system selects Letter; a locale with UK imperial measures gets A4.
QPageSize recordPageSize()
{
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

void writeRecordPdf(const RecordContent& content, QIODevice& device, const QPageSize& pageSize)
{
    // Resolution, page size and margins are set before the painter starts and before PageWriter
    // reads the page's width and height.
    QPdfWriter writer(&device);
    writer.setResolution(dotsPerInch);
    writer.setPageSize(pageSize);
    writer.setPageMargins(QMarginsF(16, 14, 16, 12), QPageLayout::Millimeter);
    writer.setTitle(recordTitle());
    writer.setCreator(content.program);

    QPainter painter(&writer);
    PageWriter out(writer, painter);
    painter.setFont(pageFont(14, true));
    const double titleHeight = QFontMetricsF(painter.font(), &writer).height();
    // No ensureRoom is needed, as the title is the first block on the first page.
    painter.drawText(QRectF(0, out.y(), out.page().width(), titleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, recordTitle());
    out.advance(titleHeight + mm(4));
    if (!content.asFound) {
        writeFields(out, recordFields(content));
    } else {
        // How the machine was found, then how it was left with the chart of both.
        const auto heading = [&](const QString& text) {
            painter.setFont(pageFont(12, true));
            const double height = QFontMetricsF(painter.font(), &writer).height();
            out.ensureRoom(height + mm(2));
            painter.drawText(QRectF(0, out.y(), out.page().width(), height),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
            out.advance(height + mm(2));
        };
        writeFields(out, recordCaptureFields(content));
        out.advance(mm(4));
        heading(asFoundHeading());
        writeFields(out, recordAsFoundFields(*content.asFound));
        // A table that could not be read has only its fields, which include the error, and no rows
        // to draw.
        if (content.asFound->found) {
            out.advance(mm(2));
            writeTable(out, content.asFound->rows);
        }
        out.advance(mm(4));
        heading(asLeftHeading());
        writeFields(out, recordTableFields(content));
    }
    out.advance(mm(4));
    // The chart is drawn once, with the table shown, whether or not there is a comparison.
    writeChart(out, content);
    out.advance(mm(2));
    writeTable(out, content.rows);
    // Finishes the PDF while the writer and the device still exist, so the document's closing part
    // has been handed to the device when this returns and the caller can commit the file.
    painter.end();
}

} // namespace corvane::ui
