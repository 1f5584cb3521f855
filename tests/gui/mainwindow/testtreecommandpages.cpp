// The page on screen after a tree command, on the real main window with the mouse
// and the keys. Guards against: a Delete or a Paste that leaves the page showing
// what the rows held before the command (a trunk's airflow without the runout just
// pasted, a sibling return runout's flow ratio before its trunk gained a runout, a
// system's supply airflow with a deleted trunk's runouts), or showing another node
// than the one the tree selects, and Ctrl+S then storing those values; a page
// whose row keeps other values than it shows; a deleted return runout's sibling
// whose page, written after the Delete, puts its old flow ratio back. And a name,
// room, load-program system or customer name typed on the page on screen that a
// tree command, the reports, a backup or Restore's question does not see: thrown
// away, printed and backed up without, not counted as a change; a command that
// runs although what was typed could not be written first.
#include "support/ResumedJob.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Editor.h"
#include "core/NodeStore.h"
#include "gui/common/NumberBoxes.h"
#include "gui/editors/DuctPage.h"
#include "gui/editors/SystemPage.h"
#include "gui/mainwindow/CommandBars.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "backup/BackupDatabases.h"
#include "backup/FileChooser.h"
#include "backup/LibZipComponent.h"
#include "backup/SecretStore.h"
#include "gui/backup/BackupDialog.h"
#include "gui/backup/RestoreDialog.h"
#include "gui/editors/RunoutPageBase.h"
#include "gui/jobinfo/CustInfoEditor.h"
#include "gui/reports/ReportForm.h"
#include "gui/reports/JobCheckWindow.h"
#include "gui/reports/ReportWindows.h"
#include "core/Startup.h"
#include "tree/Dispatcher.h"
#include "tree/MainHooks.h"
#include "tree/TreeState.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// Alpha: supply trunk ST-01 with runouts of 3900 and 300 CFM; return trunk RT-01
// with RR-01 (100 CFM), RR-02 (150) and RR-03 (200) at positions 1 to 3, each with
// the 6-A junction; return trunk RT-02 with its only runout RR-04 (120).
// Beta, zoned: Zone 1 with trunk ZT-1 (runout 200 CFM), Zone 2 with ZT-2 (250).
const char* const job = R"(
Node | Parent | Tag        | Name   | unsaved | Expanded | ESP | CPL | CFM  | Length | Run  | ftgtel | pipeTEL | PipePosTEL | ductposition | roomname | rfactor | DuctWidth | Group6ID
0    | ~      | load       | Job    | 0       | 1        | ~   | ~   | ~    | ~      | ~    | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
1    | 0      | system     | Alpha  | 0       | 1        | 0.5 | 0.2 | 4500 | ~      | ~    | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
2    | 1      | trunk      | ST-01  | 0       | 1        | ~   | ~   | ~    | 30     | 30   | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
3    | 2      | runout     | SR-01  | 0       | 0        | ~   | ~   | 3900 | ~      | ~    | 0      | 20      | 10         | 1            | Den      | 1       | 8         | ~
4    | 2      | runout     | SR-02  | 0       | 0        | ~   | ~   | 300  | ~      | ~    | 0      | 25      | 20         | 2            | Bed      | 1       | 8         | ~
5    | 1      | returntnk  | RT-01  | 0       | 1        | ~   | ~   | ~    | 15     | 15   | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
6    | 5      | ReturnRout | RR-01  | 0       | 0        | ~   | ~   | 100  | ~      | ~    | 0      | 15      | 5          | 1            | Hall     | 1       | 8         | 1
7    | 5      | ReturnRout | RR-02  | 0       | 0        | ~   | ~   | 150  | ~      | ~    | 0      | 20      | 10         | 2            | Den      | 1       | 8         | 1
8    | 5      | ReturnRout | RR-03  | 0       | 0        | ~   | ~   | 200  | ~      | ~    | 0      | 25      | 15         | 3            | Bed      | 1       | 8         | 1
9    | 1      | returntnk  | RT-02  | 0       | 1        | ~   | ~   | ~    | 10     | 10   | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
10   | 9      | ReturnRout | RR-04  | 0       | 0        | ~   | ~   | 120  | ~      | ~    | 0      | 10      | 5          | 1            | Study    | 1       | 8         | 1
11   | 0      | system     | Beta   | 0       | 1        | 0.5 | 0.2 | 800  | ~      | ~    | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
12   | 11     | zone       | Zone 1 | 0       | 1        | ~   | ~   | ~    | ~      | ~    | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
13   | 12     | trunk      | ZT-1   | 0       | 1        | ~   | ~   | ~    | 20     | 20   | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
14   | 13     | runout     | ZR-1   | 0       | 0        | ~   | ~   | 200  | ~      | ~    | 0      | 20      | 10         | 1            | Den      | 1       | 8         | ~
15   | 11     | zone       | Zone 2 | 0       | 1        | ~   | ~   | ~    | ~      | ~    | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
16   | 15     | trunk      | ZT-2   | 0       | 1        | ~   | ~   | ~    | 25     | 25   | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
17   | 16     | runout     | ZR-2   | 0       | 0        | ~   | ~   | 250  | ~      | ~    | 0      | 25      | 10         | 1            | Bed      | 1       | 8         | ~
)";

// The columns of a node's row that its page computes.
const QStringList computed = {"CFM",      "DuctDia",      "Velocity", "ductdianew", "ductlength", "cfmratio",
                              "totalcalctel", "branchelcalc", "runouttel", "QueltoSystemNode", "TEL", "FR"};

