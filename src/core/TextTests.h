#pragma once
// Small tests and substitutions on texts.
#include <QString>

namespace plenara {

// The empty text when text equals value (exactly), otherwise text.
QString BlankIfEqual(const QString& text, const QString& value);
// True when no "|"-separated part is empty; the empty text is True.
bool AllPartsFilled(const QString& text);

// Code points: one outside the basic plane counts once, not as two UTF-16 units.
int CodePointCount(const QString& text);
// Characters as the user sees them (grapheme clusters): a letter with its combining
// accents is one, and so is an emoji joined of several.
int VisibleCharacterCount(const QString& text);
// The longest start of the text of at most maxCodePoints code points that ends where
// a character the user sees ends: no accent parted from its letter, no emoji split.
QString CutAtCharacter(const QString& text, int maxCodePoints);

} // namespace plenara
