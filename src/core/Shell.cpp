#include "Shell.h"
#include "AppState.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>

namespace plenara {

namespace {
class Desktop final : public Shell {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    bool startProgram(const QString& program, const QStringList& args) override
    {
        return QProcess::startDetached(program, args);
    }
};
} // namespace

Shell& DesktopShell()
{
    static Desktop d;
    return d;
}

Shell& CurrentShell()
{
    return app().shell ? *app().shell : DesktopShell();
}

void ShellOpenDataFile(const QString& relativePath)
{
    QString rel = relativePath;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = app().DataFolder + rel;
    if (path.endsWith(QLatin1String(".url"), Qt::CaseInsensitive)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine()).trimmed();
                if (line.startsWith(QLatin1String("URL="), Qt::CaseInsensitive)) {
                    const QUrl url(line.mid(4));
                    // Only web addresses: a shortcut must not start a local program.
                    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                        CurrentShell().openUrl(url);
                    return;
                }
            }
        }
        return;
    }
    CurrentShell().openUrl(QUrl::fromLocalFile(path));
}

} // namespace plenara
