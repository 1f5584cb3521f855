/*
 * Turns a stored value into printed text: Null gives the empty text, Double and Float go through
 * NumText, and any other type uses toString.
 */
#include "ReportValues.h"
#include "core/Numbers.h"

namespace plenara {

QString StoredText(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumText(v.toDouble());
    default:
        return v.toString();
    }
}

} // namespace plenara
