#pragma once
// Archives made wrong on purpose, for the tests of the archive component and the
// restore: an entry that declares less than it holds, damage to an entry's stored
// data or its local header, a wrong password that slips past the one-byte check of
// a traditionally encrypted entry, and an entry declaring more than any disk holds.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>
#include <zip.h>

namespace plenara::test {

inline void PutLE32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// Sets the uncompressed size an entry declares, in its local header and in the
// central directory alike (libzip writes the name once in each, in that order).
inline void DeclareSize(QByteArray& archive, const QByteArray& name, quint32 size)
{
    const int local = int(archive.indexOf(name)) - 30;
    const int central = int(archive.indexOf(name, local + 30 + name.size())) - 46;
    QVERIFY(local >= 0 && central > local);
    PutLE32(archive, local + 22, size);
    PutLE32(archive, central + 24, size);
}

// Where an entry's local header starts (libzip and the zip command write the
// name once in it and once in the central directory, in that order).
inline int LocalHeaderOf(const QByteArray& archive, const QByteArray& name)
{
    return int(archive.indexOf(name)) - 30;
}

inline quint32 GetLE(const QByteArray& b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// The entry's data as stored (compressed, with what encryption adds): its offset
// and its length.
inline QPair<int, int> StoredDataOf(const QByteArray& archive, const QByteArray& name)
{
    const int local = LocalHeaderOf(archive, name);
    const int central = int(archive.indexOf(name, local + 30 + name.size())) - 46;
    if (local < 0 || central <= local)
        return {-1, 0};
    return {local + 30 + int(GetLE(archive, local + 26, 2)) + int(GetLE(archive, local + 28, 2)),
            int(GetLE(archive, central + 20, 4))};
}

// A password other than the right one that the check byte of the archive's entry
// at index lets through (about one in 256 does), or the empty text.
inline QString PasswordPassingCheck(const QString& archive, int index = 0)
{
    QString wrong;
    int err = 0;
    zip_t* raw = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!raw)
        return {};
    for (int i = 0; i < 100000 && wrong.isEmpty(); ++i) {
        const QByteArray candidate = "wrong" + QByteArray::number(i);
        if (zip_file_t* e = zip_fopen_index_encrypted(raw, zip_uint64_t(index), 0, candidate.constData())) {
            zip_fclose(e);
            wrong = QString::fromLatin1(candidate);
        }
    }
    zip_discard(raw);
    return wrong;
}

inline void AppendLE(QByteArray& b, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// A one-entry archive whose entry declares `declared` bytes in ZIP64 fields while
// its data is only `data` deflated: the shape of a zip bomb.
inline void MakeBomb(const QString& path, const QByteArray& name, const QByteArray& data, quint64 declared)
{
    const QByteArray zlib = qCompress(data);
    const QByteArray deflated = zlib.mid(6, zlib.size() - 10); // no length, zlib header or checksum
    QByteArray zip64;
    AppendLE(zip64, 1, 2);
    AppendLE(zip64, 16, 2);
    AppendLE(zip64, declared, 8);
    AppendLE(zip64, quint64(deflated.size()), 8);
    auto common = [&](QByteArray& b) {
        AppendLE(b, 0, 2);          // flags
        AppendLE(b, 8, 2);          // deflated
        AppendLE(b, 0, 2);          // time
        AppendLE(b, 0x21, 2);       // 1 January 1980
        AppendLE(b, 0, 4);          // CRC: never reached
        AppendLE(b, 0xffffffff, 4); // sizes in the ZIP64 field
        AppendLE(b, 0xffffffff, 4);
        AppendLE(b, quint64(name.size()), 2);
        AppendLE(b, quint64(zip64.size()), 2);
    };
    QByteArray out;
    AppendLE(out, 0x04034b50, 4);
    AppendLE(out, 45, 2);
    common(out);
    out += name + zip64 + deflated;
    const int central = int(out.size());
    AppendLE(out, 0x02014b50, 4);
    AppendLE(out, 45, 2);
    AppendLE(out, 45, 2);
    common(out);
    AppendLE(out, 0, 2); // comment
    AppendLE(out, 0, 2); // disk
    AppendLE(out, 0, 2); // internal attributes
    AppendLE(out, 0, 4); // external attributes
    AppendLE(out, 0, 4); // local header at 0
    out += name + zip64;
    const int centralSize = int(out.size()) - central;
    AppendLE(out, 0x06054b50, 4);
    AppendLE(out, 0, 4);
    AppendLE(out, 1, 2);
    AppendLE(out, 1, 2);
    AppendLE(out, quint64(centralSize), 4);
    AppendLE(out, quint64(central), 4);
    AppendLE(out, 0, 2);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(out);
}

} // namespace plenara::test
