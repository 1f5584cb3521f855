/*
 * Creates controls by the engine's kind names and finds them by name. The section owns each
 * control through a unique pointer, so a returned pointer stays valid while the section lives.
 */
#include "Report.h"

namespace plenara::report {

Report::Report(QString moduleName) : m_module(std::move(moduleName)) {}

Control* Section::add(const QString& kindName, const QString& name)
{
    if (kindName == QLatin1String("DDActiveReports.Label"))
        return add<Label>(name);
    if (kindName == QLatin1String("DDActiveReports.Line"))
        return add<Line>(name);
    if (kindName == QLatin1String("DDActiveReports.Subreport"))
        return add<Subreport>(name);
    if (kindName == QLatin1String("DDActiveReports.PageBreak"))
        return add<PageBreak>(name);
    return nullptr;
}

Control* Section::find(const QString& name) const
{
    // Returns the first control with the name, so a later control with the same name is never
    // found.
    for (const auto& c : m_controls)
        if (c->Name == name)
            return c.get();
    return nullptr;
}

} // namespace plenara::report
