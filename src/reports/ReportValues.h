#pragma once
// Stored values as the report pages print them.
#include <QString>
#include <QVariant>

namespace plenara {

// The stored value as text: Null and empty give the empty text, a stored double
// its shortest text.
QString StoredText(const QVariant& v);

} // namespace plenara
