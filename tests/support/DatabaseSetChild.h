#pragma once
// The child process of tests/core/databasesetchild.cpp: a restore or an import of
// the data folder under root, in a process of its own, stopped at fault point
// faultAt as a kill would stop it there (0: not stopped).
#include <QProcess>
#include <QString>
#include <QStringList>

namespace plenara::test {

struct ChildRun {
    int exitCode = -1;
    QString point; // "n step" of the fault point it stopped at
};

inline ChildRun RunDatabaseSetChild(const QString& child, const QString& root, const QString& mode,
                                    const QString& source, int faultAt)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLENARA_DATA_ROOT", root);
    env.insert("PLENARA_FAULT_AT", QString::number(faultAt));
    p.setProcessEnvironment(env);
    p.start(child, {mode, source});
    p.waitForFinished(60000);
    const QStringList said = QString::fromUtf8(p.readAllStandardError()).trimmed().split('\n');
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, said.last()};
}

} // namespace plenara::test
