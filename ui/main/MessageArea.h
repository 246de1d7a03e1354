#pragma once

#include <QFrame>
#include <QStringList>

class QHBoxLayout;
class QLabel;

namespace corvane::ui {

// The strip above the pages where the window says what the engineer should know about the
// numbers shown: one line per note, hidden while there is nothing to say. It never asks for a
// click to go away; the window replaces or clears the notes when the next capture loads.
// A widget such as a button can sit at its right end, beside the notes (addWidget).
class MessageArea : public QFrame
{
    Q_OBJECT

public:
    explicit MessageArea(QWidget* parent = nullptr);

    // Shows these notes, one a line; no notes hide the area, with any widgets in it.
    void setMessages(const QStringList& messages);
    QStringList messages() const { return m_messages; }
    // Notes about the program's own files rather than the capture (a settings file it cannot
    // use), shown above the others: setMessages leaves them, so a session's notes do too.
    void setProgramMessages(const QStringList& messages);
    QStringList programMessages() const { return m_programMessages; }
    // What goes on now (a session on the port: connected, bytes received, what was typed; or
    // how it ended), shown above the notes of the capture; setMessages leaves them.
    void setStatusMessages(const QStringList& messages);
    QStringList statusMessages() const { return m_statusMessages; }
    // Notes about the results as they stand now (they change with the ticks), shown below the
    // notes of the load; setMessages leaves them.
    void setResultMessages(const QStringList& messages);
    QStringList resultMessages() const { return m_resultMessages; }
    // All the notes shown, one a line.
    QString text() const;

    // Puts a widget (a button) at the right end, shown with the notes.
    void addWidget(QWidget* widget);

private:
    void showMessages();

    QStringList m_programMessages;
    QStringList m_statusMessages;
    QStringList m_messages;
    QStringList m_resultMessages;
    QLabel* m_label;
    QHBoxLayout* m_widgets;
};

} // namespace corvane::ui
