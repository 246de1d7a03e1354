/*
 * Runs two combo boxes that start with one placeholder item each and get their real items from
 * list() on first use. showLast stores the lister and drops the earlier listing; list() calls the
 * lister, finds the shown table by its header line and has fill() rebuild both boxes. The user's
 * choices come back through currentIndexChanged, update m_shown or m_compared and go out as
 * signals, while changes made by fill() are held back by m_filling.
 */
#include "TableChoosers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>

namespace corvane::ui {

void LazyComboBox::use()
{
    if (beforeUse)
        beforeUse();
}

void LazyComboBox::showPopup()
{
    // Runs first so that the popup opens on the full list, not on the placeholder.
    use();
    QComboBox::showPopup();
}

void LazyComboBox::keyPressEvent(QKeyEvent* event)
{
    // The key has to step from the real position in the full list, so the items come before the
    // base class handles it.
    use();
    QComboBox::keyPressEvent(event);
}

void LazyComboBox::wheelEvent(QWheelEvent* event)
{
    use();
    QComboBox::wheelEvent(event);
}

TableChoosers::TableChoosers(QWidget* parent)
    : QFrame(parent), lblTable(new QLabel(QStringLiteral("&Table:"), this)),
      cboTable(new LazyComboBox(this)),
      lblCompare(new QLabel(QStringLiteral("Co&mpare with:"), this)),
      cboCompare(new LazyComboBox(this))
{
    setObjectName(QStringLiteral("pnlTables"));
    cboTable->setObjectName(QStringLiteral("cboTable"));
    cboCompare->setObjectName(QStringLiteral("cboCompare"));
    lblTable->setBuddy(cboTable);
    lblCompare->setBuddy(cboCompare);
    for (QComboBox* box : {cboTable, cboCompare})
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(lblTable);
    layout->addWidget(cboTable);
    layout->addSpacing(12);
    layout->addWidget(lblCompare);
    layout->addWidget(cboCompare);
    layout->addStretch(1);
    cboTable->beforeUse = [this] { list(); };
    cboCompare->beforeUse = [this] { list(); };
    connect(cboTable, &QComboBox::currentIndexChanged, this, [this](int item) {
        // Skips the changes fill() makes itself, the index -1 of an emptied box, and a placeholder
        // with no listing behind it.
        if (m_filling || item < 0 || !m_tables)
            return;
        m_shown = static_cast<std::size_t>(item);
        // An earlier table only: one at or after the table now shown is dropped.
        if (m_compared && *m_compared >= m_shown)
            m_compared.reset();
        // The comparison box holds just the tables before m_shown, so a new choice means new items
        // there.
        fill();
        emit tableChosen(m_shown);
    });
    connect(cboCompare, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (m_filling || item < 0)
            return;
        // Item 0 is "none", so item 3 stands for table index 2.
        m_compared = item == 0 ? std::nullopt : std::optional<std::size_t>(item - 1);
        emit comparisonChosen(m_compared);
    });
    clear();
}

QString TableChoosers::tableText(std::size_t index, const ListedTable& table)
{
    QString text =
        QStringLiteral("Table %1 (line %2)").arg(index + 1).arg(table.table.headerLine + 1);
    if (!table.arrived.isEmpty())
        text += QStringLiteral(", ") + table.arrived;
    return text;
}

void TableChoosers::showLast(std::size_t headerLine, Lister lister)
{
    m_lister = std::move(lister);
    m_shownHeader = headerLine;
    m_tables.reset();
    m_compared.reset();
    // The first item added to an empty box becomes current; unblocked, that would emit
    // comparisonChosen from here.
    const QSignalBlocker blockTable(cboTable);
    const QSignalBlocker blockCompare(cboCompare);
    cboTable->clear();
    cboTable->addItem(QStringLiteral("Last table (line %1)").arg(headerLine + 1));
    cboCompare->clear();
    cboCompare->addItem(QStringLiteral("none"));
    setEnabled(true);
}

void TableChoosers::clear()
{
    // Without a lister, list() stores an empty vector, so tables() still has one to return.
    showLast(0, {});
    cboTable->setItemText(0, QStringLiteral("none"));
    setEnabled(false);
}

const std::vector<ListedTable>& TableChoosers::tables()
{
    list();
    return *m_tables;
}

std::size_t TableChoosers::shownIndex()
{
    list();
    return m_shown;
}

void TableChoosers::setCompared(std::optional<std::size_t> index)
{
    list();
    // With m_shown at 2, index 1 is kept, while 2 or more becomes no comparison.
    m_compared = index && *index < m_shown ? index : std::nullopt;
    fill();
}

void TableChoosers::list()
{
    if (m_tables)
        return;
    m_tables = m_lister ? m_lister() : std::vector<ListedTable>();
    // Stays 0 when no header line matches m_shownHeader.
    m_shown = 0;
    for (std::size_t i = 0; i < m_tables->size(); ++i) {
        if ((*m_tables)[i].table.headerLine == m_shownHeader)
            m_shown = i;
    }
    fill();
}

void TableChoosers::fill()
{
    m_filling = true;
    cboTable->clear();
    cboCompare->clear();
    cboCompare->addItem(QStringLiteral("none"));
    for (std::size_t i = 0; i < m_tables->size(); ++i) {
        const QString text = tableText(i, (*m_tables)[i]);
        cboTable->addItem(text);
        if (i < m_shown)
            cboCompare->addItem(text);
    }
    cboTable->setCurrentIndex(static_cast<int>(m_shown));
    // The reverse of the choice handler: m_compared 1 selects item 2, after "none" and table index
    // 0.
    cboCompare->setCurrentIndex(m_compared ? static_cast<int>(*m_compared) + 1 : 0);
    m_filling = false;
}

} // namespace corvane::ui
