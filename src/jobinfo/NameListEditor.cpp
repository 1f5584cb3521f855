/*
 * Edits five name lists held in the names database. Each list is read into rows that carry their
 * rowids. Each button builds a changed copy of those rows, and save rewrites the table from that
 * copy in one transaction, then reads it back. m_readable guards every rewrite, because a list
 * that failed to read would otherwise delete the names it never loaded. m_current counts from 1,
 * with 0 for no row, and setCurrentRow keeps nameText in step with it.
 */
#include "NameListEditor.h"
#include "SetupSettings.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Prompter.h"
#include "core/Trap.h"

#include <QSet>
#include <algorithm>
#include <exception>

namespace plenara {

const std::array<NameListChoice, 5>& NameListChoices()
{
    static const std::array<NameListChoice, 5> choices = {{
        {"Return Runout", "ReturnRout"},
        {"Return Trunk", "returntnk"},
        {"System", "system"},
        {"Supply Trunk", "trunk"},
        {"Supply Runout", "runout"},
    }};
    return choices;
}

QList<NameRow> ReadNameRows(const QString& table)
{
    QList<NameRow> out;
    // Orders by roworder and then by rowid, so rows with equal roworder still come back in a fixed
    // order.
    for (const Row& r :
         app().NamesDB.rows(QStringLiteral("SELECT rowid, Name FROM %1 ORDER BY roworder, rowid").arg(quoteId(table))))
        out.append({r.value(0).toLongLong(), r.value(1).toString()});
    return out;
}

void SaveNameList(const QString& table, const QList<NameRow>& rows)
{
    Db& db = app().NamesDB;
    const QString t = quoteId(table);
    // These are the rowids of stored rows the caller kept; every other row in the table is deleted
    // below.
    QSet<qint64> kept;
    for (const NameRow& r : rows)
        if (r.rowid)
            kept.insert(r.rowid);
    Transaction tx(db);
    // A first write straight away, so that a busy file is waited for before giving up.
    db.exec(QStringLiteral("UPDATE %1 SET roworder=NULL").arg(t));
    for (const Row& r : db.rows(QStringLiteral("SELECT rowid FROM %1").arg(t)))
        if (!kept.contains(r.value(0).toLongLong()))
            db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(t), {r.value(0)});
    for (int i = 0; i < rows.size(); ++i) {
        // A row with rowid 0 is new. So is a rowid whose update changes nothing because it is no
        // longer in the table: both are inserted at list position i + 1. For example, rows
        // {5,"A"},{0,"B"} update rowid 5 to roworder 1 and insert "B" with roworder 2.
        const int changed = rows[i].rowid ? db.exec(QStringLiteral("UPDATE %1 SET Name=?, roworder=? WHERE rowid=?").arg(t),
                                                    {rows[i].name, i + 1, rows[i].rowid})
                                          : 0;
        if (changed == 0)
            db.exec(QStringLiteral("INSERT INTO %1 (roworder, Name) VALUES (?, ?)").arg(t), {i + 1, rows[i].name});
    }
    tx.commit();
}

QString NameListEditor::table() const
{
    return QString::fromLatin1(NameListChoices()[m_list].table);
}

void NameListEditor::readRows()
{
    // The flag drops before the read, so a throw leaves the list marked unreadable, with no rows,
    // no current row and the failure text stored; the exception still goes to the caller.
    m_readable = false;
    m_rows.clear();
    try {
        m_rows = ReadNameRows(table());
    } catch (...) {
        m_unreadable = failureText(DbFile::Names, Naming::Plain, Step::Read);
        m_current = 0;
        throw;
    }
    m_readable = true;
    m_unreadable.clear();
}

void NameListEditor::choose(int index)
{
    // An index outside the five lists is ignored and leaves the shown list as it was.
    if (index < 0 || index >= int(NameListChoices().size()))
        return;
    m_list = index;
    m_current = 0;
    try {
        readRows();
    } catch (const std::exception&) {
        // The failure is only logged here; readRows has already left the list unreadable.
        LogSetupFailure(QStringLiteral("optName_Click(%1)").arg(index));
        return;
    }
    if (!m_rows.isEmpty())
        setCurrentRow(1);
}

