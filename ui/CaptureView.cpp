// Placeholder until the painting view lands: keeps the text and the scroll position only.
#include "CaptureView.h"

#include "CaptureText.h"

#include <QFontMetrics>
#include <QScrollBar>

CaptureView::CaptureView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CaptureView::~CaptureView() = default;

void CaptureView::setCapture(std::shared_ptr<const corvane::CaptureText> text)
{
    m_text = std::move(text);
    m_lines.clear();
    verticalScrollBar()->setRange(0, static_cast<int>(lineCount()));
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void CaptureView::setLines(const QStringList& lines)
{
    m_text.reset();
    m_lines = lines;
    verticalScrollBar()->setRange(0, static_cast<int>(lineCount()));
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void CaptureView::clear()
{
    setLines({});
}

void CaptureView::setTextColor(const QColor& color)
{
    m_color = color;
    viewport()->update();
}

QColor CaptureView::textColor() const
{
    return m_color;
}

qint64 CaptureView::lineCount() const
{
    return m_text ? static_cast<qint64>(m_text->lineCount()) : m_lines.size();
}

qint64 CaptureView::topLine() const
{
    return verticalScrollBar()->value();
}

void CaptureView::setTopLine(qint64 line)
{
    verticalScrollBar()->setValue(static_cast<int>(line));
}

void CaptureView::fitScrollBars() {}

int CaptureView::lineHeight() const
{
    return QFontMetrics(font()).height();
}
