#pragma once

#include "CaptureReader.h"

#include <QComboBox>
#include <QFrame>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace corvane::ui {

// One table of the capture as the choosers list it: where it lies, and in a session when it
// arrived (empty for a file).
struct ListedTable
{
    corvane::MappingTable table;
    QString arrived;
};

// A combo box that asks for its items only when the user first opens or steps through it.
class LazyComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> beforeUse;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void use();
};

// Above the grid: which table of the capture is shown (`cboTable`) and which earlier one it is
// compared with (`cboCompare`). Listing a capture's tables is a pass over all its lines, so the
// choosers show the last table alone until the user opens one of them.
class TableChoosers : public QFrame
{
    Q_OBJECT

public:
    using Lister = std::function<std::vector<ListedTable>()>;

    explicit TableChoosers(QWidget* parent = nullptr);

    // The last table is shown, its header on `headerLine`; `lister` lists the tables up to it
    // when asked. No comparison.
    void showLast(std::size_t headerLine, Lister lister);
    // Nothing to choose: no table, or the capture failed to read.
    void clear();

    // The tables, listed now when they were not yet.
    const std::vector<ListedTable>& tables();
    // The table shown and the one compared with, as indices into tables().
    std::size_t shownIndex();
    std::optional<std::size_t> comparedIndex() const { return m_compared; }
    // Shows `index` as compared with, as when the user chooses it (without telling it).
    void setCompared(std::optional<std::size_t> index);

    // "Table 2 (line 812)", in a session with the time it arrived.
    static QString tableText(std::size_t index, const ListedTable& table);

signals:
    void tableChosen(std::size_t index);
    void comparisonChosen(std::optional<std::size_t> index);

private:
    void list();
    void fill();

    QLabel* lblTable;
    LazyComboBox* cboTable;
    QLabel* lblCompare;
    LazyComboBox* cboCompare;
    Lister m_lister;
    std::size_t m_shownHeader = 0;
    std::optional<std::vector<ListedTable>> m_tables;
    std::size_t m_shown = 0;
    std::optional<std::size_t> m_compared;
    bool m_filling = false;
};

} // namespace corvane::ui
