#pragma once
// Shared test fixtures: a temporary data root with the program's databases, and a
// prompter that answers from a script and records every message it was shown.
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Prompter.h"
#include "core/Schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

namespace plenara::test {

struct Shown {
    QString text;
    Buttons buttons;
    Icon icon;
};

class ScriptedPrompter : public Prompter {
public:
    // Answers given in order; when the script runs out, Ok/No/Cancel as a closed box.
    std::deque<Answer> answers;
    std::deque<QString> files;
    QList<Shown> shown;
    // Called as each message is shown, to look at the windows behind it.
    std::function<void(const QString&)> onAsk;

    Answer ask(const QString& text, Buttons buttons, Icon icon) override;
    QString chooseFile(const QString& caption, const QString& folder, const QString& filter, bool save) override;

    QStringList texts() const;
};

// A temporary data root (PLENARA_DATA_ROOT) with the data folder made and
// app().DataFolder pointing at it. Resets the program state on both ends.
class DataRoot {
public:
    DataRoot();
    ~DataRoot();
    QString root() const { return m_dir.path(); }
    QString folder() const { return app().DataFolder; }
    QString file(const QString& name) const { return folder() + QLatin1Char('/') + name; }
    // Creates the five databases of the data folder with their full schema and opens
    // them into the program's handles (reference databases are empty).
    void openAll();
    ScriptedPrompter prompter;

private:
    QTemporaryDir m_dir;
};

// No installed reference data (PLENARA_SHARE_DIR an empty folder) while it lives:
// a start makes the databases it misses with their schema and copies nothing.
struct EmptyShare {
    QTemporaryDir dir;
    EmptyShare() { qputenv("PLENARA_SHARE_DIR", dir.path().toUtf8()); }
    ~EmptyShare() { qunsetenv("PLENARA_SHARE_DIR"); }
};

// Huebscher's round equivalent of an a-by-b rectangle, to one decimal.
double Huebscher(int a, int b);

// A row of the conversion table: for each height up to filledColumns the round
// equivalent of width by height; the columns past it left empty.
void InsertConversionRow(int width, int filledColumns = DiaconvColumns);

// Text of the error log, or empty.
QString ErrorLogText();

// Another program writing a database: it holds the write lock until released.
// Begun with "BEGIN EXCLUSIVE" it holds the database whole: not even a read goes
// through.
struct Writer {
    Db db{"writer"};
    explicit Writer(const QString& path, const char* begin = "BEGIN IMMEDIATE")
    {
        db.open(path, false);
        db.exec(begin);
    }
    ~Writer() { db.exec("ROLLBACK"); }
};

// Another program writing a database, in a process of its own: it runs its
// statements (by default it takes the write lock and makes a table of its own) and
// holds what they began, with its journal beside the file, until released: rolled
// back, or committed by commit(). Given holdMs, it rolls back by itself that long
// after it took what it holds, whatever the test is doing then.
class WriterProcess {
public:
    explicit WriterProcess(const QString& path, const QStringList& statements = {}, int holdMs = -1);
    ~WriterProcess();
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;
    bool holds() const { return m_holds; }
    // Commits what it holds and ends; true when the commit went through.
    bool commit();

private:
    bool readAnswer();
    int m_pid = -1;
    int m_release = -1;
    int m_result = -1;
    bool m_holds = false;
};

// Another program committing in a loop, in a process of its own: each transaction
// is BEGIN IMMEDIATE, the statements and COMMIT, one after the other without a
// pause, until it is stopped (a transaction that meets the lock is rolled back and
// tried again).
class LoopingWriter {
public:
    LoopingWriter(const QString& path, const QStringList& statements);
    ~LoopingWriter();
    LoopingWriter(const LoopingWriter&) = delete;
    LoopingWriter& operator=(const LoopingWriter&) = delete;
    // Waits until n more transactions than counted so far have committed; false when
    // they have not within timeoutMs.
    bool waitForCommits(int n, int timeoutMs = 30000);
    // Stops it; the number of transactions it committed.
    int stop();

private:
    int m_pid = -1;
    int m_release = -1;
    int m_result = -1;
    int m_commits = 0;
};

// A small file system of its own (a tmpfs of the given size) mounted on folder
// while it lives, seen by this process alone (a mount namespace of its own), so
// that a test can fill it or make it read-only. Where none can be made (not root,
// no mount namespaces) mounted() is false and why() says why, for the skip.
class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    // Takes the room of the disk but `leave` bytes with a filler file; unfill gives
    // it back.
    bool fill(qint64 leave = 0);
    void unfill();
    bool setReadOnly(bool readOnly);

private:
    QString m_folder;
    QString m_options;
    bool m_mounted = false;
    QString m_why;
};

// While it lives, the superuser's override of file permissions is off for this
// thread, so that a folder without write permission or a file without read
// permission refuses the test as it refuses any user (EACCES). For another user
// nothing changes: the permissions hold already.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride();
    ~WithoutPermissionOverride();
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    bool m_dropped = false;
    quint32 m_effective = 0;
};

// A writer killed in mid-transaction: a child process runs the statements on the
// database and ends without closing it, leaving what a kill leaves.
void LeaveKilledWriter(const QString& path, const QStringList& statements);

} // namespace plenara::test
