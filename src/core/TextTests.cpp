#include "TextTests.h"

#include <QStringList>

namespace plenara {

QString BlankIfEqual(const QString& text, const QString& value)
{
    return text == value ? QString() : text;
}

bool AllPartsFilled(const QString& text)
{
    if (text.isEmpty())
        return true;
    for (const QString& part : text.split(QLatin1Char('|')))
        if (part.isEmpty())
            return false;
    return true;
}

} // namespace plenara
