// The settings screen on the real main window, offscreen, with scripted answers.
// Faults guarded: "Information Updated." after a No, a company name or flag set
// before (or without) its row, a Tablet Drag box that shows ticked while the mode is
// off, a cancelled path choice that changes something, a velocity text that is
// refused but stored anyway (or stored on filling the screen, or told in a note that
// moves the tab's rows), a name list shown that differs from its table, a list that
// could not be read rewritten from its empty grid, and a report header that misses
// unapplied text.
#include "support/FitChecks.h"
#include "support/TestSupport.h"
#include "core/CheckTables.h"
#include "core/Database.h"
#include "core/DesignTree.h"
#include "core/Startup.h"
#include "gui/common/StatusLine.h"
#include "gui/jobinfo/NameListTab.h"
#include "gui/jobinfo/SetupScreen.h"
#include "gui/jobinfo/VelocityTab.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "jobinfo/CompanyData.h"
#include "jobinfo/VelocityLimits.h"
#include "core/SettingValues.h"
#include "tree/Dispatcher.h"
#include "tree/MainHooks.h"
#include "tree/NodeSelection.h"
#include "tree/TreeState.h"
#include "backup/BackupState.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {
struct Screen {
    DataRoot root;
    std::unique_ptr<frmMain> w;
    frmSetup* setup = nullptr;
    int settingsChangesBeforeLoad = 0; // of the settings connection
    // firstStart: the cache is read and the missing rows added first, as InitApp does.
    explicit Screen(bool firstStart = true, const std::function<void()>& before = {})
    {
        root.openAll();
        if (before)
            before();
        if (firstStart) {
            ReadSettingsCache();
            CheckTables();
        }
        mainHooks() = DefaultMainHooks();
        settingsChangesBeforeLoad = app().SettingsDB.scalar("SELECT total_changes()").toInt();
        w = std::make_unique<frmMain>();
        w->load();
        NodeClick(w->tree()->find("setup"));
        setup = dynamic_cast<frmSetup*>(w->editors()->activeEditor());
    }
    ~Screen()
    {
        w.reset();
        mainHooks() = DefaultMainHooks();
    }
    // The button may stand on a tab that is not in front.
    void click(int button) { setup->vaBtn1(button)->click(); }
    void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    QVariant setting(const QString& option, const QString& column = "value1")
    {
        return app().SettingsDB.scalar(QString("SELECT %1 FROM settings WHERE \"Option\"=? COLLATE NOCASE").arg(column),
                                       {option});
    }
    QString company() { return app().SettingsDB.scalar("SELECT Company FROM company").toString(); }
    // The window shown and active, with the velocity tab in front.
    VelocityTab* showVelocityTab()
    {
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            return nullptr;
        setup->findChild<QTabWidget*>()->setCurrentWidget(setup->velocityTab());
        return setup->velocityTab();
    }
};

QStringList gridNames(QTableWidget* g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->item(r, 0)->text();
    return out;
}
} // namespace

class TestSetupScreen : public QObject {
    Q_OBJECT
private slots:
    void opensFromTheTree();
    void applyAndCancel();
    void applyFailsOnABusyDatabase();
    void tabletDrag_data();
    void tabletDrag();
    void calorinPath();
    void velocityBoxes();
    void refusedTypingPutsBackTheStartValue_data();
    void refusedTypingPutsBackTheStartValue();
    void refusedStoredValueAndReload();
    void refusalsNewestFirst();
    void scheduleNumbers();
    void nameLists();
    void unreadableNameListIsNeverRewritten_data();
    void unreadableNameListIsNeverRewritten();
    void menuShortcutInACompanyBox();
    void tabsFitTheWindow();
};

