// The README's two commands are what a new user types on a fresh machine. The run
// command once started a path the build does not make; these cases read the
// README and hold its commands to the build: the program they start, the build
// folder they share, the packages they install.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The command in the sh block under the marker line ("<!-- run command -->").
QString command(const QString& marker)
{
    QFile f(QStringLiteral(PLENARA_README));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const qsizetype at = lines.indexOf(QStringLiteral("<!-- %1 -->").arg(marker));
    if (at < 0 || at + 2 >= lines.size() || lines[at + 1] != QLatin1String("```sh"))
        return {};
    return lines[at + 2];
}

// The packages of a command's apt-get install, in order.
QStringList packages(const QString& cmd)
{
    static const QRegularExpression install(QStringLiteral("apt-get install -y --no-install-recommends ([^&]+)&&"));
    return install.match(cmd).captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The folder of "cmake -S . -B <folder>".
QString buildFolder(const QString& cmd)
{
    static const QRegularExpression configure(QStringLiteral("cmake -S \\. -B (\\S+)"));
    return configure.match(cmd).captured(1);
}

} // namespace

class TestReadmeCommands : public QObject {
    Q_OBJECT
private slots:
    void runCommandStartsTheProgram();
    void commandsShareTheBuild();
};

void TestReadmeCommands::runCommandStartsTheProgram()
{
    const QString run = command(QStringLiteral("run command"));
    QVERIFY2(!run.isEmpty(), "README.md has no run command");
    // The last step starts ./<build folder>/<the program's path in it>.
    const QString started = run.section(QStringLiteral("&&"), -1).trimmed();
    const QString folder = buildFolder(run);
    QVERIFY2(!folder.isEmpty(), qPrintable(run));
    const QString made = QDir(QStringLiteral(PLENARA_BUILD_DIR)).relativeFilePath(QStringLiteral(PLENARA_PROGRAM));
    QCOMPARE(started, QStringLiteral("./%1/%2").arg(folder, made));
}

void TestReadmeCommands::commandsShareTheBuild()
{
    const QString run = command(QStringLiteral("run command"));
    const QString test = command(QStringLiteral("test command"));
    QVERIFY2(!test.isEmpty(), "README.md has no test command");
    // Both install the same packages and build into the same folder, and the tests
    // run from the folder the test command builds.
    QVERIFY(!packages(run).isEmpty());
    QCOMPARE(packages(test), packages(run));
    QCOMPARE(buildFolder(test), buildFolder(run));
    QVERIFY2(test.contains(QStringLiteral("ctest --test-dir %1 ").arg(buildFolder(test))), qPrintable(test));
}

QTEST_GUILESS_MAIN(TestReadmeCommands)
#include "testreadmecommands.moc"
