/*
 * Routes document opening and program starts through a Shell interface. CurrentShell returns
 * app().shell when set, otherwise one static Desktop that forwards to QDesktopServices and
 * QProcess. ShellOpenDataFile resolves a data-folder path, opens ordinary files directly, and
 * reads .url shortcuts for an http or https address.
 */
#include "Shell.h"
#include "AppState.h"
#include "Prompter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // This lets a replacement set in app().shell take every call without touching the callers.
    return app().shell ? *app().shell : DesktopShell();
}

void ShellOpenDataFile(const QString& relativePath)
{
    QString rel = relativePath;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // No separator is inserted, so the relative path must bring its own: "\Plenara_Manual.pdf"
    // becomes "/Plenara_Manual.pdf" before joining.
    const QString path = app().DataFolder + rel;
    const QString name = QFileInfo(path).fileName();
    auto refuse = [&name](const QString& why) {
        Message(QStringLiteral("\"%1\" could not be opened: %2").arg(name, why), Icon::Exclamation);
    };
    if (!QFileInfo(path).isFile()) {
        refuse(QStringLiteral("the file is not in the data folder %1.").arg(QDir::toNativeSeparators(app().DataFolder)));
        return;
    }
    if (!path.endsWith(QLatin1String(".url"), Qt::CaseInsensitive)) {
        if (!CurrentShell().openUrl(QUrl::fromLocalFile(path)))
            // The user can still open it by hand, once told where it is.
            refuse(QStringLiteral("no program on this computer is set up to open it. It is at %1.")
                       .arg(QDir::toNativeSeparators(path)));
        return;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        refuse(QStringLiteral("the file cannot be read (%1).").arg(f.errorString()));
        return;
    }
    // Only the first line that starts with URL= (any case) counts. Without one, url stays empty,
    // its scheme is empty, and the check below refuses it.
    QUrl url;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1String("URL="), Qt::CaseInsensitive)) {
            url = QUrl(line.mid(4));
            break;
        }
    }
    // Only web addresses: a shortcut must not start a local program.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        refuse(QStringLiteral("the shortcut holds no web address."));
        return;
    }
    if (!CurrentShell().openUrl(url))
        refuse(QStringLiteral("no web browser could be started for %1.").arg(url.toString()));
}

} // namespace plenara
