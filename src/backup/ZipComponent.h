#pragma once
// The archive component under the backup and restore dialogs: it writes, tests,
// lists and extracts a backup archive and reports back through its events while
// it works. The dialogs own one each; tests plug in a fake that raises events.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace plenara {

struct ZipEntry {
    QString name; // as stored in the archive
    bool encrypted = false;
    qint64 size = 0;
};

// What the component reports while it works. Called on the caller's thread, in
// order, from inside Zip, TestZipFile and Unzip.
class ZipEvents {
public:
    virtual ~ZipEvents() = default;
    virtual void FileStatus(const QString& name) { Q_UNUSED(name) }
    virtual void GlobalStatus(qint64 total, qint64 done, int percent) { Q_UNUSED(total) Q_UNUSED(done) Q_UNUSED(percent) }
    // Set goOn to carry on with the inserted disk; leave it to stop.
    virtual void InsertDisk(int disk, bool& goOn) { Q_UNUSED(disk) Q_UNUSED(goOn) }
    virtual void SkippingFile(const QString& name, bool encrypted, int reason) { Q_UNUSED(name) Q_UNUSED(encrypted) Q_UNUSED(reason) }
};

namespace zipcode {
constexpr int Ok = 0;
constexpr int Damaged = 21;        // the archive contradicts itself, or an entry's data fails its checks
constexpr int DiskCancelled = 517; // the user cancelled a disk prompt
constexpr int FilesSkipped = 518;  // the user was told of skipped files
constexpr int Aborted = 527;       // the abort flag stopped the operation
constexpr int NothingToDo = 540;   // the list of files to process is empty
constexpr int EntryMissing = 541;  // a file to extract is not in the archive
constexpr int BadName = 542;       // a name to add is not a plain file of the base folder
constexpr int Truncated = 543;     // the archive begins as one but its end is missing
constexpr int DuplicateEntry = 544; // two entries of the archive have the same name
constexpr int PasswordMayBeWrong = 545; // a traditionally encrypted entry fails its checks: damaged, or a
                                        // wrong password that passed the entry's one-byte check
constexpr int EntryRefused = 546;  // CheckEntry refused an entry before it was written
// Skip reason: the password given does not open an encrypted entry.
constexpr int WrongPassword = 106;
}

// Kinds of code for GetErrorDescription.
constexpr int ResultCode = 0;
constexpr int SkipReason = 2;

enum class ZipOperation { Idle = 0, Listing = 1, Testing = 2, Zipping = 3, Unzipping = 4 };

class ZipComponent {
public:
    virtual ~ZipComponent() = default;

    QString ZipFilename;       // the archive path
    QString BaseFolder;        // names of added files are relative to it
    int SpanMultipleDisks = 0; // kept for the option; archives are always one file
    QString Password;          // empty: no encryption when writing, none offered when reading
    QStringList FilesToProcess;
    bool Abort = false;
    ZipOperation CurrentOperation = ZipOperation::Idle;

    // Asked by Unzip before anything of an entry is written: the entry's name as
    // shown, its first bytes (up to 100) and the size it declares. A non-empty
    // answer refuses it: nothing of it is written, the rest of it is read all the
    // same, and Unzip stops with EntryRefused and that answer as the code's detail,
    // unless the entry fails its checks: what a damaged entry (or a wrong password)
    // unpacks to says nothing of the file that was backed up, so it is told as
    // damaged instead.
    std::function<QString(const QString& name, const QByteArray& head, qint64 size)> CheckEntry;

    void AddFilesToProcess(const QString& name) { FilesToProcess << name; }
    void setEvents(ZipEvents* events) { m_events = events; }

    // Writes the listed files of BaseFolder into ZipFilename (replacing it).
    virtual int Zip() = 0;
    // Reads the archive's directory; with checkData every entry whole, its CRC included.
    virtual int TestZipFile(bool checkData) = 0;
    // The entries with their encrypted flag; result gets the code.
    virtual QList<ZipEntry> ListZipContents(int& result) = 0;
    // Extracts each (entry name, file path) pair: the entry found by its name (letter
    // case and a leading separator do not matter) is written to that path and nowhere
    // else, so no name in an archive ever becomes a path. An entry that yields more
    // bytes than it declares is stopped there and refused. Every kind of damage is
    // told as Damaged (PasswordMayBeWrong under traditional encryption) with the
    // entry named. An entry that fails the password check is skipped with reason
    // WrongPassword, unless an earlier entry passed it: then it is Damaged.
    virtual int Unzip(const QList<QPair<QString, QString>>& targets) = 0;

    // The text of a result code (kind 0) or a skip reason (kind 2). For the code of
    // the last operation it carries what failed (the file, the system's reason).
    QString GetErrorDescription(int kind, int code) const;
    // The text of result code `code` as a sentence, for the messages that show it.
    QString ErrorSentence(int code) const;
    // What the last operation said of its failure (the file, the reason), or empty.
    QString LastDetail() const { return m_detail; }
    // The system's error number of the last operation's failure, 0 when the system
    // refused nothing, and the file it refused: the archive (or the archive's own
    // temporary file beside it) or a file being added.
    int LastSystemError() const { return m_systemError; }
    QString LastRefusedFile() const { return m_refusedFile; }

protected:
    ZipEvents* events() const;
    void setDetail(int code, const QString& detail)
    {
        m_lastCode = code;
        m_detail = detail;
        m_systemError = 0;
        m_refusedFile.clear();
    }
    // After setDetail: the system's refusal behind the failure.
    void setSystemRefusal(int errnum, const QString& file)
    {
        m_systemError = errnum;
        m_refusedFile = file;
    }

private:
    ZipEvents* m_events = nullptr;
    int m_lastCode = 0;
    QString m_detail;
    int m_systemError = 0;
    QString m_refusedFile;
};

// An entry name without its leading separator and with "/" between folders.
QString PlainEntryName(const QString& name);
// An entry name as the dialogs show it: "\settings.mdb".
QString ShownEntryName(const QString& name);
// True when two entry names name the same entry.
bool SameEntry(const QString& a, const QString& b);

} // namespace plenara
