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

int CharacterCount(const QString& text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return n;
}

QString FirstCharacters(const QString& text, int n)
{
    qsizetype i = 0;
    for (int taken = 0; taken < n && i < text.size(); ++taken, ++i)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return text.left(i);
}

} // namespace plenara
