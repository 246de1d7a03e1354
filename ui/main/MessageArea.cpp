/*
 * Shows a framed strip of notes with room for buttons at its right. Four separate lists of
 * messages feed one label; each setter replaces its own list and leaves the others, then the label
 * and the strip's visibility are worked out again from all four.
 */
#include "MessageArea.h"

#include <QHBoxLayout>
#include <QLabel>

namespace corvane::ui {

MessageArea::MessageArea(QWidget* parent) : QFrame(parent), m_label(new QLabel(this))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // The info-tip colours set the notes apart from the controls without alarming.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);

    m_label->setObjectName(QStringLiteral("lblMessage"));
    m_label->setWordWrap(true);
    // Messages carry paths and error texts, so characters such as < must appear as they are and
    // not be taken for markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    // The stretch of 1 gives the text the spare width; the added widgets keep to their own size.
    layout->addWidget(m_label, 1);
    m_widgets = new QHBoxLayout;
    layout->addLayout(m_widgets);
    setVisible(false);
}

void MessageArea::setMessages(const QStringList& messages)
{
    m_messages = messages;
    showMessages();
}

void MessageArea::setProgramMessages(const QStringList& messages)
{
    m_programMessages = messages;
    showMessages();
}

void MessageArea::setStatusMessages(const QStringList& messages)
{
    m_statusMessages = messages;
    showMessages();
}

void MessageArea::setResultMessages(const QStringList& messages)
{
    m_resultMessages = messages;
    showMessages();
}

void MessageArea::showMessages()
{
    // Visibility follows the lists alone: a visible button does not bring up a strip that has no
    // messages.
    m_label->setText(text());
    // Hidden, not empty: the pages keep their whole height while there is nothing to say.
    setVisible(!m_programMessages.isEmpty() || !m_statusMessages.isEmpty() ||
               !m_messages.isEmpty() || !m_resultMessages.isEmpty());
}

QString MessageArea::text() const
{
    // The order is fixed whichever setter ran last: program, status, capture notes, results, one
    // message a line.
    return (m_programMessages + m_statusMessages + m_messages + m_resultMessages).join(u'\n');
}

void MessageArea::addWidget(QWidget* widget)
{
    m_widgets->addWidget(widget);
}

} // namespace corvane::ui
