/*
 * Reads a CSV file whole into a header, a column-name index and numbered rows. It rejects TABs,
 * stray CRs, unterminated quotes, repeated column names and rows whose field count differs from
 * the header's. Every fault goes through fail, which throws DataError with the file name and line.
 */
#include "Csv.h"

#include <QFile>
#include <QFileInfo>

namespace refbuild {

namespace {

// Splits one line; returns false on an unterminated quote.
bool splitLine(const QString& line, QStringList& out)
{
    out.clear();
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one literal quote, and the index skips
                // the second one, so a""b inside quotes gives a"b.
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote opens quoting anywhere in a field, not only at its start, so x"y,z" yields
            // the single field xy,z.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            out << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always pushed, even when empty, so a line ending in a comma has one more,
    // empty field: "a," gives "a" and "".
    out << field;
    return !quoted;
}

} // namespace

CsvFile::CsvFile(const QString& path) : m_path(path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("%1: %2").arg(path, f.errorString()).toStdString());
    const QString text = QString::fromUtf8(f.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1); // a file saved with Windows line ends
        if (line.trimmed().isEmpty())
            continue;
        // This test runs after the final CR is chopped, so only a CR inside the line fails here.
        if (line.contains(QLatin1Char('\t')) || line.contains(QLatin1Char('\r')))
            fail(i + 1, QStringLiteral("a TAB or CR is not allowed in the reference data"));
        QStringList fields;
        if (!splitLine(line, fields))
            fail(i + 1, QStringLiteral("unterminated quote"));
        // Trimming happens after splitting, so spaces at a field's ends are dropped even when they
        // were inside quotes.
        for (QString& s : fields)
            s = s.trimmed();
        // The first non-blank line becomes the header. Blank lines before it are skipped but still
        // counted in line numbers.
        if (m_header.isEmpty()) {
            m_header = fields;
            for (int k = 0; k < fields.size(); ++k) {
                if (m_index.contains(fields.at(k)))
                    fail(i + 1, QStringLiteral("column \"%1\" appears twice").arg(fields.at(k)));
                m_index.insert(fields.at(k), k);
            }
            continue;
        }
        if (fields.size() != m_header.size())
            fail(i + 1, QStringLiteral("%1 fields where the header has %2").arg(fields.size()).arg(m_header.size()));
        // Row numbers are 1-based file lines that count skipped blank lines, so messages point at
        // the real line.
        m_rows.append({i + 1, fields});
    }
    // Reached only when every line is blank, including an empty file.
    if (m_header.isEmpty())
        fail(1, QStringLiteral("the file has no header line"));
}

int CsvFile::column(const QString& name) const
{
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd())
        fail(1, QStringLiteral("no column \"%1\" in the header").arg(name));
    return *it;
}

void CsvFile::fail(int line, const QString& message) const
{
    throw DataError(QStringLiteral("%1:%2: %3").arg(QFileInfo(m_path).fileName()).arg(line).arg(message).toStdString());
}

} // namespace refbuild
