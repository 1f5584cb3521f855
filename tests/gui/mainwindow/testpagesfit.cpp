// Every page of the editor area on the real main window at a laptop's sizes. A box
// too narrow for its value shows another number ("200" for 1200, ".44" for 0.44); a
// page squeezed below its minimum draws its boxes over their units ("14CFM"); a cut
// caption or an elided one hides what a box is. At the size the window first opens
// at, at 1024 x 700 and at 1280 x 800 every page, the settings screen's tabs
// included, must show every box's text whole, give every caption its room, and lay
// no control over another: where room runs out, the page scrolls. PLENARA_GRAB_DIR
// names a folder to keep a picture of each case in.
#include "support/FitChecks.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Startup.h"
#include "gui/jobinfo/SetupScreen.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/NodeSelection.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// A large house: a 12,000 CFM system (losses 0.44 in. w.c., ESP 0.8) with a long
// supply trunk and a return trunk, each with a 1,400 CFM runout far down the trunk.
const char* const job = R"(
Node | Parent | Tag        | Name                 | unsaved | Expanded | ESP | CPL  | CFM   | sp5   | sp6   | sp7   | sp8   | sp9  | sp10  | sp11  | sp12  | sp13  | sp14  | sp15  | sp16 | Length | Run   | ftgtel | pipeTEL | PipePosTEL | ductposition | roomname       | mancfmcksa | mancfmsa | mancfmckra | mancfmra
0    | ~      | load       | 2. Plenara           | 0       | 1        | ~   | ~    | ~     | ~     | ~     | ~     | ~     | ~    | ~     | ~     | ~     | ~     | ~     | ~     | ~    | ~      | ~     | ~      | ~       | ~          | ~            | ~              | ~          | ~        | ~          | ~
1    | 0      | system     | Main Floor           | 0       | 1        | 0.8 | 0.44 | 12000 | 0.125 | 0.035 | 0.035 | 0.035 | 0.05 | 0.035 | 0.025 | 0.025 | 0.025 | 0.025 | 0.015 | 0.01 | ~      | ~     | ~      | ~       | ~          | ~            | ~              | ~          | ~        | ~          | ~
2    | 1      | trunk      | Supply Trunk ST- 01  | 0       | 1        | ~   | ~    | 12000 | ~     | ~     | ~     | ~     | ~    | ~     | ~     | ~     | ~     | ~     | ~     | ~    | 125.5  | 125.5 | 112.5  | ~       | ~          | ~            | ~              | 1          | 12000    | ~          | ~
3    | 2      | runout     | Master Bedroom SR-12 | 0       | 0        | ~   | ~    | 1400  | ~     | ~     | ~     | ~     | ~    | ~     | ~     | ~     | ~     | ~     | ~     | ~    | ~      | ~     | 87.5   | 25.5    | 112.5      | 12           | Master Bedroom | ~          | ~        | ~          | ~
4    | 1      | returntnk  | Return Trunk RT- 01  | 0       | 1        | ~   | ~    | 12000 | ~     | ~     | ~     | ~     | ~    | ~     | ~     | ~     | ~     | ~     | ~     | ~    | 98.5   | 98.5  | 112.5  | ~       | ~          | ~            | ~              | ~          | ~        | 1          | 12000
5    | 4      | ReturnRout | Master Bedroom RR-12 | 0       | 0        | ~   | ~    | 1400  | ~     | ~     | ~     | ~     | ~    | ~     | ~     | ~     | ~     | ~     | ~     | ~    | ~      | ~     | 87.5   | 25.5    | 97.5       | 12           | Master Bedroom | ~          | ~        | ~          | ~
)";

} // namespace

class TestPagesFit : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void everythingShowsWhole_data();
    void everythingShowsWhole();
};

void TestPagesFit::everythingShowsWhole_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("tab"); // the settings screen's tab, else -1
    QTest::addColumn<QSize>("size");
    const struct {
        const char* name;
        const char* node;
        int tab;
    } pages[] = {{"customer", "custinfo", -1},
                 {"information", "n0", -1},
                 {"system", "n1", -1},
                 {"supply trunk", "n2", -1},
                 {"supply runout", "n3", -1},
                 {"return trunk", "n4", -1},
                 {"return runout", "n5", -1},
                 {"settings: company", "setup", 0},
                 {"settings: velocity", "setup", 2},
                 {"settings: names", "setup", 3}};
    // An empty size: as the window first opens without a window manager to maximise it.
    for (const QSize size : {QSize(), QSize(1024, 700), QSize(1280, 800)})
        for (const auto& p : pages)
            QTest::addRow("%s %s", p.name,
                          size.isValid() ? qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()))
                                         : "first size")
                << QString::fromLatin1(p.node) << p.tab << size;
}

void TestPagesFit::everythingShowsWhole()
{
    QFETCH(QString, node);
    QFETCH(int, tab);
    QFETCH(QSize, size);
    DataRoot root;
    InstallMissingDataFiles();
    root.openAll();
    InsertNodes(QString::fromLatin1(job));
    root.prompter.answers = {Answer::Yes}; // resume the job left open
    frmMain w;
    w.load();
    w.show();
    if (size.isValid())
        w.resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    NodeClick(w.tree()->find(node));
    QWidget* page = w.editorArea()->currentWidget();
    QVERIFY(page);
    if (tab >= 0)
        qobject_cast<frmSetup*>(page)->SSTab1()->setCurrentIndex(tab);
    Settle(&w);
    if (size.isValid())
        QCOMPARE(w.size(), size);

    KeepPicture(&w, QString::fromLatin1(QTest::currentDataTag()));

    // The page is never squeezed below what its layout needs.
    QVERIFY2(page->width() >= page->minimumSizeHint().width() && page->height() >= page->minimumSizeHint().height(),
             qPrintable(QStringLiteral("page %1x%2, needs %3x%4")
                            .arg(page->width())
                            .arg(page->height())
                            .arg(page->minimumSizeHint().width())
                            .arg(page->minimumSizeHint().height())));

    // Every box shows its text whole (a name box's too), every caption has its
    // room, no control lies over another or outside its parent.
    const QString clipped = FirstClipped(page);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
}

QTEST_MAIN(TestPagesFit)
#include "testpagesfit.moc"
