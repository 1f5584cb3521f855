// What the duct pages (supply and return trunk, supply runout, return runout) share,
// on the real main window, offscreen. Guards against: a material the list does not
// hold that unsizes the duct without a word, or says it where the page must be
// scrolled to see it; a name drop-down that keeps the old
// default names after one was renamed or moved on the settings screen (only their
// count was compared); a box a page creates but neither lays out nor hides, drawn
// over the page's title; a duct too large for any rectangle of its height, or of a
// height the conversion table has no row for, that shows Duct Width 0 without a word
// (or sent to raise a height that reaches it no better), on the page or in the
// report form's notice;
// drop-downs whose open list or closed box cuts its texts unseen ("Branch take",
// "1 branch (trunk cc").
#include "support/DropDownChecks.h"
#include "support/FitChecks.h"
#include "support/ResumedJob.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Startup.h"
#include "gui/editors/DropDown.h"
#include "gui/editors/DuctPage.h"
#include "gui/editors/FittingFamilyView.h"
#include "gui/common/NodeEditorPage.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/reports/ReportForm.h"
#include "jobinfo/NameListEditor.h"
#include "tree/NodeSelection.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// A resumed job: system 1 with the supply trunk 2 over the runout 3, and the return
// trunk 4 over the return runout 5; every duct has an airflow and is sized in Metal.
const char* const job = R"(
Node | Parent | Tag        | Name          | unsaved | Expanded | ESP | CPL | CFM  | Length | Run | ftgtel | pipeTEL | PipePosTEL | ductposition | DuctWidth | rfactor
0    | ~      | load       | 2. Plenara    | 0       | 1        | ~   | ~   | ~    | ~      | ~   | ~      | ~       | ~          | ~            | ~         | ~
1    | 0      | system     | Basement      | 0       | 1        | 0.6 | 0.1 | 1000 | ~      | ~   | ~      | ~       | ~          | ~            | ~         | ~
2    | 1      | trunk      | Supply ST- 01 | 0       | 1        | ~   | ~   | 120  | 20     | 20  | 30     | ~       | ~          | ~            | 8         | 1
3    | 2      | runout     | Bed SR-02     | 0       | 0        | ~   | ~   | 120  | ~      | ~   | 10     | 20      | 10         | 2            | 8         | 1
4    | 1      | returntnk  | Return RT- 01 | 0       | 1        | ~   | ~   | ~    | 10     | 10  | 0      | ~       | ~          | ~            | 8         | 1
5    | 4      | ReturnRout | Grille RR-01  | 0       | 0        | ~   | ~   | 200  | ~      | ~   | 20     | 10      | 5          | 1            | 8         | 1
)";

// Whether the layout, or one nested in it, holds the widget.
bool holds(QLayout* layout, QWidget* w)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w || holds(item->layout(), w))
            return true;
    }
    return false;
}

} // namespace

class TestDuctPage : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase();
    void cleanupTestCase();
    void unknownMaterialIsSaid_data();
    void unknownMaterialIsSaid();
    void nameListFollowsTheSettings_data();
    void nameListFollowsTheSettings();
    void everyBoxIsLaidOutOrHidden_data();
    void everyBoxIsLaidOutOrHidden();
    void unreachedWidthIsSaid_data();
    void unreachedWidthIsSaid();
    void noSizeYetIsSaid_data();
    void noSizeYetIsSaid();
    void dropDownsShowTheirTexts_data();
    void dropDownsShowTheirTexts();
    void namesAreToldWithoutOuterBlanks_data();
    void namesAreToldWithoutOuterBlanks();

private:
    void clickNode(int node)
    {
        DesignTreeView* v = m_window->treeView();
        const QModelIndex i = m_window->treeModel()->indexOf(m_window->tree()->find(QStringLiteral("n%1").arg(node)));
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }
    DuctPage* show(int node)
    {
        NodeClick(m_window->tree()->find(QStringLiteral("n%1").arg(node)));
        return qobject_cast<DuctPage*>(m_window->editorArea()->currentWidget());
    }
    void pages();
    std::unique_ptr<DataRoot> m_root;
    std::unique_ptr<frmMain> m_window;
};

