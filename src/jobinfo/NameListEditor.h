#pragma once
// The "Names" tab without its widgets: the five lists a user edits, the list shown
// with its current row and the "Name:" text, and the five buttons. Every change is
// written to the list's table at once, rewriting it as one transaction with roworder
// 1..n in list order; a failed rewrite leaves the table as it was, says so, and the
// list shown is read again from the table.
#include <QString>
#include <QStringList>
#include <array>

namespace plenara {

struct NameListChoice {
    const char* caption; // the option button's caption
    const char* table;   // the table of names.mdb
};

// optName(0) to optName(4): "Return Runout", "Return Trunk", "System", "Supply Trunk",
// "Supply Runout".
const std::array<NameListChoice, 5>& NameListChoices();

// A row of a list: its rowid in the table (0 for a name not stored yet) and its name.
struct NameRow {
    qint64 rowid = 0;
    QString name;
    bool operator==(const NameRow&) const = default;
};

// A list's rows ordered by roworder. Raises on a database failure.
QList<NameRow> ReadNameRows(const QString& table);
// Rewrites a list's table from the rows, everything or nothing: afterwards it holds
// exactly these names with roworder 1..n. A row that was stored keeps its other
// columns (the trunk list's AutoChk flags); rows left out are deleted.
void SaveNameList(const QString& table, const QList<NameRow>& rows);

class NameListEditor {
public:
    // optName_Click: shows list `index` read from its table. With at least one name the
    // first becomes the current row and goes into the name text; an empty list leaves
    // the name text as it was. A list that cannot be read is logged and left
    // unreadable.
    void choose(int index);
    // Reads the shown list again, keeping the current row where it still exists.
    // Raises on a failure, after leaving the list unreadable.
    void refill();

    int list() const { return m_list; }
    // False while the list shown could not be read whole: it shows no names and no
    // button rewrites the table from it. Why, and what to do, in the failure's words.
    bool readable() const { return m_readable; }
    QString unreadableText() const { return m_unreadable; }
    QString table() const;
    QStringList names() const;
    // 1 to n; 0 when no row is current.
    int currentRow() const { return m_current; }
    // vsfg_RowColChange: a row below 1 empties the name text, else it takes that name.
    void setCurrentRow(int row);

    // The text of "Name:".
    QString nameText;

    // The buttons; each returns true when it changed the table.
    bool moveUp();
    bool moveDown();
    bool add();
    bool update();
    bool remove();

private:
    bool save(const QList<NameRow>& rows, int current, const QString& label);

    void readRows();

    int m_list = 0;
    QList<NameRow> m_rows;
    int m_current = 0;
    bool m_readable = false;
    QString m_unreadable;
};

} // namespace plenara
