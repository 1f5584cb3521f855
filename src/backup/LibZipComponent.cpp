#include "LibZipComponent.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <zip.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

namespace plenara {

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, FileCloser>;

// What libzip adds to its own text of the code (the system's or zlib's reason),
// or the empty text: the component's text of the code comes before it, so libzip's
// own is left out ("Write error: No space left on device", not twice).
QString errorText(zip_error_t* e)
{
    const QString full = QString::fromLocal8Bit(zip_error_strerror(e));
    const int colon = int(full.indexOf(QStringLiteral(": ")));
    return colon < 0 ? QString() : full.mid(colon + 2);
}

// "name: reason", or the one of them there is.
QString joined(const QString& name, const QString& reason)
{
    return name.isEmpty() ? reason : reason.isEmpty() ? name : name + QStringLiteral(": ") + reason;
}

// The first name that two entries share, as the archive's directory holds it.
QString duplicateName(const QString& path)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QSet<QByteArray> seen;
    QString found;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0) && found.isEmpty(); ++i) {
        const char* name = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (name && !seen.contains(QByteArray(name)))
            seen.insert(QByteArray(name));
        else if (name)
            found = ShownEntryName(QString::fromUtf8(name));
    }
    zip_discard(z);
    return found;
}

quint32 le(const QByteArray& b, qint64 at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Where the archive's end record stands and what it says of the list of contents.
struct EndRecord {
    qint64 at = -1; // -1: no end record, the archive was cut short
    quint32 count = 0, listSize = 0, listAt = 0;
};

EndRecord endRecordOf(QFile& f)
{
    EndRecord r;
    const qint64 tailSize = qMin<qint64>(f.size(), 22 + 0xffff);
    if (!f.seek(f.size() - tailSize))
        return r;
    const QByteArray tail = f.read(tailSize);
    const qint64 end = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > tail.size())
        return r;
    r.at = f.size() - tailSize + end;
    r.count = le(tail, end + 10, 2);
    r.listSize = le(tail, end + 12, 4);
    r.listAt = le(tail, end + 16, 4);
    return r;
}

// Why the end record does not lead to a list of contents, or the empty text.
QString listFault(QFile& f, const EndRecord& end)
{
    // A ZIP64 archive keeps the list's place in its own record before this one.
    if (end.listAt == 0xffffffff || end.listSize == 0xffffffff)
        return {};
    if (qint64(end.listAt) + qint64(end.listSize) != end.at)
        return QStringLiteral("its end record does not point to its list of contents");
    if (end.count > 0 && (!f.seek(end.listAt) || f.read(4) != QByteArray("PK\x01\x02", 4)))
        return QStringLiteral("its list of contents is damaged");
    return {};
}

// The first entry whose local header disagrees with its record in the archive's
// list of contents (what libzip's consistency check refuses without naming it),
// or the empty text.
QString entryUnlikeItsRecord(QFile& f, const EndRecord& end)
{
    if (!f.seek(end.listAt))
        return {};
    const QByteArray list = f.read(end.listSize);
    qint64 at = 0;
    for (quint32 i = 0; i < end.count && at + 46 <= list.size() && le(list, at, 4) == 0x02014b50; ++i) {
        const quint32 flags = le(list, at + 8, 2);
        const quint32 nameSize = le(list, at + 28, 2);
        const QByteArray name = list.mid(at + 46, nameSize);
        QByteArray local;
        if (f.seek(le(list, at + 42, 4)))
            local = f.read(30 + nameSize);
        // As libzip compares them: the version needed, the method, the time and
        // date, the name.
        bool same = local.size() == qsizetype(30 + nameSize) && le(local, 0, 4) == 0x04034b50
                    && le(local, 4, 2) <= le(list, at + 6, 2) && le(local, 8, 2) == le(list, at + 10, 2)
                    && le(local, 10, 4) == le(list, at + 12, 4) && local.mid(30) == name;
        // Without a data descriptor the local header repeats the CRC and the sizes
        // (a size kept in the ZIP64 field reads 0xffffffff in both).
        if (same && !(flags & 8))
            same = le(local, 14, 4) == le(list, at + 16, 4) && le(local, 18, 4) == le(list, at + 20, 4)
                   && le(local, 22, 4) == le(list, at + 24, 4);
        if (!same)
            return ShownEntryName(QString::fromUtf8(name));
        at += 46 + nameSize + le(list, at + 30, 2) + le(list, at + 32, 2);
    }
    return {};
}

