#include "LibZipComponent.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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

QString errorText(zip_error_t* e)
{
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

// Opens the archive for reading; code gets libzip's reason on failure.
ZipPtr openForReading(const QString& path, int flags, int& code, QString& detail)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | flags, &err);
    if (!z) {
        code = err ? err : ZIP_ER_OPEN;
        zip_error_t e;
        zip_error_init_with_code(&e, err);
        if (err == ZIP_ER_OPEN || err == ZIP_ER_READ)
            detail = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        zip_error_fini(&e);
        return nullptr;
    }
    code = 0;
    return ZipPtr(z);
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
            setDetail(ZIP_ER_OPEN, ShownEntryName(p) + QStringLiteral(": ") + f.errorString());
            return ZIP_ER_OPEN;
        }
        plain << p;
        paths << path;
    }

    int err = 0;
    ZipPtr z(zip_open(QFile::encodeName(ZipFilename).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err));
    if (!z) {
        setDetail(err, ZipFilename + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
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
        if (state.current >= 0 && (code == ZIP_ER_READ || code == ZIP_ER_OPEN))
            detail = state.names[state.current] + QStringLiteral(": ") + detail;
        setDetail(code, detail);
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
// its CRC at the end), progress by bytes, the abort flag looked at between blocks.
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
        const int percent = totalBytes > 0 ? int(doneBytes * 100 / totalBytes) : 100;
        if (percent != lastPercent || filesDone == files) {
            lastPercent = percent;
            events()->GlobalStatus(files, filesDone, percent);
        }
    };

    bool skipped = false;
    QByteArray buffer(1 << 18, Qt::Uninitialized);
    for (qint64 i = 0; i < files; ++i) {
        const zip_uint64_t index = zip_uint64_t(work[i].first);
        zip_stat_t st;
        zip_stat_index(z.get(), index, 0, &st);
        const QString shown = ShownEntryName(QString::fromUtf8(st.name));
        const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        events()->FileStatus(shown);
        progress(i);

        ZipFilePtr f(zip_fopen_index(z.get(), index, 0));
        if (!f) {
            const int e = zip_error_code_zip(zip_get_error(z.get()));
            if (e == ZIP_ER_WRONGPASSWD || e == ZIP_ER_NOPASSWD) {
                events()->SkippingFile(shown, encrypted, zipcode::WrongPassword);
                skipped = true;
                if (Abort)
                    return zipcode::Aborted;
                continue;
            }
            setDetail(e, shown + QStringLiteral(": ") + errorText(zip_get_error(z.get())));
            return e;
        }

        std::unique_ptr<QFile> out;
        if (write) {
            out = std::make_unique<QFile>(work[i].second);
            if (!out->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
                setDetail(ZIP_ER_WRITE, work[i].second + QStringLiteral(": ") + out->errorString());
                return ZIP_ER_WRITE;
            }
        }
        auto fail = [&](int c, const QString& d) {
            setDetail(c, d);
            if (out) {
                out->close();
                QFile::remove(work[i].second); // no partial file stays behind
            }
            return c;
        };
        for (;;) {
            if (Abort)
                return fail(zipcode::Aborted, {});
            const zip_int64_t got = zip_fread(f.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (got < 0) {
                zip_error_t* e = zip_file_get_error(f.get());
                return fail(zip_error_code_zip(e), shown + QStringLiteral(": ") + errorText(e));
            }
            if (got == 0)
                break;
            if (out && out->write(buffer.constData(), got) != got)
                return fail(ZIP_ER_WRITE, work[i].second + QStringLiteral(": ") + out->errorString());
            doneBytes += got;
            progress(i);
        }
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
