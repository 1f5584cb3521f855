#pragma once
// Archives made wrong on purpose, for the tests of the archive component and the
// restore: an entry that declares less than it holds, damage to an entry's stored
// data or its local header, and a wrong password that slips past the one-byte
// check of a traditionally encrypted entry.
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

} // namespace plenara::test
