#include "EditorPage.h"

namespace plenara {

EditorPage::EditorPage(const QString& formName, QWidget* parent) : QWidget(parent), m_formName(formName)
{
    setObjectName(formName);
    // The area behind the pages is the workspace colour; a page has its own.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

} // namespace plenara
