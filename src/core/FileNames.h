#pragma once
// File names made from the user's texts.
#include <QString>

namespace plenara {

// The name without / \ : * ? " < > |.
QString SanitizeFilename(const QString& name);

} // namespace plenara