// What is wrong with an archive that libzip found inconsistent or no archive at
// all, when it begins as one: cut short (no end record), or damaged, with the
// fault named as nearly as the bytes show it. False when it is neither.
bool damageOfArchive(const QString& path, bool inconsistent, int& code, QString& detail)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const bool startsAsArchive = f.read(4) == QByteArray("PK\x03\x04", 4);
    if (!startsAsArchive && !inconsistent)
        return false;
    const EndRecord end = endRecordOf(f);
    if (end.at < 0) {
        code = zipcode::Truncated;
        return true;
    }
    code = zipcode::Damaged;
    detail = listFault(f, end);
    if (detail.isEmpty()) {
        const QString entry = entryUnlikeItsRecord(f, end);
        detail = entry.isEmpty() ? QStringLiteral("its list of contents does not match the entries it holds")
                                 : entry + QStringLiteral(" does not match the archive's list of contents");
    }
    return true;
}

// Opens the archive for reading; code gets the reason on failure. A file that
// begins as an archive but has no end is called incomplete, not "not a ZIP file".
ZipPtr openForReading(const QString& path, int flags, int& code, QString& detail)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | flags, &err);
    if (!z) {
        code = err ? err : ZIP_ER_OPEN;
        if (err == ZIP_ER_OPEN || err == ZIP_ER_READ)
            detail = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        if (err == ZIP_ER_NOZIP || err == ZIP_ER_INCONS)
            damageOfArchive(path, err == ZIP_ER_INCONS, code, detail);
        if (err == ZIP_ER_EXISTS) {
            code = zipcode::DuplicateEntry;
            detail = duplicateName(path);
        }
        return nullptr;
    }
    code = 0;
    return ZipPtr(z);
}

// What libzip's code says of an entry whose data fails its checks, or the empty
// text when the code is no damage to the entry (a read error, no memory).
QString damageOf(int code)
{
    switch (code) {
    case ZIP_ER_CRC: return QStringLiteral("fails its checksum");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("does not unpack");
    case ZIP_ER_INCONS: return QStringLiteral("does not match the archive's list of contents");
    case ZIP_ER_EOF: return QStringLiteral("runs past the end of the archive");
    default: return {};
    }
}

