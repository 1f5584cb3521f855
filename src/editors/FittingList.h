#pragma once
// A duct's fitting list: the header row and one row per fitting added. Its rows are
// stored in the node's roomloads as grid text and its TEL column sums to the duct's
// fitting TEL. The windows show it; the rules live here.
#include "core/GridText.h"
#include "editors/FittingCatalogue.h"

#include <QStringList>
#include <vector>

namespace plenara {

class FittingList : public Grid {
public:
    // 6 columns, or 7 for the return runout (its calculated rows).
    explicit FittingList(int columns = 6);

    static QStringList header(int columns);

    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return m_columns; }
    QString text(int row, int column) const override;
    void setRowCount(int rows) override;
    void setText(int row, int column, const QString& text) override;

    // Back to the header row alone.
    void reset();
    void addRow(const QStringList& cells);
    // Removes a fitting row (1 or more); the header stays.
    void removeRow(int row);
    bool isFittingRow(int row) const { return row >= 1 && row < rowCount(); }

    // The row the add button builds: quantity as typed, type, description, EL, the
    // quantity's leading number times EL, the ID; a 7-column list puts the EL box's
    // text in the hidden "ID" cell and "0" in the last.
    static QStringList makeRow(const FittingRecord& r, const QString& quantity, int columns, const QString& elBox);

    // Whether the row is a return runout's calculated row (last cell above 0).
    bool isCalculated(int row) const;

    // The fitting TEL: the TEL cells summed as whole numbers, rounded after each row
    // (halves to even), calculated rows left out. A sum past 32767 raises an overflow.
    qint16 telSum() const;
    // The same with one more row; false when it would pass 32767.
    bool sumFitsWith(const QStringList& extra) const;

    QString toText() const { return GridToText(*this, false); }
    void fromText(const QString& text) { TextToGrid(*this, text); }

private:
    int m_columns;
    std::vector<QStringList> m_rows;
};

} // namespace plenara
