/*
 * Lays out the find controls and turns clicks and keys into three signals; it searches nothing
 * itself. The owner answers a signal by reading text() and matchCase(), and reports the outcome
 * through setStatus().
 */
#include "CaptureFindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace corvane::ui {

CaptureFindBar::CaptureFindBar(QWidget* parent)
    : QFrame(parent), m_edit(new QLineEdit(this)), m_next(new QToolButton(this)),
      m_previous(new QToolButton(this)), m_matchCase(new QCheckBox(tr("Match &case"), this)),
      m_status(new QLabel(this))
{
    setObjectName("pnlFind");
    // The view's fixed-pitch font is for the capture, not for the bar's controls.
    setFont(QApplication::font());
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    m_edit->setObjectName("edtFind");
    m_edit->setPlaceholderText(tr("Find"));
    m_next->setObjectName("btnFindNext");
    m_next->setText(tr("Next"));
    m_next->setToolTip(tr("Find next (F3, Enter)"));
    m_previous->setObjectName("btnFindPrevious");
    m_previous->setText(tr("Previous"));
    m_previous->setToolTip(tr("Find previous (Shift+F3, Shift+Enter)"));
    m_matchCase->setObjectName("chkMatchCase");
    m_matchCase->setChecked(true);
    m_status->setObjectName("lblFindStatus");
    // Needs no member: the bar owns it as a child, and nothing changes it after construction.
    auto* close = new QToolButton(this);
    close->setObjectName("btnFindClose");
    close->setText(QStringLiteral("\u00D7"));
    close->setToolTip(tr("Close (Esc)"));
    close->setAutoRaise(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    // The text box and the status share the spare width; the buttons between them get no stretch.
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_previous);
    layout->addWidget(m_matchCase);
    layout->addWidget(m_status, 1);
    layout->addWidget(close);

    connect(m_next, &QToolButton::clicked, this, &CaptureFindBar::findNext);
    connect(m_previous, &QToolButton::clicked, this, &CaptureFindBar::findPrevious);
    connect(close, &QToolButton::clicked, this, &CaptureFindBar::closed);
    // A status speaks of the last search, so it goes as soon as the text or the case setting is
    // another.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { m_status->clear(); });
    connect(m_matchCase, &QCheckBox::toggled, this, [this] { m_status->clear(); });
}

QString CaptureFindBar::text() const
{
    return m_edit->text();
}

bool CaptureFindBar::matchCase() const
{
    return m_matchCase->isChecked();
}

void CaptureFindBar::setStatus(const QString& status)
{
    m_status->setText(status);
}

void CaptureFindBar::activate()
{
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void CaptureFindBar::keyPressEvent(QKeyEvent* event)
{
    // Keys that the text box leaves unhandled travel up to the bar, so Enter and Escape work while
    // typing. Shift+Enter has to be tested before plain Enter, which would match it too. Keys with
    // no meaning here go to the base class and from there on to the parent.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Escape)
        emit closed();
    else if (enter && (event->modifiers() & Qt::ShiftModifier))
        emit findPrevious();
    else if (enter)
        emit findNext();
    else if (event->matches(QKeySequence::FindNext))
        emit findNext();
    else if (event->matches(QKeySequence::FindPrevious))
        emit findPrevious();
    else
        QFrame::keyPressEvent(event);
}

} // namespace corvane::ui
