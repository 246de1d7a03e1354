/*
 * Lays a text out twice by the same steps: the constructor measures it and collects its lines, and
 * draw() repeats the layout to paint it. Both use the stored text, font, width and device, so the
 * painted breaks agree with lines() and height(). The device is held as a bare pointer and has to
 * outlive the object.
 */
#include "PdfText.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

namespace corvane::ui {

namespace {

// The record's dates and times hold their spaces as no-break spaces, so a line never ends
// between a date, its time and its UTC offset.
QString joinDateTimes(QString text)
{
    static const QRegularExpression dateTime(
        QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC[+-]\d\d:\d\d)"));
    auto match = dateTime.globalMatch(text);
    while (match.hasNext()) {
        const QRegularExpressionMatch m = match.next();
        // One character replaces one, so the positions of later matches still hold.
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            if (text[i] == QLatin1Char(' '))
                text[i] = QChar(0x00A0);
    }
    return text;
}

template <typename EachLine> double layOut(QTextLayout& layout, double width, EachLine eachLine)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // The height is read after the width is set, since that is what fills the line.
        y += line.height();
        eachLine(line);
    }
    layout.endLayout();
    return y;
}

} // namespace

WrappedText::WrappedText(const QString& text, const QFont& font, double width, QPaintDevice* device)
    : m_text(joinDateTimes(text)), m_font(font), m_width(width), m_device(device)
{
    QTextLayout layout(m_text, m_font, m_device);
    m_height = layOut(layout, m_width, [this](const QTextLine& line) {
        // Positions refer to m_text, the joined copy; callers of lines() get ordinary spaces back.
        m_lines << m_text.mid(line.textStart(), line.textLength())
                       .replace(QChar(0x00A0), QLatin1Char(' '));
    });
}

void WrappedText::draw(QPainter& painter, const QPointF& topLeft) const
{
    QTextLayout layout(m_text, m_font, m_device);
    layOut(layout, m_width, [](const QTextLine&) {});
    layout.draw(&painter, topLeft);
}

} // namespace corvane::ui
