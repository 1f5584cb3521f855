/*
 * Implements small text checks: blanking on an exact match, finding an empty part in a
 * "|"-separated text, and counting by code point and by grapheme cluster. CutAtCharacter combines
 * both counts: it walks cluster boundaries and adds up each cluster's code points until the limit
 * would be passed.
 */
#include "TextTests.h"

#include <QStringList>
#include <QTextBoundaryFinder>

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

int CodePointCount(const QString& text)
{
    int n = 0;
    // One per UTF-16 unit, with the low half of a proper surrogate pair skipped, so "a😀" (three
    // units) counts 2. An unpaired surrogate counts once.
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return n;
}

int VisibleCharacterCount(const QString& text)
{
    int n = 0;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    // Each boundary after the start closes one cluster. "e" plus a combining acute gives 1, and
    // the empty text gives 0.
    while (f.toNextBoundary() != -1)
        ++n;
    return n;
}

QString CutAtCharacter(const QString& text, int maxCodePoints)
{
    if (CodePointCount(text) <= maxCodePoints)
        return text;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    int points = 0;
    for (qsizetype b = f.toNextBoundary(); b != -1; b = f.toNextBoundary()) {
        points += CodePointCount(text.mid(kept, b - kept));
        if (points > maxCodePoints)
            break;
        kept = b;
    }
    return text.left(kept);
}

} // namespace plenara