void TestSetupScreen::opensFromTheTree()
{
    Screen s;
    QVERIFY(s.setup);
    QCOMPARE(s.w->editorArea()->currentWidget(), s.setup);
    QStringList tabs;
    for (int i = 0; i < s.setup->SSTab1()->count(); ++i)
        tabs << s.setup->SSTab1()->tabText(i);
    QCOMPARE(tabs, QStringList({"Company Information", "Future Use", "Velocity Setpoints", "Names", "Material List"}));
    QCOMPARE(s.setup->SSTab1()->currentIndex(), 0);
    // The screen opens on the return runout list.
    QVERIFY(s.setup->namesTab()->optName(0)->isChecked());
    QCOMPARE(s.setup->namesTab()->editor().table(), QString("ReturnRout"));
    QVERIFY(s.root.prompter.shown.isEmpty());
}

void TestSetupScreen::applyAndCancel()
{
    Screen s(true, [] { app().SettingsDB.exec("INSERT INTO company (Company, City) VALUES ('Acme Heating', NULL)"); });
    QCOMPARE(s.setup->txtcust(0)->text(), QString("Acme Heating"));
    QCOMPARE(backupState().CompanyName, QString("Acme Heating"));

    // Typed, not applied: the page header prints it; nothing is stored.
    s.type(s.setup->txtcust(0), "Best Air & Heat");
    s.type(s.setup->txtcust(2), "Springfield");
    QCOMPARE(CompanyOnScreen().Company, QString("Best Air & Heat"));
    QCOMPARE(CompanyOnScreen().City, QString("Springfield"));

    // Apply answered No writes nothing and says nothing more.
    s.click(8);
    QCOMPARE(s.root.prompter.texts(), QStringList{"Are you sure you want to update the company data?"});
    QCOMPARE(s.root.prompter.shown[0].icon, Icon::Question);
    QCOMPARE(s.root.prompter.shown[0].buttons, Buttons::YesNo);
    QCOMPARE(s.company(), QString("Acme Heating"));
    QCOMPARE(backupState().CompanyName, QString("Acme Heating"));

    // Cancel answered Yes brings the stored text back.
    s.root.prompter.shown.clear();
    s.root.prompter.answers = {Answer::Yes};
    s.click(9);
    QCOMPARE(s.root.prompter.texts(), QStringList{"Are you sure you want to revert to the saved company data?"});
    QCOMPARE(s.setup->txtcust(0)->text(), QString("Acme Heating"));
    QCOMPARE(s.setup->txtcust(2)->text(), QString());

    // Apply answered Yes writes the one row, sets CompanyName, then says so.
    s.type(s.setup->txtcust(0), "Best Air");
    s.type(s.setup->txtcust(8), "Pat");
    s.root.prompter.shown.clear();
    s.root.prompter.answers = {Answer::Yes};
    s.click(8);
    QCOMPARE(s.root.prompter.texts(),
             QStringList({"Are you sure you want to update the company data?", "Information Updated."}));
    QCOMPARE(s.root.prompter.shown[1].icon, Icon::Information);
    QCOMPARE(s.company(), QString("Best Air"));
    QCOMPARE(app().SettingsDB.scalar("SELECT consultant FROM company").toString(), QString("Pat"));
    QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM company").toInt(), 1);
    QCOMPARE(backupState().CompanyName, QString("Best Air"));

    // Cancel with an empty table keeps what was typed.
    app().SettingsDB.exec("DELETE FROM company");
    s.type(s.setup->txtcust(1), "1 Main St");
    s.root.prompter.shown.clear();
    s.root.prompter.answers = {Answer::Yes};
    s.click(9);
    QCOMPARE(s.root.prompter.shown.size(), 1);
    QCOMPARE(s.setup->txtcust(1)->text(), QString("1 Main St"));
}

void TestSetupScreen::applyFailsOnABusyDatabase()
{
    Screen s;
    s.type(s.setup->txtcust(0), "New Name");
    Db other("other");
    QCOMPARE(other.open(s.root.file("settings.mdb"), false), 0);
    other.exec("BEGIN IMMEDIATE");
    s.root.prompter.answers = {Answer::Yes};
    s.click(8);
    other.exec("ROLLBACK");
    QCOMPARE(s.root.prompter.texts(),
             QStringList({"Are you sure you want to update the company data?",
                          "The company data was not updated. The settings database is in use by another program. "
                          "Close the other program and try again."}));
    QCOMPARE(backupState().CompanyName, QString());
    QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM company").toInt(), 0);
    QCOMPARE(s.setup->txtcust(0)->text(), QString("New Name"));
    QVERIFY(ErrorLogText().contains("vaBtn1_Click(8)"));
}

