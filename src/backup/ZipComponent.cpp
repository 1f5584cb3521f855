/*
 * Turns the component's numeric result codes into user-facing sentences, and normalises archive
 * entry names so they compare regardless of slash direction, leading slashes and letter case.
 * GetErrorDescription takes its text from a fixed table and adds the detail of the last failure
 * only when the code matches m_lastCode. ErrorSentence builds on it, and events() supplies a
 * do-nothing sink when none is set.
 */
#include "ZipComponent.h"

#include <QHash>

namespace plenara {

namespace {

// Built once on first use. Any code the table lacks falls back to "Unknown error N" in
// GetErrorDescription.
const QHash<int, QString>& resultTexts()
{
    static const QHash<int, QString> t = {
        {1, QStringLiteral("The archive is split over several disks; only single-file archives can be read. "
                           "Join its parts into one file first")},
        {2, QStringLiteral("Renaming the temporary file failed")},
        {3, QStringLiteral("Closing the archive failed")},
        {4, QStringLiteral("Seek error")},
        {5, QStringLiteral("Read error")},
        {6, QStringLiteral("Write error")},
        {7, QStringLiteral("CRC error: the data is damaged (or the password is wrong)")},
        {9, QStringLiteral("No such file")},
        {10, QStringLiteral("File already exists")},
        {11, QStringLiteral("Cannot open file")},
        {12, QStringLiteral("Cannot create a temporary file")},
        {13, QStringLiteral("Compression error")},
        {14, QStringLiteral("Out of memory")},
        {16, QStringLiteral("Compression method not supported")},
        {17, QStringLiteral("Premature end of file")},
        {18, QStringLiteral("Invalid argument")},
        {19, QStringLiteral("Not a backup archive (not a ZIP file)")},
        {20, QStringLiteral("Internal error")},
        {zipcode::Damaged, QStringLiteral("The archive is damaged")},
        {22, QStringLiteral("Cannot remove file")},
        {24, QStringLiteral("Encryption method not supported")},
        {25, QStringLiteral("Read-only archive")},
        {26, QStringLiteral("No password provided")},
        {27, QStringLiteral("Wrong password provided")},
        {28, QStringLiteral("Operation not supported")},
        {31, QStringLiteral("Compressed data invalid")},
        {32, QStringLiteral("Operation cancelled")},
        {zipcode::DiskCancelled, QStringLiteral("Cancelled at a disk prompt")},
        {zipcode::FilesSkipped, QStringLiteral("Files were skipped")},
        {zipcode::Aborted, QStringLiteral("Operation aborted")},
        {zipcode::NothingToDo, QStringLiteral("No files to process")},
        {zipcode::EntryMissing, QStringLiteral("The file is not in the archive")},
        {zipcode::BadName, QStringLiteral("Not a file of the data folder")},
        {zipcode::Truncated, QStringLiteral("The archive is incomplete or damaged: its end is missing")},
        {zipcode::DuplicateEntry, QStringLiteral("The archive holds an entry name twice (it is damaged or was altered)")},
        {zipcode::PasswordMayBeWrong, QStringLiteral("The archive is damaged")},
        {zipcode::EntryRefused, QStringLiteral("A file of the archive was refused")},
    };
    return t;
}

} // namespace

QString ZipComponent::GetErrorDescription(int kind, int code) const
{
    QString text;
    // The wrong-password wording is used only as a skip reason. As a result code, the same number
    // is looked up in the table.
    if (kind == SkipReason && code == zipcode::WrongPassword)
        text = QStringLiteral("The password given does not open the file");
    else
        text = resultTexts().value(code, QStringLiteral("Unknown error %1").arg(code));
    // Detail is appended only for a result code equal to the last recorded one, so a stored detail
    // never attaches to a different code.
    if (kind == ResultCode && code == m_lastCode && !m_detail.isEmpty())
        text += QStringLiteral(": ") + m_detail;
    // Data that a wrong password decrypted fails as damaged data does.
    if (kind == ResultCode && code == zipcode::PasswordMayBeWrong)
        text += QStringLiteral(" (or the password given is wrong)");
    return text;
}

QString ZipComponent::ErrorSentence(int code) const
{
    const QString text = GetErrorDescription(ResultCode, code);
    // For example, "Seek error" becomes "Seek error.", while a text that already ends with a
    // period is left as it is.
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

ZipEvents* ZipComponent::events() const
{
    // One static default ZipEvents is shared by every component without its own sink, so callers
    // never need to test for null.
    static ZipEvents none;
    return m_events ? m_events : &none;
}

QString PlainEntryName(const QString& name)
{
    QString n = name;
    // For example, "\\data\\settings.mdb" becomes "data/settings.mdb". Every leading slash is
    // stripped, and an empty name stays empty.
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    return n;
}

QString ShownEntryName(const QString& name)
{
    // For example, "/a/b.mdb" is shown as "\a\b.mdb". The result always starts with exactly one
    // backslash.
    return QLatin1Char('\\') + PlainEntryName(name).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool SameEntry(const QString& a, const QString& b)
{
    // Both names are normalised and compared without case, so "\Settings.MDB" matches
    // "settings.mdb".
    return PlainEntryName(a).compare(PlainEntryName(b), Qt::CaseInsensitive) == 0;
}

} // namespace plenara
