#include "EditorArea.h"
#include "ComparePage.h"
#include "gui/editors/ReturnRunoutPage.h"
#include "gui/editors/SystemPage.h"
#include "gui/editors/RunoutPage.h"
#include "gui/editors/TrunkPage.h"
#include "gui/jobinfo/SetupScreen.h"
#include "gui/jobinfo/CustInfoEditor.h"

namespace plenara {

EditorPage::EditorPage(const QString& formName, QWidget* parent) : QWidget(parent), m_formName(formName)
{
    setObjectName(formName);
    // The area behind the pages is the workspace colour; a page has its own.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

EditorPage* CreateEditorPage(const QString& formName)
{
    if (formName == QLatin1String("frmCustInfo"))
        return new frmCustInfo;
    if (formName == QLatin1String("frmSetup"))
        return new frmSetup;
    if (formName == QLatin1String("frmCompare"))
        return new frmCompare;
    if (formName == QLatin1String("frmTrunk"))
        return new TrunkPage;
    if (formName == QLatin1String("frmSystem"))
        return new SystemPage;
    if (formName == QLatin1String("frmReturnRout"))
        return new ReturnRunoutPage;
    if (formName == QLatin1String("frmRunout"))
        return new RunoutPage;
    if (formName == QLatin1String("frmreturntnk"))
        return new TrunkPage(TrunkEditorConfig::returnTrunk(), QStringLiteral("Return Trunk or Plenum"));
    return nullptr;
}

EditorArea::EditorArea(QWidget* parent) : QStackedWidget(parent), m_blank(new QWidget(this))
{
    setObjectName(QStringLiteral("editorArea"));
    addWidget(m_blank);
}

Editor* EditorArea::activeEditor()
{
    return m_active.data();
}

Editor* EditorArea::editor(const QString& formName)
{
    if (EditorPage* p = m_pages.value(formName))
        return p;
    EditorPage* p = CreateEditorPage(formName);
    if (!p)
        return nullptr;
    addWidget(p);
    m_pages.insert(formName, p);
    return p;
}

void EditorArea::showEditor(Editor* e)
{
    auto* page = dynamic_cast<EditorPage*>(e);
    if (!page || indexOf(page) < 0)
        return;
    setCurrentWidget(page);
    m_active = page;
}

void EditorArea::reloadEditors()
{
    static const QStringList forms = {QStringLiteral("frmCustInfo"), QStringLiteral("frmreturntnk"),
                                      QStringLiteral("frmTrunk"),    QStringLiteral("frmReturnRout"),
                                      QStringLiteral("frmSystem"),   QStringLiteral("frmRunout")};
    for (const QString& f : forms) {
        if (EditorPage* p = m_pages.take(f)) {
            if (currentWidget() == p)
                setCurrentWidget(m_blank);
            removeWidget(p);
            delete p;
        }
    }
    for (const QString& f : forms)
        editor(f);
}

frmCustInfo* EditorArea::custInfo() const
{
    return dynamic_cast<frmCustInfo*>(const_cast<EditorArea*>(this)->editor(QStringLiteral("frmCustInfo")));
}

QString EditorArea::jobNumber() const
{
    return custInfo()->jobNumberBox()->text();
}

void EditorArea::setJobNumber(const QString& number)
{
    custInfo()->setLoadedJobNumber(number);
}

void EditorArea::focusJobNumber()
{
    frmCustInfo* c = custInfo();
    showEditor(c);
    c->jobNumberBox()->setFocus(Qt::OtherFocusReason);
}

} // namespace plenara