void TestSetupScreen::tabletDrag_data()
{
    QTest::addColumn<QString>("stored"); // empty: no row
    QTest::addColumn<bool>("ticked");
    QTest::newRow("no row") << "" << false;
    QTest::newRow("on") << "1" << true;
    QTest::newRow("off") << "0" << false;
}

void TestSetupScreen::tabletDrag()
{
    QFETCH(QString, stored);
    QFETCH(bool, ticked);
    Screen s(true, [&] {
        if (!stored.isEmpty())
            app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'tabletdrag', ?)",
                                  {stored});
    });
    QCheckBox* box = s.setup->chkTabletDrag();
    QCOMPARE(box->isChecked(), ticked);
    QCOMPARE(treeState().TabletDrag, ticked);
    QCOMPARE(s.setting("TabletDrag").toString(), stored); // loading wrote nothing

    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(box->isChecked(), !ticked);
    QCOMPARE(treeState().TabletDrag, !ticked);
    QCOMPARE(s.setting("TabletDrag").toString(), QString(ticked ? "0" : "1"));
    QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM settings WHERE \"Option\"='TabletDrag'").toInt(), 1);

    // A busy database: the box goes back, the flag stays, the user is told.
    Db other("other");
    QCOMPARE(other.open(s.root.file("settings.mdb"), false), 0);
    other.exec("BEGIN IMMEDIATE");
    QTest::mouseClick(box, Qt::LeftButton);
    other.exec("ROLLBACK");
    QCOMPARE(box->isChecked(), !ticked);
    QCOMPARE(treeState().TabletDrag, !ticked);
    QCOMPARE(s.root.prompter.texts(),
             QStringList{"Tablet Drag Mode was not changed. The settings database is in use by another program. Close "
                         "the other program and try again."});
}

void TestSetupScreen::calorinPath()
{
    Screen s;
    const QString startPath = app().CalorinPath;
    QVERIFY(startPath.endsWith("/loaddata.mdb"));
    QCOMPARE(s.setup->fpText1()->text(), startPath);
    // Cancelled: nothing changes.
    s.click(14);
    QCOMPARE(app().CalorinPath, startPath);
    QVERIFY(s.setting("CalorinPath", "value2").isNull());
    // A choice, whatever its name, is stored with "Path Set".
    const QString chosen = s.root.root() + "/Calorin 3/jobs.db";
    s.root.prompter.files = {chosen};
    s.click(14);
    QCOMPARE(s.setup->fpText1()->text(), chosen);
    QCOMPARE(app().CalorinPath, chosen);
    QCOMPARE(s.setting("CalorinPath").toString(), chosen);
    QCOMPARE(s.setting("CalorinPath", "value2").toString(), QString("Path Set"));
    // Cancelled after a choice: the choice stays.
    s.click(14);
    QCOMPARE(app().CalorinPath, chosen);
    QCOMPARE(s.setup->fpText1()->text(), chosen);
    // Typing into the path box stores nothing.
    s.type(s.setup->fpText1(), "/elsewhere");
    QCOMPARE(s.setting("CalorinPath").toString(), chosen);
    QVERIFY(s.root.prompter.shown.isEmpty());
}

