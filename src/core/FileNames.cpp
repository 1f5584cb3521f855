/*
 * Deletes the nine listed characters and keeps every other character.
 */
#include "FileNames.h"

namespace plenara {

QString SanitizeFilename(const QString& name)
{
    QString out = name;
    for (QChar c : QStringLiteral("/\\:*?\"<>|"))
        out.remove(c);
    return out;
}

} // namespace plenara