struct Window {
    DataRoot root;
    std::unique_ptr<frmMain> w;
    Window()
    {
        InstallMissingDataFiles();
        root.openAll();
        InsertNodes(QString::fromLatin1(job));
        InsertRows(app().JobDB, QStringLiteral("custdata"), QStringLiteral("Job|tempjob\nworking|J-1"));
        mainHooks() = DefaultMainHooks();
        w = ResumeInMainWindow(root, QSize(1024, 700));
        w->activateWindow();
        w->treeView()->expandAll();
        QCoreApplication::processEvents();
        root.prompter.shown.clear();
    }
    ~Window()
    {
        delete frmVerolan::loaded(); // a window of its own, which outlives the main window
        mainHooks() = DefaultMainHooks();
    }
    DesignTree& tree() { return *w->tree(); }
    QString selected() { return tree().selected() ? tree().selected()->key() : QString(); }
    Editor* page() { return w->editors()->activeEditor(); }
    QWidget* vp() { return w->treeView()->viewport(); }
    CommandBars* bars() { return w->findChild<CommandBars*>(); }
    QPoint at(const QString& key)
    {
        const QModelIndex i = w->treeModel()->indexOf(tree().find(key));
        w->treeView()->scrollTo(i);
        return w->treeView()->visualRect(i).center();
    }
    void press(const QString& key) { QTest::mouseClick(vp(), Qt::LeftButton, {}, at(key)); }
    // The tree's pop-up, shown by a right press on the node (or, for a node reached
    // with the keys, over the selection), and one of its items clicked.
    void popupItem(const char* tool, const QString& key = {})
    {
        QMenu* menu = bars()->menu("popTreeRight");
        if (key.isEmpty()) {
            menu->popup(vp()->mapToGlobal(at(selected())));
        } else {
            QTest::mousePress(vp(), Qt::RightButton, {}, at(key));
            QTest::mouseRelease(vp(), Qt::RightButton, {}, at(key));
        }
        QTRY_VERIFY(menu->isVisible());
        QAction* item = bars()->action(QString::fromLatin1(tool));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QTRY_VERIFY(!menu->isVisible());
    }
    // The left button pressed on from, moved in steps past the drag threshold and
    // released on to.
    void drag(const QString& from, const QString& to)
    {
        const QPoint a = at(from), b = at(to);
        QTest::mousePress(vp(), Qt::LeftButton, {}, a);
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = a + (b - a) * i / 4 + QPoint(0, i == 1 ? 12 : 0);
            QMouseEvent e(QEvent::MouseMove, p, vp()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp(), &e);
        }
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, b);
    }
    // File > Exit clicked in the opened File menu.
    void fileExit()
    {
        QMenu* file = bars()->menu("popFile");
        file->popup(w->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(file));
        QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(bars()->action("mnuFileExit")).center());
    }
    // The selection moved with the arrow keys, which opens no page.
    void keyTo(const QString& key)
    {
        w->treeView()->setFocus();
        for (int i = 0; i < 40 && selected() != key; ++i)
            QTest::keyClick(w->treeView(), at(key).y() < at(selected()).y() ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(selected(), key);
    }
    void deleteWithItemsBar()
    {
        root.prompter.answers = {Answer::Yes};
        QTest::mouseClick(ToolButton(*w, "ItemDelete"), Qt::LeftButton);
    }
    void ctrlS()
    {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    }
    // Every box of the page on screen, in order.
    QStringList pageTexts()
    {
        QStringList out;
        for (QLineEdit* e : w->editorArea()->currentWidget()->findChildren<QLineEdit*>())
            out << e->objectName() + QLatin1Char('=') + e->text();
        return out;
    }
    // The value a page shows: a duct page's box by index, the system page's results.
    QString shown(int index)
    {
        QWidget* p = w->editorArea()->currentWidget();
        if (auto* duct = qobject_cast<DuctPage*>(p))
            return duct->shown(index)->text();
        if (auto* system = qobject_cast<SystemPage*>(p))
            return system->fptduct(index)->text();
        return QStringLiteral("no node page");
    }
    QString savedText(int node, const QString& column)
    {
        const QVariant v =
            app().JobDB.scalar(QStringLiteral("SELECT %1 FROM nodes WHERE Job='J-1' AND Node=?").arg(column), {node});
        return v.isNull() ? QStringLiteral("~") : v.typeId() == QMetaType::QString ? v.toString() : NumText(v.toDouble());
    }
    void grab(const QString& name)
    {
        if (qEnvironmentVariableIsSet("PLENARA_SHOTS"))
            w->grab().save(qEnvironmentVariable("PLENARA_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

// What each row does before the command, and the command.
void act(Window& m, const QString& how)
{
    if (how == "RR-01 after RT-02") {
        m.press("n9");
        m.root.prompter.answers = {Answer::Yes};
        m.popupItem("mnuTreeDelete", "n6");
    } else if (how == "RR-01 after RT-01") {
        m.press("n5");
        m.root.prompter.answers = {Answer::Yes};
        m.popupItem("mnuTreeDelete", "n6");
    } else if (how == "RR-03 by the keys, sibling's page") {
        m.press("n6");
        m.keyTo("n8");
        m.deleteWithItemsBar();
    } else if (how == "RT-02's only runout") {
        m.press("n9");
        m.keyTo("n10");
        m.deleteWithItemsBar();
    } else if (how == "zoned trunk, system page") {
        m.press("n11");
        m.keyTo("n13");
        m.deleteWithItemsBar();
    } else if (how == "runout onto its trunk") {
        m.popupItem("mnuTreeCopy", "n4");
        m.popupItem("mnuTreePaste", "n2");
    } else if (how == "trunk onto a zone, system page") {
        m.popupItem("mnuTreeCopy", "n16");
        m.press("n11");
        m.popupItem("mnuTreePaste", "n12");
    } else if (how == "cut trunk onto a zone, system page") {
        m.popupItem("mnuTreeCut", "n2");
        m.press("n11");
        m.popupItem("mnuTreePaste", "n12");
    } else if (how == "return runout, sibling's page") {
        m.popupItem("mnuTreeCopy", "n8");
        m.press("n7");
        m.keyTo("n5");
        m.popupItem("mnuTreePaste");
    } else if (how == "return runout onto its trunk") {
        m.popupItem("mnuTreeCopy", "n8");
        m.popupItem("mnuTreePaste", "n5");
    }
}

// The file dialogs of the backup and restore, answered with one archive.
struct ArchiveChooser : FileChooser {
    QString archive;
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return archive; }
    QString openFile(const QString&, const QString&, const QString&) override { return archive; }
};

struct NoSecrets : SecretStore {
    bool read(const QString&, QString&) override { return false; }
    bool write(const QString&, const QString&) override { return true; }
    bool remove(const QString&) override { return true; }
};

// Print answered with a PDF file; the preview closed at once.
struct PdfWindows : ReportWindows {
    QString pdf;
    void showPreview(QPrintPreviewDialog& dialog) override { dialog.close(); }
    bool runPrintDialog(QPrintDialog& dialog) override
    {
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(pdf);
        return true;
    }
};

// The dialogs that the Reports, Backup and Restore tools open, each run as the
// user would click through it, without a modal loop: the report form prints to a
// PDF, the backup writes the chosen archive, the restore browses to the archive
// and starts.
struct ClickedDialogs : DialogHooks {
    explicit ClickedDialogs(QWidget* window) : parent(window) {}
    QWidget* parent;
    QTemporaryDir dir;
    QString archive = dir.filePath("job.pbk");
    QString pdf = dir.filePath("job.pdf");
    // The archive holds these files of the data folder as they stand.
    void backUp(const QStringList& files)
    {
        CloseBackupDatabases();
        LibZipComponent zip;
        zip.ZipFilename = archive;
        zip.BaseFolder = app().DataFolder;
        for (const QString& f : files)
            zip.AddFilesToProcess("\\" + f);
        QCOMPARE(zip.Zip(), 0);
        ReopenBackupDatabases();
    }
    void Reports() override
    {
        PdfWindows windows;
        windows.pdf = pdf;
        setReportWindows(&windows);
        frmReports form(parent);
        if (form.Form_Load()) {
            form.show();
            QTest::mouseClick(form.vaBtn1(1), Qt::LeftButton);
        }
        setReportWindows(nullptr);
    }
    // The job check as the window's own dialogs run it.
    bool JobCheckGenerate() override { return frmVerolan::RunFromTool(); }
    void ShowJobCheck() override { frmVerolan::ShowOnTop(); }
    void Backup() override
    {
        auto chooser = std::make_unique<ArchiveChooser>();
        chooser->archive = archive;
        NoSecrets secrets;
        frmBackup dialog(parent, std::make_unique<LibZipComponent>(), std::move(chooser), &secrets);
        dialog.show();
        QTest::mouseClick(dialog.vbtexport(0), Qt::LeftButton);
    }
    void Restore() override
    {
        auto chooser = std::make_unique<ArchiveChooser>();
        chooser->archive = archive;
        frmRestore dialog(parent, std::make_unique<LibZipComponent>(), std::move(chooser));
        dialog.show();
        QTest::mouseClick(dialog.vbtexport(4), Qt::LeftButton);
        QTest::mouseClick(dialog.vbtexport(0), Qt::LeftButton);
    }
};

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The job database as an archive holds it: its rows read from a copy taken out.
QString archivedValue(const QString& archive, const QString& sql)
{
    QTemporaryDir out;
    LibZipComponent zip;
    zip.ZipFilename = archive;
    const QString copy = out.filePath(QStringLiteral("loaddata.mdb"));
    if (zip.Unzip({{QStringLiteral("loaddata.mdb"), copy}}) != 0)
        return QStringLiteral("<not in the archive>");
    Db db(QStringLiteral("archived"));
    db.open(copy, true);
    const QVariant v = db.scalar(sql);
    return v.isValid() ? v.toString() : QStringLiteral("<no row>");
}

// A page with something typed into it: the node pressed, the box, the text, and
// where its row keeps it.
struct Typing {
    QString node;
    QString text;
    QString table;
    QString column;
};

Typing typingOf(const QString& kind)
{
    if (kind == "supply runout Room")
        return {"n3", "Zzroom", "nodes", "roomname"};
    if (kind == "trunk Name")
        return {"n2", "XTrunk", "nodes", "Name"};
    if (kind == "system Name")
        return {"n1", "SysTyped", "nodes", "Name"};
    if (kind == "system Select System")
        return {"n1", "Upstairs", "nodes", "QueltoSystemName"};
    if (kind == "return runout Room")
        return {"n6", "Zzhall", "nodes", "roomname"};
    if (kind == "refused system ESP")
        return {"n1", QString(400, QLatin1Char('9')), "nodes", "ESP"};
    return {"custinfo", "Typed Customer", "custdata", "Name"};
}

// The box of the page on screen that the kind types into.
QLineEdit* typedBox(Window& m, const QString& kind)
{
    QWidget* page = m.w->editorArea()->currentWidget();
    if (kind.endsWith("Room"))
        return qobject_cast<RunoutPageBase*>(page)->roomBox();
    if (kind == "customer Name")
        return qobject_cast<frmCustInfo*>(page)->box(0);
    if (kind == "refused system ESP")
        return qobject_cast<SystemPage*>(page)->fpDS3(3)->lineEdit();
    auto* combo = page->findChild<QComboBox*>(kind == "system Select System" ? "cmbduct0" : "cmbName");
    return combo ? combo->lineEdit() : nullptr;
}

// A select statement for the typed text among the rows of job.
QString typedRow(const Typing& t, const QString& job)
{
    return QStringLiteral("SELECT 1 FROM %1 WHERE Job='%2' AND %3='%4'").arg(t.table, job, t.column, t.text);
}

// Ctrl+S on the window stores the typed text in the saved job J-1; alone: no
// question comes before the save's word.
void saveStoresTheTypedText(Window& m, const Typing& t, bool alone = true)
{
    m.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
    m.root.prompter.shown.clear();
    m.root.prompter.answers = {Answer::Ok};
    m.ctrlS();
    if (alone)
        QCOMPARE(m.root.prompter.texts(), QStringList{"Saved job J-1 successfully!"});
    else
        QCOMPARE(m.root.prompter.texts().last(), QString("Saved job J-1 successfully!"));
    QVERIFY(app().JobDB.scalar(typedRow(t, "J-1")).isValid());
}

} // namespace

class TestTreeCommandPages : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void pageShowsTheRowsAfterTheCommand_data();
    void pageShowsTheRowsAfterTheCommand();
    void typedTextIsInItsRowBeforeTheCommand_data();
    void typedTextIsInItsRowBeforeTheCommand();
    void pageTakesTheLimitsInForce_data();
    void pageTakesTheLimitsInForce();
    void pressWithTheDatabaseHeldKeepsThePage_data();
    void pressWithTheDatabaseHeldKeepsThePage();
    void exitWithTheDatabaseHeld_data();
    void exitWithTheDatabaseHeld();
};

void TestTreeCommandPages::pageShowsTheRowsAfterTheCommand_data()
{
    QTest::addColumn<QString>("selected"); // where the tree's selection ends
    QTest::addColumn<int>("node");         // the node of the page on screen
    QTest::addColumn<int>("box");          // the box that the command changes
    QTest::addColumn<QString>("value");    // what it shows and Ctrl+S stores
    QTest::addColumn<QString>("column");
    // Return trunk page: shown(8) is its airflow. System page: fptduct(4) the supply side.
    QTest::newRow("RR-01 after RT-02") << "n5" << 5 << 8 << "350" << "CFM";
    QTest::newRow("RR-01 after RT-01") << "n5" << 5 << 8 << "350" << "CFM";
    QTest::newRow("RR-03 by the keys, sibling's page") << "n5" << 5 << 8 << "250" << "CFM";
    QTest::newRow("RT-02's only runout") << "n9" << 9 << 8 << "0" << "CFM";
    QTest::newRow("zoned trunk, system page") << "n12" << 11 << 4 << "250" << "QueltoSystemNode";
    QTest::newRow("runout onto its trunk") << "n2" << 2 << 8 << "4500" << "CFM";
    QTest::newRow("trunk onto a zone, system page") << "n12" << 11 << 4 << "700" << "QueltoSystemNode";
    QTest::newRow("cut trunk onto a zone, system page") << "n12" << 11 << 4 << "4650" << "QueltoSystemNode";
    // Return runout page: shown(8) is its flow ratio, 150 of 150 + 200 + 200.
    QTest::newRow("return runout, sibling's page") << "n5" << 7 << 8 << "0.27" << "cfmratio";
    QTest::newRow("return runout onto its trunk") << "n5" << 5 << 8 << "650" << "CFM";
}

void TestTreeCommandPages::pageShowsTheRowsAfterTheCommand()
{
    QFETCH(QString, selected);
    QFETCH(int, node);
    QFETCH(int, box);
    QFETCH(QString, value);
    QFETCH(QString, column);
    Window m;
    QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
    const QString tag = QTest::currentDataTag();
    act(m, tag);
    QCOMPARE(m.selected(), selected);
    QVERIFY(m.page());
    QCOMPARE(m.page()->txtID(), QStringLiteral("n%1").arg(node));
    QCOMPARE(m.shown(box), value);
    QCOMPARE(NodeText(node, column), value); // the row holds what the page shows
    m.grab(QString(tag).replace(QRegularExpression("[^A-Za-z0-9]+"), "-"));
    const QStringList afterCommand = m.pageTexts();

    m.ctrlS();
    QCOMPARE(m.root.prompter.texts().last(), QString("Saved job J-1 successfully!"));
    QCOMPARE(m.savedText(node, column), value);
    QStringList saved;
    for (const QString& c : computed)
        saved << c + "=" + m.savedText(node, c);

    // Opened again, the node shows and keeps what the command left on screen.
    m.press(QStringLiteral("n%1").arg(node));
    QCOMPARE(m.pageTexts(), afterCommand);
    QStringList working;
    for (const QString& c : computed)
        working << c + "=" + NodeText(node, c);
    QCOMPARE(saved, working);

    // A return runout left on the trunk shows the junction its row holds, and the
    // save kept the junction worked out after the Delete.
    if (tag.startsWith("RR-0")) {
        const int sibling = tag.startsWith("RR-01") ? 7 : 6;
        m.press(QStringLiteral("n%1").arg(sibling));
        QCOMPARE(m.shown(8), NodeText(sibling, "cfmratio"));
        QCOMPARE(m.shown(12), NodeText(sibling, "totalcalctel"));
        QCOMPARE(m.savedText(sibling, "cfmratio"), m.shown(8));
        QCOMPARE(m.savedText(sibling, "totalcalctel"), m.shown(12));
    }
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

// Whatever the page on screen holds and has not written yet (a name, a room, the
// load-program system, the customer's name) is in its row before a command reads,
// changes or replaces the rows: the tree's text, the stored row, the paper and the
// archive agree, and Restore counts it as a change. When it cannot be written the
// command does not run and the page keeps it.
void TestTreeCommandPages::typedTextIsInItsRowBeforeTheCommand_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command");
    const QStringList kinds = {"supply runout Room", "trunk Name",          "system Name",
                               "system Select System", "return runout Room", "customer Name"};
    const QStringList commands = {"Delete by the keys", "Delete in a zone",  "Delete of another system",
                                  "Cut and Paste",      "Copy and Paste",    "Reports",
                                  "Backup",             "Restore",           "Add Zone",
                                  "tablet drop",        "Items-bar add",     "Add System",
                                  "Job Check",          "Restore of the setup files"};
    for (const QString& kind : kinds)
        for (const QString& command : commands)
            QTest::newRow(qPrintable(kind + ", " + command)) << kind << command;
    // The first write fails: the command does not run.
    for (const char* command : {"Delete", "Paste", "Reports", "Job Check", "Items-bar add", "Add System", "tablet drop"})
        QTest::addRow("supply runout Room, %s with the job database held", command)
            << "supply runout Room" << QString::fromLatin1(command) + ", held";
    // Refused, the ESP is no change.
    QTest::newRow("refused system ESP after a save, Restore") << "refused system ESP" << "Restore";
}

void TestTreeCommandPages::typedTextIsInItsRowBeforeTheCommand()
{
    QFETCH(QString, kind);
    QFETCH(QString, command);
    Window m;
    QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
    ClickedDialogs dialogs(m.w.get());
    setDialogHooks(&dialogs);
    const auto useTool = [&m](const char* tool) { m.bars()->action(QString::fromLatin1(tool))->trigger(); };
    // Restore's question is about changes since the job was saved.
    m.root.prompter.answers = {Answer::Ok};
    m.ctrlS();
    if (command == "Restore")
        dialogs.backUp({"loaddata.mdb"});
    else if (command == "Restore of the setup files")
        dialogs.backUp({"settings.mdb", "names.mdb"});
    if (command == "Job Check, held") {
        // An entry on the system's page writes its row, and the check's list, hidden,
        // with it (ESP 0.5 typed as 0.50).
        delete frmVerolan::loaded();
        m.press("n1");
        QLineEdit* esp = qobject_cast<SystemPage*>(m.w->editorArea()->currentWidget())->fpDS3(3)->lineEdit();
        QTest::mouseClick(esp, Qt::LeftButton);
        QTest::keyClick(esp, Qt::Key_End);
        QTest::keyClick(esp, Qt::Key_0);
        QVERIFY(frmVerolan::loaded() && !frmVerolan::loaded()->isVisible());
    }
    const Typing t = typingOf(kind);
    m.press(t.node);
    QLineEdit* box = typedBox(m, kind);
    QVERIFY(box);
    const QString boxBefore = box->text();
    // Every key is written as it is typed: held before the last key, that key is not.
    std::optional<Writer> held;
    if (kind == "refused system ESP") {
        QGuiApplication::clipboard()->setText(t.text);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), boxBefore);
    } else if (command == "Delete, held") {
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, t.text.chopped(1));
        held.emplace(m.root.file("loaddata.mdb"));
        QTest::keyClicks(box, t.text.right(1));
    } else {
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, t.text);
    }
    const QString shownText = m.tree().find(t.node)->text();
    QVERIFY2(kind.endsWith("Room") ? shownText.contains(t.text) : true, qPrintable(shownText));
    m.root.prompter.shown.clear();
    const int rowsBefore = app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Job='working'").toInt();

    // The command, with the selection moved by the keys where it needs another node.
    const bool movable = kind.endsWith("Room") || kind == "trunk Name";
    const QString source = movable ? t.node : QStringLiteral("n4");
    const QString destination = t.node == "n2" ? "n1" : t.node == "n6" ? "n9" : "n2";
    const bool heldRow = command.endsWith(", held");
    if (command.startsWith("Paste")) {
        m.keyTo(source);
        ActiveBar1_ToolClick("mnuTreeCopy");
        m.keyTo(destination);
    } else if (command.startsWith("Items-bar add")) {
        m.keyTo("n2"); // a supply runout goes under ST-01
    }
    if (heldRow && !held && !command.startsWith("tablet drop"))
        held.emplace(m.root.file("loaddata.mdb"));
    if (command.startsWith("Delete")) {
        m.keyTo(command == "Delete in a zone" ? "n13" : command == "Delete of another system" ? "n11" : "n4");
        m.deleteWithItemsBar();
    } else if (command.endsWith("and Paste")) {
        m.keyTo(source);
        ActiveBar1_ToolClick(command.startsWith("Cut") ? "mnuTreeCut" : "mnuTreeCopy");
        m.keyTo(destination);
        ActiveBar1_ToolClick("mnuTreePaste");
    } else if (command.startsWith("Paste")) {
        ActiveBar1_ToolClick("mnuTreePaste");
    } else if (command.startsWith("Reports")) {
        QTest::mouseClick(ToolButton(*m.w, "mnuReports"), Qt::LeftButton);
    } else if (command == "Backup") {
        useTool("mnuFileBackup");
    } else if (command == "Restore") {
        m.root.prompter.answers = {Answer::No};
        useTool("mnuFileRestore");
    } else if (command == "Restore of the setup files") {
        m.root.prompter.answers = {Answer::Yes, Answer::Ok};
        useTool("mnuFileRestore");
        QCOMPARE(m.root.prompter.texts().last(), QString("Restore completed!"));
    } else if (command == "Add Zone") {
        m.keyTo(kind.startsWith("system") ? t.node : "n1");
        m.root.prompter.answers = {Answer::Yes}; // the system's trunks move into the zone
        ActiveBar1_ToolClick("ItemZone");        // the tool is on no bar
    } else if (command.startsWith("tablet drop")) {
        treeState().TabletDrag = true;
        m.drag(source, heldRow ? "n13" : destination);
        treeState().TabletDrag = false;
        QMenu* menu = m.bars()->menu("popDrag");
        QTRY_VERIFY(menu->isVisible());
        if (heldRow) // once the press has opened the dragged node
            held.emplace(m.root.file("loaddata.mdb"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(m.bars()->action("popDragMove")).center());
    } else if (command.startsWith("Items-bar add")) {
        QTest::mouseClick(ToolButton(*m.w, "ItemWall"), Qt::LeftButton);
    } else if (command.startsWith("Add System")) {
        m.root.prompter.answers = {Answer::Yes};
        QTest::mouseClick(ToolButton(*m.w, "ItemSystem"), Qt::LeftButton);
    } else if (command.startsWith("Job Check")) {
        ActiveBar1_ToolClick("mnuVerolan"); // the tool is hidden on the bars
    }
    setDialogHooks(nullptr);

    if (held) {
        // Refused: nothing done, the page and the tree keep what was typed.
        const QString notDone = command.startsWith("Delete")      ? "The item was not removed."
                                : command.startsWith("Paste")     ? "Nothing was pasted."
                                : command.startsWith("Reports")   ? "No report was made."
                                : command.startsWith("Job Check") ? "The job was not checked."
                                : command.startsWith("Add System") ? "No system was added."
                                : command.startsWith("tablet")    ? "Nothing was moved."
                                                                  : "Nothing was added.";
        QCOMPARE(m.root.prompter.texts().value(m.root.prompter.shown.size() - 1),
                 shownText + " could not be saved. The job database is in use by another program. Close the other "
                             "program and try again.\r\n\r\n" + notDone + " What you typed stays on the page.");
        QVERIFY(m.tree().find("n4"));
        QCOMPARE(m.tree().find("n3")->parent()->key(), QString("n2"));
        QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Job='working'").toInt(), rowsBefore);
        QVERIFY(!QFile::exists(dialogs.pdf));
        if (command.startsWith("Job Check"))
            QVERIFY(!frmVerolan::loaded()); // no old list passes for this job
        QCOMPARE(m.page()->txtID(), t.node);
        QCOMPARE(typedBox(m, kind)->text(), t.text);
        QCOMPARE(m.tree().find(t.node)->text(), shownText);
        held.reset();
        QVERIFY(ErrorLogText().contains("Form: frmRunout - Procedure: SaveNode()"));
        QFile::remove(app().DataFolder + "/error.log");
        if (command.startsWith("Delete")) {
            QVERIFY(!app().JobDB.scalar(typedRow(t, "working")).isValid());
            m.deleteWithItemsBar(); // the selection stayed on SR-02
            QVERIFY(!m.tree().find("n4"));
        }
    }
    if (command == "Restore") {
        QCOMPARE(m.root.prompter.texts(),
                 QStringList({kind.startsWith("refused")
                                  ? "Restoring \"Job Files\" replaces every saved job and the open one with the jobs "
                                    "of the backup. Go on?"
                                  : "The open job has changes that are not saved. Restoring \"Job Files\" replaces "
                                    "every job, the open one included, and those changes will be lost. Go on?",
                              "Aborted."}));
        QCOMPARE(typedBox(m, kind)->text(), kind.startsWith("refused") ? boxBefore : t.text);
        return;
    }
    if (!heldRow || command.startsWith("Delete"))
        QVERIFY2(app().JobDB.scalar(typedRow(t, "working")).isValid(), qPrintable(m.root.prompter.texts().join('|')));
    if (command == "Reports") {
        const QString paper = pdfText(dialogs.pdf);
        if (t.table == "nodes" && t.column != "QueltoSystemName")
            QVERIFY2(paper.contains(t.text), qPrintable(paper));
        if (kind == "system Name")
            QVERIFY2(!paper.contains("Alpha"), qPrintable(paper));
        return;
    }
    if (command == "Backup") {
        QCOMPARE(m.root.prompter.texts().last(), QString("Backup completed and verified successfully!"));
        QCOMPARE(archivedValue(dialogs.archive, typedRow(t, "working")), QString("1"));
        return;
    }
    if (command == "Job Check") {
        // The list names the node as the tree and its row now do.
        QVERIFY(frmVerolan::loaded() && frmVerolan::loaded()->isVisible());
        const QTableWidget* list = frmVerolan::loaded()->vsfg();
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 0)->text() == t.node)
                QVERIFY2(list->item(r, 1)->text().startsWith(ToldName(shownText)), qPrintable(list->item(r, 1)->text()));
        delete frmVerolan::loaded();
    }

    // Saved: the stored rows hold what was typed, and every node of the tree reads as
    // its stored row (a new zone's row keeps a blank after its name).
    saveStoresTheTypedText(m, t, false);
    if (QTest::currentTestFailed())
        return;
    QStringList differ;
    DesignTree::walk(m.tree().find("n0"), [&](TreeNode* n) {
        const QString saved = m.savedText(n->key().mid(1).toInt(), "Name");
        if (n->tag() == "zone" ? ToldName(saved) != n->text() : saved != n->text())
            differ << n->text() + " / " + saved;
    });
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join('|')));
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