void TestSetupScreen::velocityBoxes()
{
    Screen s;
    VelocityTab* v = s.setup->velocityTab();
    // The first start's values, as the start-up table check seeded them.
    QStringList shown;
    for (int i = 0; i < 13; ++i)
        shown << v->fpDuct(i)->text();
    QCOMPARE(shown, QString("650 450 900 900 700 600 110 500 500 700 700 600 500").split(' '));
    // Filling the screen stored nothing.
    QCOMPARE(app().SettingsDB.scalar("SELECT total_changes()").toInt(), s.settingsChangesBeforeLoad);

    // Typed: row and cache at once, halves to even.
    s.type(v->fpDuct(2), "700.5");
    QCOMPARE(s.setting("MaxSaMainVel").toString(), QString("700.5"));
    QCOMPARE(app().cache.MaxSaMainVel, 700);
    s.type(v->fpDuct(2), "701.5");
    QCOMPARE(app().cache.MaxSaMainVel, 702);
    QCOMPARE(v->statusLine()->text(), QString());
    QTest::keyClick(v->fpDuct(2), Qt::Key_Return); // the edit ends

    // Refused: the value in effect when this edit began stays in the row and the
    // cache, the status line says why, and the box shows it again at once.
    s.type(v->fpDuct(2), "fast");
    QCOMPARE(v->fpDuct(2)->text(), QString("701.5"));
    QCOMPARE(s.setting("MaxSaMainVel").toString(), QString("701.5"));
    QCOMPARE(app().cache.MaxSaMainVel, 702);
    QCOMPARE(v->statusLine()->text(),
             QString("Max.Velocity, Supply Side Trunk Ducts: Not stored: enter a number from 1 to 32767. 701.5 is kept."));
    QTest::keyClick(v->fpDuct(2), Qt::Key_Return);
    QCOMPARE(v->fpDuct(2)->text(), QString("701.5"));

    // A row deleted while the program runs is made again by the next change.
    app().SettingsDB.exec("DELETE FROM settings WHERE \"Option\"='CFMperRun'");
    s.type(v->fpDuct(6), "95");
    QCOMPARE(s.setting("CFMperRun").toString(), QString("95"));
    QCOMPARE(app().cache.CFMperRun, 95);

    // Pasted longer than value1 keeps (255 characters): stored as its number, which
    // the box shows.
    QGuiApplication::clipboard()->setText(QString(400, '0') + "950");
    v->fpDuct(2)->setFocus();
    v->fpDuct(2)->selectAll();
    QTest::keyClick(v->fpDuct(2), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(s.setting("MaxSaMainVel").toString(), QString("950"));
    QCOMPARE(v->fpDuct(2)->text(), QString("950"));
    QCOMPARE(app().cache.MaxSaMainVel, 950);
    QTest::keyClick(v->fpDuct(2), Qt::Key_Return);
    QCOMPARE(v->fpDuct(2)->text(), QString("950"));
    QCOMPARE(v->statusLine()->text(), QString());
    QVERIFY(s.root.prompter.shown.isEmpty());
}

// Each keystroke stores (40000 stores 4, 40, 400 and 4000 on its way), so a text
// refused at the end must not leave one of its prefixes in effect: the value in
// effect when the edit began is put back, stored again and named on the tab's status
// line, which tells it without moving a row of the tab.
void TestSetupScreen::refusedTypingPutsBackTheStartValue_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("kept");
    const QString supplyTrunkMax = "Max.Velocity, Supply Side Trunk Ducts";
    const QString nines(400, QLatin1Char('9'));
    QTest::newRow("40000 over 900") << 2 << "40000" << false << supplyTrunkMax << "900";
    QTest::newRow("32768 over 900") << 2 << "32768" << false << supplyTrunkMax << "900";
    QTest::newRow("abc over 700") << 9 << "abc" << false << "Max.Velocity, Return Side Trunk Ducts" << "700";
    QTest::newRow("400 nines typed over 900") << 2 << nines << false << supplyTrunkMax << "900";
    QTest::newRow("400 nines pasted over 110") << 6 << nines << true << "Default CFM per Runout" << "110";
}

