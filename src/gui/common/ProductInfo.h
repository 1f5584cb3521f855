#pragma once
// The maker's details: the splash, the About box and the information page show them,
// and the import window gives the same support address.
#include <QString>

namespace plenara {

inline QString MakerName() { return QStringLiteral("Kestrum Software"); }
inline QString MakerWebAddress() { return QStringLiteral("www.kestrumsoftware.example"); }
inline QString SupportEmail() { return QStringLiteral("support@kestrumsoftware.example"); }
inline QString SupportPhone() { return QStringLiteral("Telephone (555) 010-0100, Monday to Friday, 9 am to 5 pm"); }

} // namespace plenara
