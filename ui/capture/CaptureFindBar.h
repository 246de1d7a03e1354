#pragma once

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace corvane::ui {

// The capture view's find bar: the text to find, next and previous, match case (on by
// default) and a line telling when nothing was found or the search wrapped.
class CaptureFindBar : public QFrame
{
    Q_OBJECT

public:
    explicit CaptureFindBar(QWidget* parent = nullptr);

    QString text() const;
    bool matchCase() const;
    void setStatus(const QString& status);
    // Shows the bar with the text selected for typing over.
    void activate();

signals:
    void findNext();
    void findPrevious();
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_edit;
    QToolButton* m_next;
    QToolButton* m_previous;
    QCheckBox* m_matchCase;
    QLabel* m_status;
};

} // namespace corvane::ui