void TestSetupScreen::refusedTypingPutsBackTheStartValue()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, named);
    QFETCH(QString, kept);
    Screen s;
    VelocityTab* v = s.showVelocityTab();
    QVERIFY(v);
    QLineEdit* b = v->fpDuct(box);
    const QString option = QString::fromLatin1(VelocityBoxes()[box].option);
    const auto inCache = [&] { return app().cache.*(FindCacheOption(option)->field); };
    QCOMPARE(b->text(), kept);
    Settle(s.w.get());
    const auto places = [v] {
        QList<QPoint> out;
        for (QWidget* w : v->findChildren<QWidget*>())
            out << w->mapTo(v, QPoint(0, 0));
        return out;
    };
    const QList<QPoint> before = places();

    QTest::mouseClick(b, Qt::LeftButton);
    QTRY_VERIFY(b->hasFocus());
    QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
    if (pasted) {
        QGuiApplication::clipboard()->setText(typed);
        QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(b, typed);
    }
    // The box shows what it keeps at once, as the line says.
    QCOMPARE(b->text(), kept);
    QCOMPARE(v->statusLine()->text(), named + ": Not stored: enter a number from 1 to 32767. " + kept + " is kept.");
    QVERIFY(v->statusLine()->isVisible());
    Settle(s.w.get());
    QCOMPARE(places(), before);
    QCOMPARE(s.setting(option).toString(), kept);
    QCOMPARE(inCache(), kept.toInt());
    // Leaving the box shows the value in effect; the next start reads it too.
    QTest::keyClick(b, Qt::Key_Tab);
    QVERIFY(!b->hasFocus());
    QCOMPARE(b->text(), kept);
    ReadSettingsCache();
    QCOMPARE(inCache(), kept.toInt());
    QVERIFY(s.root.prompter.shown.isEmpty());
}

void TestSetupScreen::refusedStoredValueAndReload()
{
    Screen s(true, [] {
        app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'MaxRaMainVel', '0')");
    });
    VelocityTab* v = s.setup->velocityTab();
    QCOMPARE(app().cache.MaxRaMainVel, 700);
    QCOMPARE(v->fpDuct(9)->text(), QString("700"));
    QCOMPARE(v->statusLine()->text(), QString("Max.Velocity, Return Side Trunk Ducts: The stored value \"0\" is not a "
                                              "number from 1 to 32767; 700 is in use."));
    QCOMPARE(s.setting("MaxRaMainVel").toString(), QString("0"));

    // After the databases changed under the screen (a restore), the editor load shows them.
    app().SettingsDB.exec("UPDATE settings SET value1='750' WHERE \"Option\"='MaxRaMainVel'");
    app().SettingsDB.exec("INSERT INTO company (Company) VALUES ('Restored Co')");
    app().NamesDB.exec("INSERT INTO ReturnRout (Name, roworder) VALUES ('Hall Return', 1)");
    ReadSettingsCache();
    QString key = "setup";
    static_cast<Editor*>(s.setup)->LoadNode(key);
    QCOMPARE(v->fpDuct(9)->text(), QString("750"));
    QCOMPARE(v->statusLine()->text(), QString());
    QCOMPARE(s.setup->txtcust(0)->text(), QString("Restored Co"));
    QCOMPARE(backupState().CompanyName, QString("Restored Co"));
    QCOMPARE(gridNames(s.setup->namesTab()->vsfg()), QStringList{"Hall Return"});
}

void TestSetupScreen::refusalsNewestFirst()
{
    Screen s;
    VelocityTab* v = s.showVelocityTab();
    QVERIFY(v);
    const QString supply = "Max.Velocity, Supply Side Trunk Ducts: Not stored: enter a number from 1 to 32767. 900 is kept.";
    const QString ret = "Max.Velocity, Return Side Trunk Ducts: Not stored: enter a number from 1 to 32767. 700 is kept.";
    s.type(v->fpDuct(2), "40000");
    QTest::keyClick(v->fpDuct(2), Qt::Key_Tab);
    s.type(v->fpDuct(9), "abc");
    QTest::keyClick(v->fpDuct(9), Qt::Key_Tab);
    QCOMPARE(v->statusLine()->text(), ret + "\n" + supply);
    // Refused again, the first box's words come first again.
    s.type(v->fpDuct(2), "0");
    QCOMPARE(v->statusLine()->text(), supply + "\n" + ret);
    QCOMPARE(s.setting("MaxSaMainVel").toString(), QString("900"));
    QCOMPARE(s.setting("MaxRaMainVel").toString(), QString("700"));
    QVERIFY(s.root.prompter.shown.isEmpty());
}