// The supply trunks' maximum velocity as the settings screen stores it, in effect.
void setTrunkVelocity(int fpm)
{
    app().SettingsDB.exec("DELETE FROM settings WHERE Form='frmSetup' AND Option='MaxSaMainVel'");
    app().SettingsDB.exec("INSERT INTO settings (Form, Option, value1) VALUES ('frmSetup', 'MaxSaMainVel', ?)",
                          {QString::number(fpm)});
    ReadSettingsCache();
}

// A restore of the setup files, and the report form's recalculation, change what
// the sizes on screen rest on: the page shows the sizes under the limits now in
// force, Ctrl+S stores them and the paper prints them; the sizes worked out under
// the old limits are never written back.
void TestTreeCommandPages::pageTakesTheLimitsInForce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("restore of the setup files") << "restore";
    QTest::newRow("recalculation of the reports") << "reports";
}

void TestTreeCommandPages::pageTakesTheLimitsInForce()
{
    QFETCH(QString, how);
    Window m;
    QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
    ClickedDialogs dialogs(m.w.get());
    // ST-01 carries 600 CFM: 12 in., 8 x 16 at 900 FPM; 17 in., 8 x 34 at 400 FPM.
    app().JobDB.exec("UPDATE nodes SET CFM='300' WHERE Node=3");
    setTrunkVelocity(900);
    if (how == "restore") {
        dialogs.backUp({"settings.mdb", "names.mdb"});
        setTrunkVelocity(400);
    }
    m.press("n2");
    const QString final = how == "restore" ? "12" : "17";
    const QString width = how == "restore" ? "16" : "34";
    QCOMPARE(m.shown(6), QString(how == "restore" ? "17" : "12"));

    setDialogHooks(&dialogs);
    if (how == "restore") {
        m.root.prompter.answers = {Answer::Yes, Answer::Ok};
        m.bars()->action("mnuFileRestore")->trigger();
        QCOMPARE(m.root.prompter.texts().last(), QString("Restore completed!"));
        QCOMPARE(app().cache.MaxSaMainVel, 900);
    } else {
        setTrunkVelocity(400); // behind the page, as a restore once left it
    }
    QTest::mouseClick(ToolButton(*m.w, "mnuReports"), Qt::LeftButton);
    setDialogHooks(nullptr);

    QCOMPARE(m.page()->txtID(), QString("n2"));
    QCOMPARE(m.shown(6), final);
    QCOMPARE(m.shown(7), width);
    const QString paper = pdfText(dialogs.pdf);
    const QRegularExpression line("ST-01\\s*\\n[^\\n]*\\s" + final + "\\s+8 x " + width + "\\s*\\n");
    QVERIFY2(paper.contains(line), qPrintable(paper));
    m.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
    m.root.prompter.answers = {Answer::Ok};
    m.ctrlS();
    QCOMPARE(m.root.prompter.texts().last(), QString("Saved job J-1 successfully!"));
    QCOMPARE(m.savedText(2, "ductdianew"), final);
    QCOMPARE(m.savedText(2, "ductlength"), width);
}