void TestDuctPage::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    m_root = std::make_unique<DataRoot>();
    OpenDataWithWorkingJob(*m_root, QString::fromLatin1(job));
    m_window = ResumeInMainWindow(*m_root);
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestDuctPage::cleanupTestCase()
{
    m_window.reset();
    m_root.reset();
}

void TestDuctPage::pages()
{
    QTest::addColumn<int>("node");
    QTest::newRow("supply trunk") << 2;
    QTest::newRow("supply runout") << 3;
    QTest::newRow("return trunk") << 4;
    QTest::newRow("return runout") << 5;
}

void TestDuctPage::unknownMaterialIsSaid_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("material");
    for (const auto& [page, node] : {std::pair{"supply trunk", 2}, {"supply runout", 3}, {"return trunk", 4},
                                     {"return runout", 5}})
        for (const char* material : {"metal", "Metal ", "", "Flexx", "Metal"})
            QTest::addRow("%s, \"%s\"", page, material) << node << QString::fromLatin1(material);
}

void TestDuctPage::unknownMaterialIsSaid()
{
    QFETCH(int, node);
    QFETCH(QString, material);
    DuctPage* p = show(node);
    QVERIFY(p);
    QVERIFY(p->shown(2)->text().toInt() > 0);
    QCOMPARE(p->statusLine()->text(), QString());
    QLineEdit* box = p->materialBox()->lineEdit();
    box->setFocus();
    box->selectAll();
    if (material.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, material);
    QCOMPARE(p->materialBox()->currentText(), material);

    const bool known = material == QLatin1String("Metal");
    QCOMPARE(p->statusLine()->text().isEmpty(), known);
    if (known) {
        QVERIFY(p->shown(2)->text().toInt() > 0);
        QVERIFY(!p->shown(6)->text().isEmpty());
        CheckRows(QStringLiteral("%1.rfactor=1; %1.DuctDia=%2").arg(node).arg(p->shown(2)->text()));
        return;
    }
    QCOMPARE(p->statusLine()->text(), QStringLiteral("Unknown duct material \"%1\": the duct is not sized. Choose Metal, "
                                                     "Duct Board, Duct Liner or Wire Helix.")
                                          .arg(material));
    for (QSize size : {QSize(1280, 800), QSize(1024, 700)}) {
        m_window->resize(size);
        QCoreApplication::processEvents();
        QVERIFY2(InView(p->statusLine()), qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    }
    m_window->resize(1280, 800);
    // Not sized: no size of the known material survives.
    QCOMPARE(p->shown(2)->text(), QStringLiteral("0"));
    for (int i : {5, 6, 7})
        QCOMPARE(p->shown(i)->text(), QString());
    CheckRows(QStringLiteral("%1.rfactor=0; %1.DuctDia=0; %1.Velocity=; %1.ductdianew=; %1.ductlength=").arg(node));

    // Shown again, the stored factor 0 shows "Metal" and sizes the duct.
    show(1);
    show(node);
    QCOMPARE(p->materialBox()->currentText(), QStringLiteral("Metal"));
    QVERIFY(p->shown(2)->text().toInt() > 0);
    QCOMPARE(p->statusLine()->text(), QString());
}

void TestDuctPage::nameListFollowsTheSettings_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("list"); // NameListChoices(): 0 return runout, 1 return trunk, 3 supply trunk, 4 supply runout
    QTest::addColumn<bool>("move");
    for (const auto& [page, node, list] : {std::tuple{"supply trunk", 2, 3}, {"supply runout", 3, 4},
                                           {"return trunk", 4, 1}, {"return runout", 5, 0}}) {
        QTest::addRow("%s, a name renamed", page) << node << list << false;
        QTest::addRow("%s, a name moved", page) << node << list << true;
    }
}