void TestSetupScreen::scheduleNumbers()
{
    Screen s;
    VelocityTab* v = s.setup->velocityTab();
    for (int box = 10; box <= 13; ++box)
        QVERIFY(v->fpdsduct(box)->isHidden());
    QCOMPARE(v->fpdsduct(12)->value(), 3);
    v->fpdsduct(12)->setValue(6);
    v->fpdsduct(12)->setValue(7);
    QCOMPARE(s.setting("SysRaSch").toString(), QString("7"));
    QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM settings WHERE \"Option\"='SysRaSch'").toInt(), 1);
    v->fpdsduct(13)->setValue(9);
    QCOMPARE(s.setting("RoomRaSch").toString(), QString("9"));
    QCOMPARE(s.setting("SysRaSch").toString(), QString("7"));
}

void TestSetupScreen::nameLists()
{
    Screen s(true, [] {
        for (const char* n : {"Main Trunk", "Attic Trunk", "Crawl Trunk"})
            app().NamesDB.exec("INSERT INTO trunk (Name, roworder) VALUES (?, (SELECT count(*) + 1 FROM trunk))", {n});
    });
    NameListTab* t = s.setup->namesTab();
    QTest::mouseClick(t->optName(3), Qt::LeftButton);
    QCOMPARE(gridNames(t->vsfg()), QStringList({"Main Trunk", "Attic Trunk", "Crawl Trunk"}));
    QCOMPARE(t->txtName()->text(), QString("Main Trunk"));
    // Choosing a row puts its name into "Name:".
    t->vsfg()->setCurrentCell(1, 0);
    QCOMPARE(t->txtName()->text(), QString("Attic Trunk"));
    s.click(2);
    QCOMPARE(gridNames(t->vsfg()), QStringList({"Attic Trunk", "Main Trunk", "Crawl Trunk"}));
    QCOMPARE(t->vsfg()->currentRow(), 0);
    QCOMPARE(app().NamesDB.scalar("SELECT group_concat(roworder || Name, ',') FROM (SELECT * FROM trunk ORDER BY roworder)")
                 .toString(),
             QString("1Attic Trunk,2Main Trunk,3Crawl Trunk"));
    // Add with an empty "Name:" box says so and changes nothing.
    t->txtName()->clear();
    s.click(4);
    QCOMPARE(s.root.prompter.texts(), QStringList{"The name cannot be blank!"});
    QCOMPARE(gridNames(t->vsfg()).size(), 3);

    // The next supply trunk the user adds takes the name moved to the top.
    s.w->tree()->select(s.w->tree()->find("n1"));
    ActiveBar1_ToolClick("ItemRoom");
    TreeNode* added = s.w->tree()->selected();
    QVERIFY(added && added->tag() == "trunk");
    // The trunk editor shows the stored name, which carries the kind's running number.
    QCOMPARE(added->text(), QString("Attic Trunk ST- 02"));
}

// A list whose read failed (names.mdb held by another program for longer than a
// read waits) must not look like an empty list: the next Add would rewrite the
// table from it and delete every other name. Its note says what to do.
void TestSetupScreen::unreadableNameListIsNeverRewritten_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("note");
    QTest::newRow("held by another program")
        << "busy"
        << "The names could not be read. The name list database is in use by another program. Close the other "
           "program and try again. Choose the list again to read it.";
    QTest::newRow("table missing")
        << "missing"
        << "The names could not be read. The name list database lacks a table that this program reads. The error log "
           "holds the details. Choose the list again to read it.";
}

