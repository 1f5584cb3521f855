/*
 * Shows the plugged-in busy pointer for a scope and restores that same edge afterwards.
 */
#include "BusyCursor.h"
#include "AppState.h"

namespace plenara {

WaitCursor::WaitCursor() : m_edge(app().busyCursor)
{
    if (m_edge)
        m_edge->show();
}

WaitCursor::~WaitCursor()
{
    if (m_edge)
        m_edge->restore();
}

} // namespace plenara