// libzip checks an AES entry's authentication code only when the entry's
// decrypted data is read to its end, which unpacking stops short of: that data is
// read once more as it is stored. The result is libzip's code, 0 for a match.
int authenticate(zip_t* z, zip_uint64_t index, const bool& abort)
{
    ZipFilePtr f(zip_fopen_index(z, index, ZIP_FL_COMPRESSED));
    if (!f)
        return zip_error_code_zip(zip_get_error(z));
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    zip_int64_t got = 0;
    while (!abort && (got = zip_fread(f.get(), buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
    }
    if (abort)
        return zipcode::Aborted;
    if (got < 0)
        return zip_error_code_zip(zip_file_get_error(f.get()));
    return zip_fclose(f.release());
}

struct ProgressState {
    ZipComponent* component;
    ZipEvents* events;
    QStringList names;
    int current = -1;
    int percent = -1;
};

} // namespace

int LibZipComponent::Zip()
{
    CurrentOperation = ZipOperation::Zipping;
    Abort = false;
    setDetail(0, {});
    struct Idle { ZipComponent* c; ~Idle() { c->CurrentOperation = ZipOperation::Idle; } } idle{this};
    if (FilesToProcess.isEmpty())
        return zipcode::NothingToDo;

    // Every file must be there and readable before anything is written, so that a
    // file that cannot be added fails the backup and names itself.
    QStringList plain, paths;
    for (const QString& name : FilesToProcess) {
        const QString p = PlainEntryName(name);
        if (p.isEmpty() || p.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
            setDetail(zipcode::BadName, ShownEntryName(name));
            return zipcode::BadName;
        }
        const QString path = BaseFolder + QLatin1Char('/') + p;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            const int e = errno;
            setDetail(ZIP_ER_OPEN, ShownEntryName(p) + QStringLiteral(": ") + f.errorString());
            setSystemRefusal(e, path);
            return ZIP_ER_OPEN;
        }
        plain << p;
        paths << path;
    }

    int err = 0;
    ZipPtr z(zip_open(QFile::encodeName(ZipFilename).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err));
    if (!z) {
        const int e = errno;
        setDetail(err, ZipFilename + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(e)));
        setSystemRefusal(e, ZipFilename);
        return err ? err : ZIP_ER_OPEN;
    }
    const QByteArray password = Password.toUtf8();
    for (int i = 0; i < plain.size(); ++i) {
        zip_source_t* src = zip_source_file(z.get(), QFile::encodeName(paths[i]).constData(), 0, 0);
        if (!src) {
            setDetail(zip_error_code_zip(zip_get_error(z.get())), ShownEntryName(plain[i]));
            return zip_error_code_zip(zip_get_error(z.get()));
        }
        const zip_int64_t idx = zip_file_add(z.get(), plain[i].toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(src);
            setDetail(zip_error_code_zip(zip_get_error(z.get())), ShownEntryName(plain[i]));
            return zip_error_code_zip(zip_get_error(z.get()));
        }
        zip_set_file_compression(z.get(), zip_uint64_t(idx), ZIP_CM_DEFLATE, CompressionLevel);
        if (!password.isEmpty()
            && zip_file_set_encryption(z.get(), zip_uint64_t(idx), ZIP_EM_AES_256, password.constData()) < 0) {
            setDetail(zip_error_code_zip(zip_get_error(z.get())), errorText(zip_get_error(z.get())));
            return zip_error_code_zip(zip_get_error(z.get()));
        }
    }

    ProgressState state{this, events(), {}, -1, -1};
    for (const QString& p : plain)
        state.names << ShownEntryName(p);
    // libzip gives each entry an equal share of the progress range.
    zip_register_progress_callback_with_state(
        z.get(), 0.001,
        [](zip_t*, double done, void* ud) {
            auto* s = static_cast<ProgressState*>(ud);
            try {
                const int n = int(s->names.size());
                const int index = std::min(n - 1, int(std::floor(done * n)));
                if (index != s->current && index >= 0) {
                    s->current = index;
                    s->events->FileStatus(s->names[index]);
                }
                const int percent = int(done * 100);
                if (percent != s->percent) {
                    s->percent = percent;
                    s->events->GlobalStatus(n, std::max(0, index), percent);
                }
            } catch (...) {
                // an event handler traps its own failures; nothing may cross libzip
            }
        },
        nullptr, &state);
    zip_register_cancel_callback_with_state(
        z.get(), [](zip_t*, void* ud) { return static_cast<ProgressState*>(ud)->component->Abort ? 1 : 0; }, nullptr,
        &state);

    if (zip_close(z.get()) < 0) {
        zip_error_t* e = zip_get_error(z.get());
        const int code = Abort ? int(zipcode::Aborted) : zip_error_code_zip(e);
        QString detail = errorText(e);
        const bool added = state.current >= 0 && (code == ZIP_ER_READ || code == ZIP_ER_OPEN);
        if (added)
            detail = joined(state.names[state.current], detail);
        setDetail(code, detail);
        if (!Abort && zip_error_system_type(e) == ZIP_ET_SYS)
            setSystemRefusal(zip_error_code_system(e), added ? paths[state.current] : ZipFilename);
        return code; // z discards what is left; libzip removes its temporary file
    }
    z.release();
    events()->GlobalStatus(plain.size(), plain.size(), 100);
    return zipcode::Ok;
}

QList<ZipEntry> LibZipComponent::ListZipContents(int& result)
{
    CurrentOperation = ZipOperation::Listing;
    setDetail(0, {});
    QList<ZipEntry> out;
    QString detail;
    ZipPtr z = openForReading(ZipFilename, ZIP_CHECKCONS, result, detail);
    CurrentOperation = ZipOperation::Idle;
    if (!z) {
        setDetail(result, detail);
        return out;
    }
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) < 0)
            continue;
        ZipEntry e;
        e.name = QString::fromUtf8(st.name);
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        out << e;
    }
    return out;
}

