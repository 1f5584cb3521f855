#pragma once
// Small tests and substitutions on texts.
#include <QString>

namespace plenara {

// The empty text when text equals value (exactly), otherwise text.
QString BlankIfEqual(const QString& text, const QString& value);
// True when no "|"-separated part is empty; the empty text is True.
bool AllPartsFilled(const QString& text);

} // namespace plenara
