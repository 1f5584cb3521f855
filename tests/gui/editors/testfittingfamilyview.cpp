// The fitting family's controls, offscreen, over the catalogue that ships with the
// program. Guards against: a hot spot clicked on the picture naming the wrong
// fitting (or none); pictures shrunk to unreadable thumbnails on a narrow page; the picker's lists not narrowing, or a pick in them not
// reaching the family; the grid reporting rows off by one against the list (so
// remove takes the wrong fitting); the hidden ID column or the 12 % widths lost; a
// picture that cannot be read taking the page down instead of showing empty.
#include "support/TestSupport.h"
#include "core/Startup.h"
#include "editors/FittingFamily.h"
#include "gui/editors/FittingFamilyView.h"
#include "gui/editors/FittingGrid.h"
#include "gui/editors/FittingPickerWidget.h"
#include "gui/editors/HotSpotPicture.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

class Host : public FittingFamilyHost {
public:
    QStringList calls;
    QString nodeKey() const override { return QStringLiteral("n4"); }
    void SaveNode() override { calls << QStringLiteral("SaveNode"); }
    void CalcTEL() override { calls << QStringLiteral("CalcTEL"); }
    void listChanged(bool) override {}
};

void clickAt(QWidget* w, const QPoint& p)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, p);
}

} // namespace

class TestFittingFamilyView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hotSpotOnThePicture();
    void picturesKeepTheirDrawnSize();
    void pickerListsNarrowAndSelect();
    void groupListSelects();
    void gridRowsMatchTheList();
    void unreadablePictureShowsEmpty();

private:
    std::unique_ptr<DataRoot> m_data;
    Host m_host;
    std::unique_ptr<QWidget> m_page;
    FittingFamily* m_family = nullptr;
    FittingFamilyView* m_view = nullptr;
};

