// Another program writing a database, for WriterProcess: a process of its own that
// shares nothing with the test (no SQLite state carried across a fork). Runs the
// statements given after the database's path, prints 1 when all went through (0
// otherwise) and holds what they began until a line comes in on its standard input:
// "commit" commits it and prints 1 when the commit went through; anything else, or
// the end of the input, rolls it back.
// With --for <ms> before the path it lets go by itself after that long, rolling
// back, unless a line came in before.
// With --loop before the path (for LoopingWriter) it runs the statements as one
// transaction after another, printing + after each commit, until a line or the end
// of the input comes in.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>
#include <poll.h>

namespace {

int loop(const QString& path, const QStringList& statements)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("looping"));
    db.setDatabaseName(path);
    if (!db.open())
        return 1;
    QSqlQuery q(db);
    for (;;) {
        pollfd in{0, POLLIN, 0};
        if (::poll(&in, 1, 0) != 0)
            break;
        bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const QString& s : statements)
            ok = ok && q.exec(s);
        ok = ok && q.exec(QStringLiteral("COMMIT"));
        if (ok) {
            std::fputc('+', stdout);
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            q.exec(QStringLiteral("ROLLBACK"));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int holdMs = -1; // until a line comes in
    if (args.size() >= 2 && args[0] == QLatin1String("--for")) {
        holdMs = args[1].toInt();
        args = args.mid(2);
    }
    if (args.isEmpty())
        return 2;
    if (args[0] == QLatin1String("--loop")) {
        const int code = args.size() < 2 ? 2 : loop(args[1], args.mid(2));
        QSqlDatabase::removeDatabase(QStringLiteral("looping"));
        return code;
    }
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(args[0]);
        if (db.open()) {
            QSqlQuery q(db);
            ok = true;
            for (const QString& s : args.mid(1))
                ok = ok && q.exec(s);
            std::printf("%d\n", ok ? 1 : 0);
            std::fflush(stdout);
            char line[64] = {};
            pollfd in{0, POLLIN, 0};
            const bool lineCame = holdMs < 0 || ::poll(&in, 1, holdMs) > 0;
            if (lineCame && std::fgets(line, sizeof line, stdin) && QByteArray(line).trimmed() == "commit") {
                std::printf("%d\n", q.exec(QStringLiteral("COMMIT")) ? 1 : 0);
                std::fflush(stdout);
            }
            q.exec(QStringLiteral("ROLLBACK"));
        } else {
            std::printf("0\n");
            std::fflush(stdout);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    return 0;
}
