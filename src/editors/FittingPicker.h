#pragma once
// The drill-down fitting picker without its window: the catalogue table's rows, two
// ways of narrowing them ("Type Selection" by description, "Number Selection" by
// group number), one list per level, and the selection it reports. Writing an ID
// selects that fitting and reports it, as the user's own choice does.
#include "editors/FittingCatalogue.h"

#include <QObject>
#include <QStringList>
#include <vector>

namespace plenara {

class FittingPicker : public QObject {
    Q_OBJECT
public:
    struct Mode {
        QString caption;
        QStringList levels; // column names, top level first
    };

    explicit FittingPicker(QObject* parent = nullptr);

    // The set-up the editors hand over at form load: the table, its key column, and
    // the two captions with their level lists ("A|B|C"). Reads the table's rows.
    void setup(const QString& table, const QString& keyColumn, const QString& caption1, const QString& levels1,
               const QString& caption2, const QString& levels2);

    int modeCount() const { return int(m_modes.size()); }
    const Mode& mode(int index) const { return m_modes.at(index); }
    int currentMode() const { return m_mode; }
    // Switches the way of narrowing; the selection stays.
    void setMode(int index);

    int levelCount() const { return int(currentLevels().size()); }
    QString levelName(int level) const { return currentLevels().value(level); }
    // The choices a level offers, given the levels above it, in catalogue order.
    QStringList options(int level) const;
    // The value chosen at a level; empty when none is.
    QString choice(int level) const { return m_choices.value(level); }
    // The user picks a value at a level: the levels below are cleared (and filled
    // where a single value is left). When every level holds a value the fitting is
    // selected; a pick that leaves a level open reports that nothing is selected.
    void choose(int level, const QString& value);

    // The catalogue ID of the selection as text; empty when nothing is selected.
    QString SelectedID() const { return m_id; }
    // Selects the fitting (its levels follow) and reports it; an ID the table does
    // not hold is reported as it is, with empty levels.
    void setSelectedID(const QString& id);
    // The selection's position among the table's rows by ID; -1 when none.
    int SelectedIndex() const { return m_index; }
    // One part per level of the current way of narrowing, joined by "|".
    QString SelectionText() const;

    const std::vector<FittingRecord>& rows() const { return m_rows; }

signals:
    // "" when nothing is selected.
    void SelectionChanged(const QString& id);
    // The lists or choices changed (the window redraws its levels).
    void levelsChanged();

private:
    const QStringList& currentLevels() const;
    bool matchesAbove(const FittingRecord& r, int level) const;
    void fillSingles(int fromLevel);
    void choicesFromRow();

    std::vector<Mode> m_modes;
    int m_mode = 0;
    std::vector<FittingRecord> m_rows;
    QStringList m_choices;
    QString m_id;
    int m_index = -1;
};

} // namespace plenara