int LibZipComponent::TestZipFile(bool checkData)
{
    CurrentOperation = ZipOperation::Testing;
    Abort = false;
    setDetail(0, {});
    struct Idle { ZipComponent* c; ~Idle() { c->CurrentOperation = ZipOperation::Idle; } } idle{this};
    int code = 0;
    QString detail;
    ZipPtr z = openForReading(ZipFilename, ZIP_CHECKCONS, code, detail);
    if (!z) {
        setDetail(code, detail);
        return code;
    }
    QList<QPair<qint64, QString>> work;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i)
        work << qMakePair(qint64(i), QString());
    z.reset();
    if (!checkData)
        return zipcode::Ok;
    return readEntries(work, false);
}

int LibZipComponent::Unzip(const QList<QPair<QString, QString>>& targets)
{
    CurrentOperation = ZipOperation::Unzipping;
    Abort = false;
    setDetail(0, {});
    struct Idle { ZipComponent* c; ~Idle() { c->CurrentOperation = ZipOperation::Idle; } } idle{this};
    int code = 0;
    const QList<ZipEntry> entries = ListZipContents(code);
    CurrentOperation = ZipOperation::Unzipping;
    if (code != 0)
        return code;
    QList<QPair<qint64, QString>> work;
    for (const auto& t : targets) {
        qint64 index = -1;
        for (int i = 0; i < entries.size(); ++i)
            if (SameEntry(entries[i].name, t.first)) {
                index = i;
                break;
            }
        if (index < 0) {
            setDetail(zipcode::EntryMissing, ShownEntryName(t.first));
            return zipcode::EntryMissing;
        }
        work << qMakePair(index, t.second);
    }
    return readEntries(work, true);
}

