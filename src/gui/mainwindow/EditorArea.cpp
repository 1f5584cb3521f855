/*
 * Shows the editor pages in a QStackedWidget. Each page sits in a QScrollArea of its own, and a
 * blank widget is the stack's first entry, shown when no page is. CreateEditorPage makes each page
 * on its first request, and m_pages caches it by form name. showEditor brings a page to the front
 * and records the active page and the node key it showed, which decides whether the scroll
 * position is reset. reload deletes named pages and recreates them. The job number methods go
 * through the customer-info page and load it when needed.
 */
#include "EditorArea.h"
#include "ComparePage.h"
#include "gui/editors/ReturnRunoutPage.h"
#include "gui/editors/SystemPage.h"
#include "gui/editors/RunoutPage.h"
#include "gui/editors/TrunkPage.h"
#include "gui/jobinfo/SetupScreen.h"
#include "gui/jobinfo/CustInfoEditor.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace plenara {

EditorPage* CreateEditorPage(const QString& formName)
{
    // Any other name gives nullptr. Two names make a TrunkPage: "frmTrunk" with its defaults, and
    // "frmreturntnk" with the return-trunk configuration and its own title.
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

namespace {
// A page in a scroll area of its own: it fills the area when there is room and
// keeps its minimum size when there is not.
QScrollArea* scrolling(QWidget* page)
{
    auto* area = new QScrollArea;
    // For example, a page named "frmCompare" gets an area named "frmCompareScroll".
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    // The area sizes the page to fit itself but never below the page's minimum size; below that,
    // scroll bars appear.
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}
} // namespace

EditorArea::EditorArea(QWidget* parent)
    : QWidget(parent), m_stack(new QStackedWidget(this)), m_blank(new QWidget(m_stack))
{
    setObjectName(QStringLiteral("editorArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    // The first widget added to a stack becomes its current one, so the blank widget shows until a
    // page is brought to the front.
    m_stack->addWidget(m_blank);
}

QWidget* EditorArea::currentWidget() const
{
    auto* area = qobject_cast<QScrollArea*>(m_stack->currentWidget());
    // When the blank widget is in front, which is not a scroll area, the blank widget itself is
    // returned.
    return area ? area->widget() : m_stack->currentWidget();
}

QScrollArea* EditorArea::scrollArea(const QWidget* page) const
{
    // A linear search through the stack; a page that is not loaded finds no area.
    for (int i = 0; i < m_stack->count(); ++i)
        if (auto* area = qobject_cast<QScrollArea*>(m_stack->widget(i)); area && area->widget() == page)
            return area;
    return nullptr;
}

void EditorArea::bringToFront(QWidget* page)
{
    QScrollArea* area = scrollArea(page);
    // A page without an area brings the blank widget to the front.
    m_stack->setCurrentWidget(area ? static_cast<QWidget*>(area) : m_blank);
}

Editor* EditorArea::activeEditor()
{
    return m_active.data();
}

Editor* EditorArea::editor(const QString& formName)
{
    // A cached page is returned as it is; no second page is made for the same form.
    if (EditorPage* p = m_pages.value(formName))
        return p;
    EditorPage* p = CreateEditorPage(formName);
    if (!p)
        return nullptr;
    // The area takes the page, and the stack takes the area; m_pages keeps a plain pointer to the
    // page.
    m_stack->addWidget(scrolling(p));
    m_pages.insert(formName, p);
    connect(p, &EditorPage::statusMessage, this, &EditorArea::statusMessage);
    return p;
}

void EditorArea::showEditor(Editor* e)
{
    auto* page = dynamic_cast<EditorPage*>(e);
    // An editor that is not an EditorPage, or a page that is not loaded, is ignored.
    if (!page || !scrollArea(page))
        return;
    // What the bar said of the node shown before goes, unless its last save failed.
    if (!m_active || !m_active->saveFailed())
        emit statusMessage(QString(), 0);
    // Another node's page starts at its top, where its name is; the same node shown
    // again (refreshed, or clicked once more) stays where the user scrolled it.
    const QString key = page->txtID();
    // For example, showing the same page again for the same txtID keeps the scroll position, while
    // the same page for another node goes back to the top.
    const bool sameNode = page == m_active && key == m_shownKey;
    // pageLeft reaches the old page only when another page takes its place.
    if (m_active && m_active != page)
        m_active->pageLeft();
    bringToFront(page);
    if (!sameNode) {
        QScrollArea* area = scrollArea(page);
        area->verticalScrollBar()->setValue(0);
        area->horizontalScrollBar()->setValue(0);
    }
    m_active = page;
    m_shownKey = key;
}

void EditorArea::reloadEditors()
{
    reload({QStringLiteral("frmCustInfo"), QStringLiteral("frmreturntnk"), QStringLiteral("frmTrunk"),
            QStringLiteral("frmReturnRout"), QStringLiteral("frmSystem"), QStringLiteral("frmRunout")});
}

void EditorArea::reloadNodeEditors()
{
    reload({QStringLiteral("frmreturntnk"), QStringLiteral("frmTrunk"), QStringLiteral("frmReturnRout"),
            QStringLiteral("frmSystem"), QStringLiteral("frmRunout")});
}

void EditorArea::reload(const QStringList& forms)
{
    for (const QString& f : forms) {
        if (EditorPage* p = m_pages.take(f)) {
            QScrollArea* area = scrollArea(p);
            // The blank widget is put in front before the area is removed, so the stack never
            // shows a widget that is about to go.
            if (currentWidget() == p)
                m_stack->setCurrentWidget(m_blank);
            m_stack->removeWidget(area);
            // Deleting the area deletes the page inside it; m_active, a QPointer, then reads null
            // if it pointed to that page.
            delete area;
        }
    }
    // The second pass recreates the pages in list order, after all the old ones are gone; each new
    // area is added at the end of the stack.
    for (const QString& f : forms)
        editor(f);
}

frmCustInfo* EditorArea::custInfo() const
{
    // editor() may load the page, which is why const is cast away here.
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

void EditorArea::emptyJobNumber()
{
    custInfo()->emptyJobNumber();
}

void EditorArea::focusJobNumber()
{
    frmCustInfo* c = custInfo();
    // The page is brought to the front before the box gets the focus, so the box is visible when
    // it receives it.
    showEditor(c);
    c->jobNumberBox()->setFocus(Qt::OtherFocusReason);
}

} // namespace plenara
