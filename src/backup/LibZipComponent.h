#pragma once
// The archive component over libzip. Entries are written deflated at level 6 and,
// with a password, AES-256 encrypted; archives with traditional ZIP encryption are
// read too. libzip reports progress and honours cancelling only while it writes an
// archive, so testing and extracting run their own read loop for both.
#include "ZipComponent.h"

namespace plenara {

class LibZipComponent : public ZipComponent {
public:
    int Zip() override;
    int TestZipFile(bool checkData) override;
    QList<ZipEntry> ListZipContents(int& result) override;
    int Unzip(const QList<QPair<QString, QString>>& targets) override;

    static constexpr int CompressionLevel = 6;

private:
    int readEntries(const QList<QPair<qint64, QString>>& work, bool write);
};

} // namespace plenara