void TestFittingFamilyView::init()
{
    m_data = std::make_unique<DataRoot>();
    InstallMissingDataFiles();
    m_data->openAll();
    m_page = std::make_unique<QWidget>();
    m_family = new FittingFamily(FamilyMember::supplyTrunk(), m_host, m_page.get());
    QVERIFY(m_family->Form_Load());
    m_view = new FittingFamilyView(*m_family, m_page.get());
    auto* layout = new QVBoxLayout(m_page.get());
    layout->addWidget(m_view->picker());
    layout->addWidget(m_view->lblType());
    layout->addWidget(m_view->groupList());
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(m_view->fittingPicture(), 1);
    pictures->addWidget(m_view->groupPicture(), 4);
    pictures->addWidget(m_view->addButton());
    pictures->addWidget(m_view->removeButton());
    layout->addLayout(pictures);
    layout->addWidget(m_view->grid());
    m_page->resize(900, 600);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TestFittingFamilyView::cleanup()
{
    m_page.reset();
    m_data.reset();
}

void TestFittingFamilyView::hotSpotOnThePicture()
{
    HotSpotPicture* pic = m_view->groupPicture();
    QVERIFY(pic->hasPicture());
    QVERIFY(!pic->map().isEmpty());
    // The third fitting drawn in the first group's picture.
    const HotSpot spot = pic->map().regions().at(2);
    clickAt(pic->viewport(), pic->toViewport(spot.bounds().center()).toPoint());
    QCOMPARE(m_family->SelectedFittingID(), 3);
    QCOMPARE(m_view->lblType()->text(), QStringLiteral("1-C, Supply plenum take-offs"));
    QVERIFY(m_view->fittingPicture()->path().endsWith("ftg01c.bmp"));
    QCOMPARE(m_view->picker()->levelBox(2)->currentText(), QStringLiteral("C"));
    // Outside every spot: nothing changes.
    clickAt(pic->viewport(), QPoint(1, 1));
    QCOMPARE(m_family->SelectedFittingID(), 3);
}

// On a page narrower than the group picture, both pictures keep the size they were
// drawn at; the group picture scrolls, and its spots still name their fittings.
void TestFittingFamilyView::picturesKeepTheirDrawnSize()
{
    HotSpotPicture* group = m_view->groupPicture();
    HotSpotPicture* fitting = m_view->fittingPicture();
    const QSize drawn = QPixmap(group->path()).size();
    QVERIFY(drawn.width() > 300);
    m_page->resize(420, 400);
    QTRY_COMPARE(m_page->width(), m_page->minimumSizeHint().width() > 420 ? m_page->minimumSizeHint().width() : 420);
    QVERIFY(group->viewport()->height() >= drawn.height());
    QVERIFY(fitting->viewport()->width() >= 96 && fitting->viewport()->height() >= 96);
    QVERIFY(group->horizontalScrollBar()->maximum() > 0);

    // The last fitting of the group, scrolled into view.
    const HotSpot last = group->map().regions().last();
    group->horizontalScrollBar()->setValue(group->horizontalScrollBar()->maximum());
    const QPoint at = group->toViewport(last.bounds().center()).toPoint();
    QVERIFY(group->viewport()->rect().contains(at));
    clickAt(group->viewport(), at);
    QCOMPARE(m_family->SelectedFittingID(), group->map().regions().size());
}

void TestFittingFamilyView::pickerListsNarrowAndSelect()
{
    QComboBox* description = m_view->picker()->levelBox(0);
    QCOMPARE(description->count(), 4); // the empty entry and three groups
    QVERIFY(!m_view->picker()->levelBox(2)->isEnabled());
    description->setCurrentIndex(description->findText("Supply trunk elbows"));
    emit description->activated(description->currentIndex());
    QComboBox* subtype = m_view->picker()->levelBox(2);
    QCOMPARE(subtype->count(), 6);
    subtype->setCurrentIndex(subtype->findText("B"));
    emit subtype->activated(subtype->currentIndex());
    QCOMPARE(m_family->SelectedFittingID(), 7);
    QCOMPARE(m_view->groupList()->currentText(), QStringLiteral("Group 3 Supply trunk elbows"));
    // The second way of narrowing keeps the selection and shows its three levels.
    m_view->picker()->modes()->setCurrentIndex(1);
    QCOMPARE(m_view->picker()->levelBox(0)->currentText(), QStringLiteral("3"));
    QVERIFY(!m_view->picker()->levelBox(3));
}

void TestFittingFamilyView::groupListSelects()
{
    QComboBox* groups = m_view->groupList();
    QCOMPARE(groups->count(), 3);
    QCOMPARE(groups->currentText(), QStringLiteral("Group 1 Supply plenum take-offs"));
    emit groups->activated(2);
    QCOMPARE(m_family->SelectedFittingID(), 11);
    QVERIFY(m_view->groupPicture()->path().endsWith("grp04.bmp"));
}

void TestFittingFamilyView::gridRowsMatchTheList()
{
    FittingGrid* grid = m_view->grid();
    QVERIFY(grid->isColumnHidden(5));
    QCOMPARE(grid->horizontalHeaderItem(3)->text(), QStringLiteral("TEL(ea)"));
    const int w = grid->viewport()->width();
    QCOMPARE(grid->columnWidth(0), qRound(w * 0.12));
    QCOMPARE(grid->columnWidth(2), w - 4 * qRound(w * 0.12));

    for (int g : {0, 1, 2}) {
        emit m_view->groupList()->activated(g);
        m_view->addButton()->click();
    }
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("3-A"));
    // Press the second line, then remove: the list's second fitting goes.
    const QRect second = grid->visualRect(grid->model()->index(1, 1));
    clickAt(grid->viewport(), second.center());
    QCOMPARE(m_family->ClickedFittingRow(), 2);
    QCOMPARE(m_family->SelectedFittingID(), 6); // the click selects that row's fitting
    m_view->removeButton()->click();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("4-A"));
    // Below the last line: a press there is not a fitting row.
    clickAt(grid->viewport(), QPoint(5, grid->viewport()->height() - 2));
    m_view->removeButton()->click();
    QCOMPARE(m_data->prompter.texts(), QStringList({"You must select a row to update!"}));
    QCOMPARE(grid->rowCount(), 2);
}

void TestFittingFamilyView::unreadablePictureShowsEmpty()
{
    QFile bad(app().DataFolder + "/bmp/ftg03b.bmp");
    QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a picture");
    bad.close();
    QVERIFY(QFile::remove(app().DataFolder + "/bmp/grp03.bmp"));
    m_family->picker().setSelectedID("7");
    QCOMPARE(m_view->lblType()->text(), QStringLiteral("3-B, Supply trunk elbows"));
    QVERIFY(!m_view->fittingPicture()->hasPicture());
    QVERIFY(!m_view->groupPicture()->hasPicture());
    const QString log = ErrorLogText();
    QVERIFY(log.contains("ftg03b.bmp"));
    QVERIFY(log.contains("grp03.bmp"));
    m_page->grab().save("/tmp/trunk-family-missing.png");
}

QTEST_MAIN(TestFittingFamilyView)
#include "testfittingfamilyview.moc"
