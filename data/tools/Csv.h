#pragma once
// A small reader for the reference data's CSV files: a header line, then one row
// a line; fields split at commas, a field between double quotes may hold commas
// and doubled quotes. Texts may not hold a TAB (the program's grids store rows
// as TAB-separated text), so a TAB anywhere is an error.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace refbuild {

class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CsvRow {
    int line = 0; // line number in the file, for messages
    QStringList fields;
};

class CsvFile {
public:
    // Reads the whole file; raises DataError on any fault.
    explicit CsvFile(const QString& path);

    const QString& path() const { return m_path; }
    const QStringList& header() const { return m_header; }
    const QList<CsvRow>& rows() const { return m_rows; }

    // Index of a header column; raises DataError when the column is missing.
    int column(const QString& name) const;
    bool hasColumn(const QString& name) const { return m_index.contains(name); }
    QString value(const CsvRow& row, const QString& name) const { return row.fields.at(column(name)); }

    // "file:line: message", raised as a DataError.
    [[noreturn]] void fail(int line, const QString& message) const;

private:
    QString m_path;
    QStringList m_header;
    QHash<QString, int> m_index;
    QList<CsvRow> m_rows;
};

} // namespace refbuild