void TestDuctPage::nameListFollowsTheSettings()
{
    QFETCH(int, node);
    QFETCH(int, list);
    QFETCH(bool, move);
    DuctPage* p = show(node);
    QVERIFY(p);
    const QString name = p->nameBox()->currentText();
    NameListEditor names;
    names.choose(list);
    QVERIFY(names.names().size() >= 2);
    if (move) {
        names.setCurrentRow(1);
        QVERIFY(names.moveDown());
    } else {
        names.setCurrentRow(2);
        names.nameText = names.names().at(1) + QStringLiteral(" renamed");
        QVERIFY(names.update());
    }
    QCOMPARE(int(ReadNameRows(names.table()).size()), names.names().size());

    show(1);
    show(node);
    QStringList shown;
    for (int i = 0; i < p->nameBox()->count(); ++i)
        shown << p->nameBox()->itemText(i);
    QCOMPARE(shown, names.names());
    QCOMPARE(p->nameBox()->currentText(), name);
}

void TestDuctPage::everyBoxIsLaidOutOrHidden_data()
{
    pages();
}

void TestDuctPage::everyBoxIsLaidOutOrHidden()
{
    QFETCH(int, node);
    DuctPage* p = show(node);
    QVERIFY(p);
    for (QWidget* w : p->findChildren<QWidget*>()) {
        if (w->parentWidget() != p || w->isWindow() || w->isHidden())
            continue;
        QVERIFY2(holds(p->layout(), w), qPrintable(w->objectName() + " " + w->metaObject()->className()));
    }
    QVERIFY(!p->findChild<QWidget*>(QStringLiteral("fpdsinput(9)")));
    QVERIFY(!p->findChild<QWidget*>(QStringLiteral("fpdsinput(10)")));
}

void TestDuctPage::unreachedWidthIsSaid_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("start"); // the Duct Height before
    QTest::addColumn<QString>("notice");
    auto raise = [](int height) {
        return QStringLiteral("No duct %1 in. high reaches this size in the conversion table; raise the Duct Height.")
            .arg(height);
    };
    for (const auto& [page, node, box] : {std::tuple{"supply trunk", 2, "fpDS3(11)"}, {"supply runout", 3, "fpDS3(3)"},
                                          {"return trunk", 4, "fpDS3(11)"}, {"return runout", 5, "fpDS3(11)"}})
        QTest::addRow("%s, 1 in. high", page) << node << QString::fromLatin1(box) << "1" << "8" << "8" << raise(1);
    // 8 in. high reaches 19.6 in. round.
    QTest::newRow("supply runout, 2000 CFM") << 3 << "fpDS3(4)" << "2000" << "400" << "8" << raise(8);
    QTest::newRow("return runout, 2000 CFM") << 5 << "fpDS3(4)" << "2000" << "400" << "8" << raise(8);
    // The table's heights end at 60 in., which reaches 58.6 in. round.
    QTest::newRow("supply trunk, 61 in. high")
        << 2 << "fpDS3(11)" << "61" << "8" << "8"
        << "The conversion table has no duct 61 in. high: its heights go from 1 to 60 in. Choose a Duct Height in "
           "that range.";
    QTest::newRow("return runout, 60 in. high, 20000 CFM")
        << 5 << "fpDS3(4)" << "20000" << "400" << "60"
        << "No duct of any height reaches this size in the conversion table; split the airflow over more than one "
           "duct.";
}