// Another program holds the job database while the user presses in the tree (or
// double clicks in the job check list) with a name, a room or the load-program
// system typed on the page: the page cannot write it, so the page stays with what
// was typed and the tree with it, the pressed node is not opened, no pop-up shows
// and no drag starts, and the user reads why. Once the database is free, Ctrl+S
// stores what was typed, and the tree reads as the stored rows.
void TestTreeCommandPages::pressWithTheDatabaseHeldKeepsThePage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("step");
    for (const char* kind : {"supply runout Room", "trunk Name", "system Select System"})
        for (const char* step : {"left press on another node", "left press on the node shown", "right press",
                                 "expand arrow", "drag", "tablet drop", "Job Check double click"})
            QTest::addRow("%s, %s", kind, step) << QString::fromLatin1(kind) << QString::fromLatin1(step);
}

void TestTreeCommandPages::pressWithTheDatabaseHeldKeepsThePage()
{
    QFETCH(QString, kind);
    QFETCH(QString, step);
    Window m;
    QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
    if (step == "Job Check double click") {
        ActiveBar1_ToolClick("mnuVerolan"); // the tool is hidden on the bars
        QVERIFY2(frmVerolan::loaded() && frmVerolan::loaded()->isVisible(), qPrintable(m.root.prompter.texts().join('|')));
    }
    treeState().TabletDrag = step == "tablet drop";
    const Typing t = typingOf(kind);
    m.press(t.node);
    QLineEdit* box = typedBox(m, kind);
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    QTest::keyClicks(box, t.text);
    const QString shownText = m.tree().find(t.node)->text();
    const QModelIndex rt01 = m.w->treeModel()->indexOf(m.tree().find("n5"));
    QVERIFY(m.w->treeView()->isExpanded(rt01));
    m.root.prompter.shown.clear();

    QString pressed = "n4"; // SR-02, dragged onto ZT-1
    {
        Writer held(m.root.file("loaddata.mdb"), "BEGIN EXCLUSIVE");
        if (step == "left press on another node") {
            m.press(pressed);
        } else if (step == "left press on the node shown") {
            pressed = t.node;
            m.press(pressed);
        } else if (step == "right press") {
            QTest::mouseClick(m.vp(), Qt::RightButton, {}, m.at(pressed));
        } else if (step == "expand arrow") {
            pressed = "n5";
            const QRect row = m.w->treeView()->visualRect(rt01);
            QTest::mouseClick(m.vp(), Qt::LeftButton, {},
                              QPoint(row.left() - m.w->treeView()->indentation() / 2, row.center().y()));
        } else if (step.endsWith("drag") || step.endsWith("drop")) {
            m.drag(pressed, "n13");
        } else {
            QTableWidget* list = frmVerolan::loaded()->vsfg();
            int row = 0;
            while (row < list->rowCount() && list->item(row, 0)->text() != pressed)
                ++row;
            QVERIFY2(row < list->rowCount(), "SR-02 is not listed");
            const QPoint cell = list->visualItemRect(list->item(row, 1)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
        }
        QCoreApplication::processEvents();

        // Told once, naming the node and why; the page, the box, the tree and its
        // selection as they were.
        const QString notDone = pressed == t.node ? QString("The page was not loaded again.")
                                                  : m.tree().find(pressed)->text() + " was not opened.";
        QCOMPARE(m.root.prompter.texts(),
                 QStringList{shownText.trimmed() + " could not be saved. The job database is in use by another program. "
                                                   "Close the other program and try again.\r\n\r\n" +
                             notDone + " What you typed stays on the page."});
        QCOMPARE(m.root.prompter.shown[0].icon, Icon::Exclamation);
        QCOMPARE(m.page()->txtID(), t.node);
        QCOMPARE(typedBox(m, kind)->text(), t.text);
        QCOMPARE(m.tree().find(t.node)->text(), shownText);
        QCOMPARE(m.selected(), t.node);
        QCOMPARE(m.w->treeView()->currentIndex(), m.w->treeModel()->indexOf(m.tree().find(t.node)));
        QVERIFY(!m.bars()->menu("popTreeRight")->isVisible());
        QVERIFY(!m.bars()->menu("popDrag")->isVisible());
        QCOMPARE(m.tree().find("n4")->parent()->key(), QString("n2"));
        QVERIFY(m.w->treeView()->isExpanded(rt01));
        if (qEnvironmentVariableIsSet("PLENARA_SHOTS") && step == "left press on another node")
            for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
                m.w->resize(size);
                QCoreApplication::processEvents();
                m.grab(QStringLiteral("press-kept-%1-%2").arg(t.node).arg(size.width()));
            }
    }
    treeState().TabletDrag = false;
    QFile::remove(app().DataFolder + "/error.log");
    delete frmVerolan::loaded();

    // Free again: Ctrl+S stores what was typed, and the tree reads as the rows.
    saveStoresTheTypedText(m, t);
    if (QTest::currentTestFailed())
        return;
    QStringList differ;
    DesignTree::walk(m.tree().find("n0"), [&](TreeNode* n) {
        const QString saved = m.savedText(n->key().mid(1).toInt(), "Name");
        if (saved != n->text())
            differ << n->text() + " / " + saved;
    });
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join('|')));
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