// The read loop of testing and extracting: every entry read whole (libzip checks
// its CRC at the end, and an AES entry's authentication code is checked after),
// progress by bytes, the abort flag looked at between blocks. An entry is stopped
// as soon as it yields more than it declares; when writing, its first bytes are
// shown to CheckEntry before its file is made.
int LibZipComponent::readEntries(const QList<QPair<qint64, QString>>& work, bool write)
{
    int code = 0;
    QString detail;
    ZipPtr z = openForReading(ZipFilename, 0, code, detail);
    if (!z) {
        setDetail(code, detail);
        return code;
    }
    const QByteArray password = Password.toUtf8();
    zip_set_default_password(z.get(), password.isEmpty() ? nullptr : password.constData());

    qint64 totalBytes = 0, doneBytes = 0;
    for (const auto& w : work) {
        zip_stat_t st;
        if (zip_stat_index(z.get(), zip_uint64_t(w.first), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            totalBytes += qint64(st.size);
    }
    const qint64 files = work.size();
    int lastPercent = -1;
    auto progress = [&](qint64 filesDone) {
        const int percent = totalBytes > 0 ? int(qMin(doneBytes, totalBytes) * 100 / totalBytes) : 100;
        if (percent != lastPercent || filesDone == files) {
            lastPercent = percent;
            events()->GlobalStatus(files, filesDone, percent);
        }
    };

    constexpr int HeadSize = 100;
    bool skipped = false;
    // The first encrypted entry that the password opened and that was read whole:
    // a later entry that fails the password check is damaged, or has a password
    // of its own (another tool may mix them), not opened by a wrong password.
    QString opened;
    QByteArray buffer(1 << 18, Qt::Uninitialized);
    for (qint64 i = 0; i < files; ++i) {
        const zip_uint64_t index = zip_uint64_t(work[i].first);
        zip_stat_t st;
        zip_stat_index(z.get(), index, 0, &st);
        const QString shown = ShownEntryName(QString::fromUtf8(st.name));
        const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        // A traditional password passes its one-byte check now and then, and only
        // the data shows it wrong; AES checks the password before the data.
        const bool traditional = encrypted && st.encryption_method == ZIP_EM_TRAD_PKWARE;
        const qint64 declared = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
        events()->FileStatus(shown);
        progress(i);

        std::unique_ptr<QFile> out;
        auto fail = [&](int c, const QString& d) {
            setDetail(c, d);
            if (out) {
                out->close();
                QFile::remove(work[i].second); // no partial file stays behind
            }
            return c;
        };
        // Damage to what was read of the entry; under traditional encryption a
        // wrong password that passed the check fails the same way.
        auto damaged = [&](const QString& what, bool decrypted = true) {
            return fail(traditional && decrypted ? zipcode::PasswordMayBeWrong : zipcode::Damaged,
                        shown + QLatin1Char(' ') + what);
        };
        auto failed = [&](int c, const QString& reason, bool decrypted = true) {
            // Under AES a checksum that fails means the stored bytes were altered,
            // which the authentication code says first.
            if (c == ZIP_ER_CRC && encrypted && !traditional && authenticate(z.get(), index, Abort) == ZIP_ER_CRC)
                return damaged(QStringLiteral("fails its authentication code"));
            const QString what = damageOf(c);
            return what.isEmpty() ? fail(c, joined(shown, reason)) : damaged(what, decrypted);
        };

        ZipFilePtr f(zip_fopen_index(z.get(), index, 0));
        if (!f) {
            const int e = zip_error_code_zip(zip_get_error(z.get()));
            if (e == ZIP_ER_WRONGPASSWD && !opened.isEmpty())
                return damaged(QStringLiteral("fails the password check that %1 passed (or it has another password)")
                                   .arg(opened),
                               false);
            if (e == ZIP_ER_WRONGPASSWD || e == ZIP_ER_NOPASSWD) {
                events()->SkippingFile(shown, encrypted, zipcode::WrongPassword);
                skipped = true;
                if (Abort)
                    return zipcode::Aborted;
                continue;
            }
            return failed(e, errorText(zip_get_error(z.get())), false);
        }

        qint64 entryBytes = 0;
        // What was read but not written yet: the head, until CheckEntry has seen it.
        qint64 pending = 0;
        bool checked = !write;
        QString refused;
        for (;;) {
            if (Abort)
                return fail(zipcode::Aborted, {});
            const zip_int64_t got = zip_fread(f.get(), buffer.data() + pending, zip_uint64_t(buffer.size() - pending));
            if (got < 0)
                return failed(zip_error_code_zip(zip_file_get_error(f.get())), errorText(zip_file_get_error(f.get())));
            entryBytes += got;
            if (declared >= 0 && entryBytes > declared)
                return damaged(QStringLiteral("holds more data than it declares"));
            pending += got;
            if (!checked && (pending >= HeadSize || got == 0)) {
                checked = true;
                if (CheckEntry)
                    refused = CheckEntry(shown, buffer.left(int(qMin<qint64>(pending, HeadSize))), declared);
                // A refused entry is read on without writing: its checks decide
                // whether it is damaged or what it is.
                if (refused.isEmpty()) {
                    out = std::make_unique<QFile>(work[i].second);
                    if (!out->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
                        const QString why = out->errorString();
                        out.reset();
                        return fail(ZIP_ER_WRITE, work[i].second + QStringLiteral(": ") + why);
                    }
                }
            }
            if (!checked && got > 0)
                continue;
            if (out && pending > 0 && out->write(buffer.constData(), pending) != pending)
                return fail(ZIP_ER_WRITE, work[i].second + QStringLiteral(": ") + out->errorString());
            doneBytes += pending;
            pending = 0;
            progress(i);
            if (got == 0)
                break;
        }
        if (const int closed = zip_fclose(f.release()); closed != 0) {
            zip_error_t e;
            zip_error_init_with_code(&e, closed);
            const QString reason = errorText(&e);
            zip_error_fini(&e);
            return failed(closed, reason);
        }
        if (encrypted && !traditional) {
            const int authenticated = authenticate(z.get(), index, Abort);
            if (authenticated == zipcode::Aborted)
                return fail(authenticated, {});
            if (authenticated == ZIP_ER_CRC)
                return damaged(QStringLiteral("fails its authentication code"));
            if (authenticated != 0)
                return failed(authenticated, {});
        }
        if (encrypted && opened.isEmpty())
            opened = shown;
        if (!refused.isEmpty())
            return fail(zipcode::EntryRefused, refused);
        if (out) {
            if (!out->flush() || out->error() != QFileDevice::NoError)
                return fail(ZIP_ER_WRITE, work[i].second + QStringLiteral(": ") + out->errorString());
            out->close();
        }
    }
    progress(files);
    return skipped ? int(zipcode::FilesSkipped) : int(zipcode::Ok);
}

} // namespace plenara