// A duct with an airflow and a height whose Duct Width the conversion table gives as
// 0: the width stays 0, and the page and the report form say why and what to do.
void TestDuctPage::unreachedWidthIsSaid()
{
    QFETCH(int, node);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, back);
    QFETCH(QString, start);
    QFETCH(QString, notice);
    app().JobDB.exec("UPDATE nodes SET DuctWidth='8' WHERE Node IN (2, 3, 4, 5)");
    app().JobDB.exec("UPDATE nodes SET DuctWidth=? WHERE Node=?", {start, node});
    app().JobDB.exec("UPDATE nodes SET CFM='400' WHERE Node IN (3, 5)");
    show(1);
    DuctPage* p = show(node);
    QVERIFY(p);
    QVERIFY(p->shown(7)->text().toInt() > 0);
    QCOMPARE(p->statusLine()->text(), QString());
    auto type = [&](const QString& text) {
        QLineEdit* edit = p->input(box)->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    type(typed);
    QCOMPARE(p->shown(7)->text(), QStringLiteral("0"));
    QVERIFY(p->shown(6)->text().toInt() > 0);
    QVERIFY(!p->statusLine()->text().isEmpty());
    QCOMPARE(p->statusLine()->text(), notice);
    CheckRows(QStringLiteral("%1.ductlength=0").arg(node));
    for (QSize size : {QSize(1280, 800), QSize(1024, 700)}) {
        m_window->resize(size);
        QCoreApplication::processEvents();
        QVERIFY2(InView(p->statusLine()), qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    }
    m_window->resize(1280, 800);

    // The report form names the duct with the same reason, and prints it as 0 wide.
    m_root->prompter.shown.clear();
    {
        frmReports form(m_window.get(), {});
        QVERIFY(form.Form_Load());
    }
    const QStringList told = m_root->prompter.texts();
    QCOMPARE(told.size(), 1);
    const QString line = NodeValue(node, "Name").toString() + QStringLiteral(" in Basement: ") + notice;
    QVERIFY2(told.first().split(QStringLiteral("\r\n")).contains(line), qPrintable(told.first()));
    CheckRows(QStringLiteral("%1.ductlength=0").arg(node));

    // A height or airflow that fits: the width, and no word.
    show(1);
    show(node);
    QCOMPARE(p->statusLine()->text(), notice);
    type(back);
    QVERIFY(p->shown(7)->text().toInt() > 0);
    QCOMPARE(p->statusLine()->text(), QString());
}

void TestDuctPage::noSizeYetIsSaid_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("rows"); // statements run on the job before the page shows, ";" between
    QTest::addColumn<QString>("box");  // typed into once it shows: "material", a box, or empty
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    const QString noSize = "No size yet. ";
    QTest::newRow("supply runout, its system without a row")
        << 3 << "DELETE FROM nodes WHERE Node=1" << "" << ""
        << noSize + "The duct lies in no system with a row in the job, so it has no friction rate: move it into a "
                    "system.";
    // A trunk with its length, Primary Trunk and a fitting, before any runout.
    QTest::newRow("supply trunk, Primary Trunk, no runout yet")
        << 2 << "DELETE FROM nodes WHERE Node IN (3, 4, 5); UPDATE nodes SET SHGC=1 WHERE Node=2" << "" << ""
        << noSize + "Its system has no path length yet (its longest TEL is 0): give a supply or return runout of "
                    "the system its length and fittings.";
    QTest::newRow("supply runout, airflow 0 typed")
        << 3 << "" << "fpDS3(4)" << "0" << noSize + "Its airflow is 0: enter its CFM.";
    // A runout's remedy, never a trunk's.
    QTest::newRow("return runout, airflow 0 typed")
        << 5 << "" << "fpDS3(4)" << "0" << noSize + "Its airflow is 0: enter its CFM.";
    QTest::newRow("return trunk, its runouts without airflow")
        << 4 << "UPDATE nodes SET CFM='0' WHERE Node=5" << "" << ""
        << noSize + "Its airflow is 0: add runouts with airflow below it, tick Primary Trunk (it takes the system's "
                    "CFM) or tick CFM Entry and enter its CFM.";
    QTest::newRow("return runout, losses as large as the ESP")
        << 5 << "UPDATE nodes SET CPL='0.6' WHERE Node=1" << "" << ""
        << noSize + "Its system's component losses (CPL) are at or above its external static pressure (ESP), so its "
                    "friction rate is at or below 0: on the system page lower the losses or raise the ESP.";
    // 0.0001 in. w.c. over 300 ft is 0.00003 per 100 ft.
    QTest::newRow("supply runout, a friction rate that rounds to 0")
        << 3 << "UPDATE nodes SET ESP='0.5', CPL='0.4999' WHERE Node=1; UPDATE nodes SET pipeTEL='250' WHERE Node=3"
        << "" << ""
        << noSize + "Its system's friction rate rounds to 0, too little static pressure being left for its path "
                    "length: on the system page lower the losses or raise the ESP.";
    QTest::newRow("supply trunk, a material other than the four")
        << 2 << "" << "material" << "Flexx"
        << "Unknown duct material \"Flexx\": the duct is not sized. Choose Metal, Duct Board, Duct Liner or Wire "
           "Helix.";
}

