#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>

class QPaintDevice;
class QPainter;

namespace corvane::ui {

// A value of the record laid out in lines of `width`: broken at spaces where it can, anywhere
// in a word longer than a line (a long path), never inside a date and time such as
// "2026-12-16 07:12:03 UTC+01:00".
class WrappedText
{
public:
    WrappedText(const QString& text, const QFont& font, double width, QPaintDevice* device);

    QStringList lines() const { return m_lines; }
    double height() const { return m_height; }
    void draw(QPainter& painter, const QPointF& topLeft) const;

private:
    QString m_text;
    QFont m_font;
    double m_width;
    QPaintDevice* m_device;
    QStringList m_lines;
    double m_height = 0;
};

} // namespace corvane::ui
