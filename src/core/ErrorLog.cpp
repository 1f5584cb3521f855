/*
 * Formats and appends lines of the error log. The time of each entry comes from a replaceable
 * clock, so a test can pin it. LogError catches every failure and reports only a bool.
 */
#include "ErrorLog.h"
#include "AppState.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace plenara {

namespace {
std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> c = [] { return QDateTime::currentDateTime(); };
    return c;
}
} // namespace

void SetErrorLogClock(std::function<QDateTime()> c)
{
    // An empty function puts the real clock back, so clock() never holds a callable that throws
    // when called.
    clock() = c ? std::move(c) : [] { return QDateTime::currentDateTime(); };
}

QString ErrorLogLine(const QDateTime& when, const QString& number, const QString& description,
                     const QString& source, const QString& module, const QString& label)
{
    // The default locale, so the date and time follow the system's formats.
    const QLocale loc;
    // The long time format carries seconds; drop the zone that Qt appends to it.
    QString timeFormat = loc.timeFormat(QLocale::LongFormat);
    // Both spellings are removed because the zone token may stand before or after the time:
    // "HH:mm:ss t" becomes "HH:mm:ss".
    timeFormat.remove(QLatin1String(" t"));
    timeFormat.remove(QLatin1String("t "));
    return QLatin1Char('"') + loc.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + loc.toString(when.time(), timeFormat.trimmed()) + QStringLiteral(" - Form: ") + module
           + QStringLiteral(" - Procedure: ") + label + QStringLiteral(" - Errnum: ") + number
           + QStringLiteral(" - Errdesc: ") + description + QStringLiteral(" - Source: ") + source
           + QLatin1Char('"');
}

QString ErrorLogPath()
{
    return QDir::toNativeSeparators(app().DataFolder + QStringLiteral("/error.log"));
}

bool LogError(const QString& number, const QString& description, const QString& source,
              const QString& module, const QString& label)
{
    try {
        const QString folder = app().DataFolder;
        // Without a data folder the path would be "/error.log" at the root, so nothing is written.
        if (folder.isEmpty())
            return false;
        QFile f(ErrorLogPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray line = ErrorLogLine(clock()(), number, description, source, module, label).toUtf8() + "\r\n";
        // A short write or a failed flush counts as a lost entry.
        return f.write(line) == line.size() && f.flush();
    } catch (...) {
        return false; // a lost entry is all that can happen here
    }
}

} // namespace plenara