// Each state in which the sizing gives a duct diameter 0: the page's line says why
// the duct has no size yet and what gives it one, and the duct stays at Round Size
// 0. A trunk with its length, Primary Trunk and a fitting kept 0 without a word.
void TestDuctPage::noSizeYetIsSaid()
{
    QFETCH(int, node);
    QFETCH(QString, rows);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    Db& db = app().JobDB;
    // The job as it was for the next case, however this one ends.
    struct Restore {
        Db& db;
        frmMain& window;
        ~Restore()
        {
            NodeClick(window.tree()->find("setup"));
            db.exec("DELETE FROM nodes");
            db.exec("INSERT INTO nodes SELECT * FROM kept");
            db.exec("DROP TABLE kept");
        }
    };
    db.exec("CREATE TEMP TABLE kept AS SELECT * FROM nodes");
    Restore restore{db, *m_window};
    for (const QString& statement : rows.split(';', Qt::SkipEmptyParts))
        db.exec(statement.trimmed());
    NodeClick(m_window->tree()->find("setup"));
    DuctPage* p = show(node);
    QVERIFY(p);
    if (!box.isEmpty()) {
        QLineEdit* edit = box == "material" ? p->materialBox()->lineEdit() : p->input(box)->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
    }
    QCOMPARE(p->statusLine()->text(), said);
    QCOMPARE(p->shown(2)->text(), QString("0"));
    CheckRows(QStringLiteral("%1.DuctDia=0").arg(node));
    m_window->resize(1024, 700);
    QCoreApplication::processEvents();
    QVERIFY(InView(p->statusLine()));
    KeepPicture(m_window.get(), QStringLiteral("nosize-") + QString::fromLatin1(QTest::currentDataTag()));
    m_window->resize(1280, 800);

}

void TestDuctPage::dropDownsShowTheirTexts_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QSize>("size");
    for (QSize size : {QSize(1024, 700), QSize(1280, 800)})
        for (const auto& [page, node] : {std::pair{"supply trunk", 2}, {"supply runout", 3}, {"return trunk", 4},
                                         {"return runout", 5}})
            QTest::addRow("%s, %dx%d", page, size.width(), size.height()) << node << size;
}

// Every drop-down of a duct page, its fitting picker's among them: the open list
// shows each item whole, within the screen; a closed box too narrow for its text
// shows it cut with "…" and the whole text as its tooltip.
void TestDuctPage::dropDownsShowTheirTexts()
{
    QFETCH(int, node);
    QFETCH(QSize, size);
    m_window->resize(size);
    DuctPage* p = show(node);
    QVERIFY(p);
    emit p->family()->groupList()->activated(0); // the first group's first fitting, chosen
    p->materialBox()->setFocus();
    QCoreApplication::processEvents();
    for (QComboBox* box : p->findChildren<QComboBox*>()) {
        if (!box->isVisible())
            continue;
        QVERIFY2(qobject_cast<DropDown*>(box), qPrintable(box->objectName()));
        const QString open = OpenListProblem(box);
        box->hidePopup();
        QVERIFY2(open.isEmpty(), qPrintable(open));
        box->clearFocus(); // the closed box, as the user leaves it
        const QString closed = ClosedBoxProblem(box);
        QVERIFY2(closed.isEmpty(), qPrintable(closed));
    }
    m_window->resize(1280, 800);
}