void NameListEditor::refill()
{
    readRows();
    // Clamps the current row to the new count: row 4 of a list that now holds 3 becomes 3. A read
    // failure propagates before the clamp.
    m_current = std::min(m_current, int(m_rows.size()));
}

void NameListEditor::setCurrentRow(int row)
{
    // Any row outside 1..n, 0 included, clears both the selection and the name text.
    m_current = row >= 1 && row <= int(m_rows.size()) ? row : 0;
    nameText = m_current > 0 ? m_rows[m_current - 1].name : QString();
}

QStringList NameListEditor::names() const
{
    QStringList out;
    for (const NameRow& r : m_rows)
        out << r.name;
    return out;
}

bool NameListEditor::save(const QList<NameRow>& rows, int current, const QString& label)
{
    // A list not read whole would delete every name it does not show.
    if (!m_readable)
        return false;
    try {
        SaveNameList(table(), rows);
    } catch (...) {
        const QString reason = failureText(DbFile::Names);
        LogSetupFailure(label);
        Message(QStringLiteral("The list was not changed. ") + reason, Icon::Exclamation);
        try {
            // A failed rewrite leaves the table unchanged, so the list is read again to match it;
            // a second failure is only logged.
            refill();
        } catch (const std::exception&) {
            LogSetupFailure(label);
        }
        return false;
    }
    // Read back, so that new rows know their rowids.
    try {
        m_rows = ReadNameRows(table());
    } catch (const std::exception&) {
        LogSetupFailure(label);
        // If the read-back fails, the rows passed in become the list, and new rows keep rowid 0
        // until the next read.
        m_rows = rows;
    }
    m_current = current;
    return true;
}

bool NameListEditor::moveUp()
{
    // Row 1 cannot move up. Moving row 3 up swaps indices 2 and 1 and selects row 2.
    if (m_current < 2 || m_current > int(m_rows.size()))
        return false;
    QList<NameRow> names = m_rows;
    names.swapItemsAt(m_current - 1, m_current - 2);
    return save(names, m_current - 1, QStringLiteral("vaBtn1_Click(2)"));
}

bool NameListEditor::moveDown()
{
    // The last row, or no row, cannot move down.
    if (m_current < 1 || m_current >= int(m_rows.size()))
        return false;
    QList<NameRow> names = m_rows;
    names.swapItemsAt(m_current - 1, m_current);
    return save(names, m_current + 1, QStringLiteral("vaBtn1_Click(3)"));
}

bool NameListEditor::add()
{
    if (!m_readable)
        return false;
    if (nameText.isEmpty()) {
        Message(QStringLiteral("The name cannot be blank!"), Icon::Exclamation);
        return false;
    }
    // The new name gets rowid 0, so SaveNameList inserts it at the end; the current row is left
    // unchanged.
    return save(m_rows + QList<NameRow>{{0, nameText}}, m_current, QStringLiteral("vaBtn1_Click(4)"));
}

bool NameListEditor::update()
{
    if (!m_readable)
        return false;
    if (m_current < 1) {
        Message(QStringLiteral("You must select a row to update!"), Icon::Exclamation);
        return false;
    }
    if (nameText.isEmpty()) {
        Message(QStringLiteral("The name cannot be blank!"), Icon::Exclamation);
        return false;
    }
    QList<NameRow> names = m_rows;
    names[m_current - 1].name = nameText;
    if (!save(names, m_current, QStringLiteral("vaBtn1_Click(5)")))
        return false;
    Message(QStringLiteral("Database Updated Successfully."), Icon::None);
    return true;
}

bool NameListEditor::remove()
{
    if (!m_readable)
        return false;
    if (m_current < 1) {
        Message(QStringLiteral("You must select a row to update!"), Icon::Exclamation);
        return false;
    }
    QList<NameRow> names = m_rows;
    names.removeAt(m_current - 1);
    // Removing row 3 of 3 leaves 2 rows, so row 2 becomes current; removing the only row gives 0,
    // no row current.
    const int current = std::min(m_current, int(names.size()));
    if (!save(names, current, QStringLiteral("vaBtn1_Click(6)")))
        return false;
    // The row that takes the deleted one's place is the one selected now.
    setCurrentRow(current);
    return true;
}

} // namespace plenara
