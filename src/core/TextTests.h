#pragma once
// Small tests and substitutions on texts.
#include <QString>

namespace plenara {

// The empty text when text equals value (exactly), otherwise text.
QString BlankIfEqual(const QString& text, const QString& value);
// True when no "|"-separated part is empty; the empty text is True.
bool AllPartsFilled(const QString& text);

// Characters as the user sees them count: a code point outside the basic plane is
// one character, not two UTF-16 units.
int CharacterCount(const QString& text);
// The first n characters, never half of one.
QString FirstCharacters(const QString& text, int n);

} // namespace plenara