void TestSetupScreen::unreadableNameListIsNeverRewritten()
{
    QFETCH(QString, failure);
    QFETCH(QString, note);
    Screen s(true, [] {
        for (const char* n : {"Main Trunk", "Attic Trunk", "Crawl Trunk"})
            app().NamesDB.exec("INSERT INTO trunk (Name, roworder) VALUES (?, (SELECT count(*) + 1 FROM trunk))", {n});
    });
    s.w->show();
    NameListTab* t = s.setup->namesTab();
    s.setup->findChild<QTabWidget*>()->setCurrentWidget(t);
    const auto storedNames = [] {
        return app().NamesDB.scalar("SELECT group_concat(Name, ',') FROM (SELECT Name FROM trunk ORDER BY roworder)")
            .toString();
    };
    {
        Db other("other");
        QVERIFY(other.open(s.root.file("names.mdb"), false) == 0);
        other.exec(failure == "busy" ? "BEGIN EXCLUSIVE" : "ALTER TABLE trunk RENAME TO trunk_away");
        QTest::mouseClick(t->optName(3), Qt::LeftButton);
        QCOMPARE(t->vsfg()->rowCount(), 0);
        QVERIFY(t->note()->isVisible());
        QCOMPARE(t->note()->text(), note);
        other.exec(failure == "busy" ? "ROLLBACK" : "ALTER TABLE trunk_away RENAME TO trunk");
    }
    // The file is free again, but the list shown was never read: no button may act on it.
    for (int b = 2; b <= 6; ++b)
        QVERIFY2(!t->button(b)->isEnabled(), qPrintable(QString::number(b)));
    t->txtName()->setText("Basement Trunk");
    QTest::mouseClick(t->button(4), Qt::LeftButton);
    QCOMPARE(storedNames(), QString("Main Trunk,Attic Trunk,Crawl Trunk"));
    QVERIFY(s.root.prompter.shown.isEmpty());

    // Chosen again, the list reads whole and every button works again.
    QTest::mouseClick(t->optName(3), Qt::LeftButton);
    QCOMPARE(gridNames(t->vsfg()), QStringList({"Main Trunk", "Attic Trunk", "Crawl Trunk"}));
    QVERIFY(!t->note()->isVisible());
    t->txtName()->setText("Basement Trunk");
    QTest::mouseClick(t->button(4), Qt::LeftButton);
    QCOMPARE(storedNames(), QString("Main Trunk,Attic Trunk,Crawl Trunk,Basement Trunk"));
}

void TestSetupScreen::menuShortcutInACompanyBox()
{
    Screen s;
    s.w->show();
    s.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.w.get()));
    QLineEdit* box = s.setup->txtcust(0);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keySequence(box, QKeySequence("Ctrl+S"));
    // The menu's Save ran (and refused without a job number); the box got no key.
    QCOMPARE(s.root.prompter.texts(), QStringList{"You must enter a job number before saving!"});
    QCOMPARE(box->text(), QString());
}

void TestSetupScreen::tabsFitTheWindow()
{
    Screen s;
    s.w->resize(1280, 800);
    s.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.w.get()));
    s.type(s.setup->velocityTab()->fpDuct(9), "x");
    for (int i = 0; i < s.setup->SSTab1()->count(); ++i) {
        s.setup->SSTab1()->setCurrentIndex(i);
        QCoreApplication::processEvents();
        // Every tab fits the window without being cut.
        QVERIFY2(s.setup->SSTab1()->currentWidget()->minimumSizeHint().height() <=
                     s.setup->SSTab1()->currentWidget()->height(),
                 qPrintable(s.setup->SSTab1()->tabText(i)));
        const QString dir = qEnvironmentVariable("PLENARA_SCREENSHOTS");
        if (!dir.isEmpty())
            s.w->grab().save(QString("%1/setup-tab%2.png").arg(dir).arg(i));
    }
}

QTEST_MAIN(TestSetupScreen)
#include "testsetupscreen.moc"