void TestDuctPage::namesAreToldWithoutOuterBlanks_data()
{
    // "load": the page's line; "notice": the report form's; "log": error.log; "remove": the
    // question of Delete; "system ...": the line for all the ducts of a system whose
    // losses reach its ESP.
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("said");
    const QString unloaded = " could not be loaded, and this page takes no entry until it is. The job database is in "
                             "use by another program. Close the other program and try again.";
    const QString taller = "The conversion table has no duct 61 in. high: its heights go from 1 to 60 in. Choose a "
                           "Duct Height in that range.";
    QTest::newRow("system page not loaded") << "load" << 1 << "Basement" + unloaded;
    QTest::newRow("trunk page not loaded") << "load" << 2 << "Supply ST- 01" + unloaded;
    QTest::newRow("report form's notice") << "notice" << 2 << "Supply ST- 01 in Basement: " + taller;
    QTest::newRow("error log") << "log" << 2 << "Errdesc: Supply ST- 01 in Basement (node 2): " + taller + " - Source:";
    QTest::newRow("remove question") << "remove" << 1
                                     << "Are you sure you want to remove Basement?\r\nThis will remove any items under "
                                        "Basement!";
    const QString noFriction = "No size yet. Basement's component losses (CPL) are at or above its external static "
                               "pressure (ESP), so its friction rate is at or below 0: on the system page lower the "
                               "losses or raise the ESP.";
    QTest::newRow("report form's notice, whole system") << "system notice" << 1 << "4 ducts in Basement: " + noFriction;
    QTest::newRow("error log, whole system") << "system log" << 1
                                             << "Errdesc: 4 ducts in Basement (node 1): " + noFriction + " - Source:";
}

// A system's name is stored with the blank after it: the words give it as the tree
// shows it, with single spaces and none before a colon; the blank within "ST- 01"
// stays, and the row keeps its name.
void TestDuctPage::namesAreToldWithoutOuterBlanks()
{
    QFETCH(QString, where);
    QFETCH(int, node);
    QFETCH(QString, said);
    Db& db = app().JobDB;
    // Left first, so that no page writes over the rows.
    clickNode(3);
    db.exec("UPDATE nodes SET Name='Basement ' WHERE Node=1");
    db.exec("UPDATE nodes SET DuctWidth='61' WHERE Node=2");
    if (where.startsWith("system"))
        db.exec("UPDATE nodes SET CPL='0.7' WHERE Node=1");
    // Pressed, each page names its tree node after its row.
    clickNode(1);
    clickNode(2);
    clickNode(3);
    QCOMPARE(m_window->tree()->find("n1")->text(), QString("Basement "));
    m_root->prompter.shown.clear();
    if (where == "load") {
        // The information page writes nothing: only the load meets the held database.
        clickNode(0);
        {
            Writer held(db.path(), "BEGIN EXCLUSIVE");
            clickNode(node);
            auto* p = qobject_cast<NodeEditorPage*>(m_window->editorArea()->currentWidget());
            QVERIFY(p);
            QCOMPARE(p->statusLine()->text(), said);
        }
        clickNode(node);
    } else if (where == "remove") {
        clickNode(node);
        m_root->prompter.answers = {Answer::No};
        QTest::mouseClick(ToolButton(*m_window, "ItemDelete"), Qt::LeftButton);
        QCOMPARE(m_root->prompter.texts(), QStringList{said});
        QVERIFY(m_window->tree()->find("n1"));
    } else {
        frmReports form(m_window.get(), {});
        QVERIFY(form.Form_Load());
        if (where.endsWith("notice")) {
            const QStringList told = m_root->prompter.texts();
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().split("\r\n").contains(said), qPrintable(told.first()));
        } else {
            QVERIFY2(ErrorLogText().contains(said), qPrintable(ErrorLogText()));
        }
    }
    QCOMPARE(NodeValue(1, "Name").toString(), QString("Basement "));
    clickNode(3);
    db.exec("UPDATE nodes SET Name='Basement', CPL='0.1' WHERE Node=1");
    db.exec("UPDATE nodes SET DuctWidth='8' WHERE Node=2");
    clickNode(1);
    clickNode(2);
}

QTEST_MAIN(TestDuctPage)
#include "testductpage.moc"
