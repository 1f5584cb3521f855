/*
 * Narrows the catalogue rows level by level. setup reads the table and the two level lists. choose
 * sets one level and selects the first row that matches them all; setSelectedID works the other
 * way, taking the choices from the row with that ID. levelsChanged comes before SelectionChanged
 * in both, so the window redraws its lists before it hears of the selection.
 */
#include "FittingPicker.h"
#include "core/Numbers.h"

namespace plenara {

FittingPicker::FittingPicker(QObject* parent) : QObject(parent) {}

void FittingPicker::setup(const QString& table, const QString& keyColumn, const QString& caption1,
                          const QString& levels1, const QString& caption2, const QString& levels2)
{
    Q_UNUSED(keyColumn) // the catalogue's key is always ID
    m_modes = {{caption1, levels1.split(QLatin1Char('|'))}, {caption2, levels2.split(QLatin1Char('|'))}};
    // Earlier choices and the selection are dropped here without any SelectionChanged.
    m_mode = 0;
    m_rows = FittingCatalogue(table).all();
    m_id.clear();
    m_index = -1;
    m_choices.clear();
    emit levelsChanged();
}

const QStringList& FittingPicker::currentLevels() const
{
    static const QStringList none;
    return m_modes.empty() ? none : m_modes[m_mode].levels;
}

void FittingPicker::setMode(int index)
{
    if (index < 0 || index >= modeCount() || index == m_mode)
        return;
    m_mode = index;
    // The choices are rebuilt from the selected row under the new mode's columns; m_id is
    // untouched, so the selection stays while the lists change.
    choicesFromRow();
    emit levelsChanged();
}

bool FittingPicker::matchesAbove(const FittingRecord& r, int level) const
{
    for (int l = 0; l < level; ++l)
        if (r.level(levelName(l)) != choice(l))
            return false;
    return true;
}

QStringList FittingPicker::options(int level) const
{
    QStringList out;
    if (level < 0 || level >= levelCount())
        return out;
    for (int l = 0; l < level; ++l)
        if (choice(l).isEmpty())
            return out;
    for (const FittingRecord& r : m_rows) {
        if (!matchesAbove(r, level))
            continue;
        const QString v = r.level(levelName(level));
        if (!out.contains(v))
            out << v;
    }
    return out;
}

void FittingPicker::fillSingles(int fromLevel)
{
    for (int l = fromLevel; l < levelCount(); ++l) {
        const QStringList o = options(l);
        // Stops at the first level that has none or several values; a level with exactly one value
        // is filled in, and the search goes on below it.
        if (o.size() != 1)
            break;
        m_choices[l] = o.first();
    }
}

void FittingPicker::choose(int level, const QString& value)
{
    if (level < 0 || level >= levelCount())
        return;
    while (m_choices.size() < levelCount())
        m_choices << QString();
    m_choices[level] = value;
    for (int l = level + 1; l < levelCount(); ++l)
        m_choices[l].clear();
    fillSingles(level + 1);

    int found = -1;
    // A row is looked up only when every level holds a value; the first match in catalogue order
    // wins.
    if (!m_choices.contains(QString()))
        for (int i = 0; i < int(m_rows.size()) && found < 0; ++i)
            if (matchesAbove(m_rows[i], levelCount()))
                found = i;
    emit levelsChanged();
    if (found >= 0) {
        m_index = found;
        m_id = QString::number(m_rows[found].ID);
        emit SelectionChanged(m_id);
    } else if (!m_id.isEmpty()) {
        m_index = -1;
        m_id.clear();
        emit SelectionChanged(QString());
    }
}

void FittingPicker::choicesFromRow()
{
    m_choices.clear();
    for (int l = 0; l < levelCount(); ++l)
        m_choices << (m_index >= 0 ? m_rows[m_index].level(levelName(l)) : QString());
}

void FittingPicker::setSelectedID(const QString& id)
{
    m_id = id.trimmed();
    m_index = -1;
    // Text that does not start with a number finds no row, but it is still kept and reported, with
    // empty levels.
    if (StartsWithNumber(m_id)) {
        const qint64 want = qint64(LeadingNumber(m_id));
        for (int i = 0; i < int(m_rows.size()) && m_index < 0; ++i)
            if (m_rows[i].ID == want)
                m_index = i;
    }
    choicesFromRow();
    emit levelsChanged();
    emit SelectionChanged(m_id);
}

QString FittingPicker::SelectionText() const
{
    QStringList parts;
    for (int l = 0; l < levelCount(); ++l)
        parts << choice(l);
    return parts.join(QLatin1Char('|'));
}

} // namespace plenara