// Another program holds the job database while a room is typed on the page (or
// was typed just before) and the user closes the window, picks File > Exit or
// restores "Job Files": the question or the refusal names the cause, and the
// question says that a room not in its row is then lost. No keeps the program and
// the page, and Ctrl+S stores the room once the database is free; Yes ends the
// program, and the next start offers the job as it was last written.
void TestTreeCommandPages::exitWithTheDatabaseHeld_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("typedHeld"); // the room is typed while the database is held
    QTest::newRow("close box, No") << "close box" << Answer::No << false;
    QTest::newRow("close box, closed without an answer") << "close box" << Answer::Cancel << false;
    QTest::newRow("close box, Yes") << "close box" << Answer::Yes << false;
    QTest::newRow("close box, room typed while held, Yes") << "close box" << Answer::Yes << true;
    QTest::newRow("File Exit, No") << "File Exit" << Answer::No << false;
    QTest::newRow("File Exit, Yes") << "File Exit" << Answer::Yes << false;
    QTest::newRow("Restore of Job Files") << "Restore" << Answer::Yes << false;
}

void TestTreeCommandPages::exitWithTheDatabaseHeld()
{
    QFETCH(QString, how);
    QFETCH(Answer, answer);
    QFETCH(bool, typedHeld);
    Window m;
    QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
    ClickedDialogs dialogs(m.w.get());
    if (how == "Restore")
        dialogs.backUp({"loaddata.mdb"});
    const Typing t = typingOf("supply runout Room");
    m.press(t.node);
    QLineEdit* box = typedBox(m, "supply runout Room");
    const auto type = [&] {
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, t.text);
    };
    if (!typedHeld)
        type();
    QString shownText = m.tree().find(t.node)->text();
    const QString file = m.root.file("loaddata.mdb");
    const QString inUse = "The job database is in use by another program. Close the other program and try again.";
    {
        WriterProcess held(file, {"BEGIN EXCLUSIVE"});
        QVERIFY(held.holds());
        if (typedHeld) {
            type();
            shownText = m.tree().find(t.node)->text();
        }
        m.root.prompter.shown.clear();
        m.root.prompter.answers = {answer};
        if (how == "close box") {
            m.w->close();
        } else if (how == "File Exit") {
            m.fileExit();
        } else {
            setDialogHooks(&dialogs);
            m.bars()->action("mnuFileRestore")->trigger();
            setDialogHooks(nullptr);
        }
    }
    QVERIFY(ErrorLogText().contains(how == "Restore" ? "vbtexport_Click(0)" : "CheckExit()"));
    QFile::remove(app().DataFolder + "/error.log");
    Db other("other");
    QCOMPARE(other.open(file, true), 0);
    const QString lastWritten =
        other.scalar("SELECT roomname FROM nodes WHERE Job='working' AND Node=3").toString();
    const QStringList said = m.root.prompter.texts();
    QCOMPARE(said.size(), 1);
    if (how == "Restore") {
        QCOMPARE(said[0], "The open job could not be read. " + inUse + "\r\n\r\nNothing was restored.");
        QCOMPARE(m.root.prompter.shown[0].icon, Icon::Exclamation);
    } else {
        QCOMPARE(lastWritten == t.text, !typedHeld);
        const QString typed = typedHeld ? "What you typed on the page on screen is then lost. " : QString();
        QCOMPARE(said[0], "The open job could not be checked before the program closes. " + inUse +
                              "\r\n\r\nClose the program anyway? " + typed +
                              "The job as it was last written is offered when the program starts again.");
        QCOMPARE(m.root.prompter.shown[0].buttons, Buttons::YesNoDefaultNo);
    }

    if (answer == Answer::Yes && how != "Restore") {
        // Ended: the job as last written is offered at the next start.
        QVERIFY(!m.w->isVisible());
        QVERIFY(!app().JobDB.isOpen());
        m.w.reset();
        app().exitRequested = false;
        m.root.openAll();
        m.root.prompter.shown.clear();
        m.w = ResumeInMainWindow(m.root, QSize(1024, 700));
        QCOMPARE(m.root.prompter.texts().value(0),
                 QString("There appears to have been a job in progress when the program was last quit. This could be "
                         "because of a program error or computer crash. Would you like to resume it?"));
        m.press(t.node);
        QCOMPARE(typedBox(m, "supply runout Room")->text(), lastWritten);
        QCOMPARE(m.tree().find(t.node)->text(), NodeText(3, "Name"));
        return;
    }

    // Kept: the program, the page and what was typed; Ctrl+S stores it once the
    // database is free.
    QVERIFY(m.w->isVisible());
    QCOMPARE(m.page()->txtID(), t.node);
    QCOMPARE(typedBox(m, "supply runout Room")->text(), t.text);
    QCOMPARE(m.tree().find(t.node)->text(), shownText);
    saveStoresTheTypedText(m, t);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m.tree().find(t.node)->text(), m.savedText(3, "Name"));
}

QTEST_MAIN(TestTreeCommandPages)
#include "testtreecommandpages.moc"
