// Every window the program opens, over a large job, with the main window filling a
// 1024 x 700 screen and a 1280 x 800 one: each window opens within its screen, is
// never squeezed below what its layout needs, shows every box's text and every
// caption whole and lays no control over another. PLENARA_GRAB_DIR names a folder
// to keep a picture of each window in.
#include "support/CalorinHouse.h"
#include "support/FitChecks.h"
#include "support/NodeRows.h"
#include "support/OldInstallFixture.h"
#include "support/TestSupport.h"
#include "backup/SecretStore.h"
#include "core/DesignTree.h"
#include "core/Startup.h"
#include "core/Version.h"
#include "gui/backup/BackupDialog.h"
#include "gui/backup/RestoreDialog.h"
#include "gui/common/NumberBoxes.h"
#include "gui/editors/RunoutPage.h"
#include "gui/editors/ReturnRunoutPage.h"
#include "gui/editors/SnapshotWindow.h"
#include "gui/jobinfo/CustInfoEditor.h"
#include "gui/jobinfo/DatabaseImportWindow.h"
#include "gui/jobinfo/OpenJobDialog.h"
#include "gui/mainwindow/About.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/MessageBoxPrompter.h"
#include "gui/mainwindow/Splash.h"
#include "gui/reports/DuctEstimator.h"
#include "gui/reports/JobCheckWindow.h"
#include "gui/reports/ReportForm.h"
#include "gui/reports/ReportRunner.h"
#include "gui/reports/ReportWindows.h"
#include "tree/NodeSelection.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QToolButton>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// A large house linked to the load program's "Main Floor": a 12,000 CFM system
// with a supply and a return trunk, each with a 1,400 CFM runout; and two saved
// jobs with long names for the open-job list.
const char* const job = R"(
Node | Parent | Tag        | Name                 | unsaved | Expanded | ESP | CPL  | CFM   | QueltoSystemName | Length | ftgtel | pipeTEL | PipePosTEL | ductposition | roomname
0    | ~      | load       | 2. Plenara           | 0       | 1        | ~   | ~    | ~     | ~                | ~      | ~      | ~       | ~          | ~            | ~
1    | 0      | system     | Main Floor           | 0       | 1        | 0.8 | 0.44 | 12000 | Main Floor       | ~      | ~      | ~       | ~          | ~            | ~
2    | 1      | trunk      | Supply Trunk ST- 01  | 0       | 1        | ~   | ~    | 12000 | ~                | 125.5  | 112.5  | ~       | ~          | ~            | ~
3    | 2      | runout     | Master Bedroom SR-12 | 0       | 0        | ~   | ~    | 1400  | ~                | ~      | 87.5   | 25.5    | 112.5      | 12           | Master Bedroom
4    | 1      | returntnk  | Return Trunk RT- 01  | 0       | 1        | ~   | ~    | 12000 | ~                | 98.5   | 112.5  | ~       | ~          | ~            | ~
5    | 4      | ReturnRout | Master Bedroom RR-12 | 0       | 0        | ~   | ~    | 1400  | ~                | ~      | 87.5   | 25.5    | 97.5       | 12           | Master Bedroom
)";

// A secret store that finds nothing on read and reports every write and remove as done, so the
// backup windows open without any stored secret.
struct NoSecrets : SecretStore {
    bool read(const QString&, QString&) override { return false; }
    bool write(const QString&, const QString&) override { return true; }
    bool remove(const QString&) override { return true; }
};

// The preview, shown without its modal loop and kept for the check.
struct KeptPreview : ReportWindows {
    // Called while the dialog is shown; it must be set before the preview runs, since calling an
    // empty std::function throws.
    std::function<void(QPrintPreviewDialog&)> look;
    // Shows the dialog, hands it to look, then closes it. Every check on the preview therefore has
    // to happen inside look, because the dialog is already closed once RunReports returns.
    void showPreview(QPrintPreviewDialog& dialog) override
    {
        dialog.show();
        look(dialog);
        dialog.close();
    }
};

// Empty when the window, its frame included, lies within the screen it is on.
QString withinScreen(const QWidget* w)
{
    // The screen is chosen by the frame's centre. A 100-wide frame at x 1000 has its centre at
    // 1050, on the desk screen. Its left edge lies before that screen's x 1024, so it is reported.
    const QRect frame = w->frameGeometry();
    const QScreen* s = QGuiApplication::screenAt(frame.center());
    if (s && s->availableGeometry().contains(frame))
        return {};
    QString where;
    // Writes the frame and the available area as text. When no screen lies under the centre, the
    // area is printed as an empty rectangle.
    QDebug(&where) << frame << "beyond" << (s ? s->availableGeometry() : QRect());
    return where;
}

} // namespace

class TestWindowsFit : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    // Runs before any window, so settings the windows write go to the temporary folder on
    // platforms that honour XDG_CONFIG_HOME.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void everyWindowShowsWhole_data();
    void everyWindowShowsWhole();
};

void TestWindowsFit::everyWindowShowsWhole_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("screen");
    // The two screens come only from the configuration file main writes under the offscreen
    // platform. Without it the rows would test the wrong sizes.
    QVERIFY2(QGuiApplication::screens().size() == 2, "the offscreen screens were not set up");
    for (int screen : {0, 1})
        for (const char* w : {"about", "splash", "open job", "reports", "report preview", "job check", "backup",
                              "backup options", "backup progress", "restore", "import", "import found",
                              "import browse", "supply snapshot", "return snapshot", "duct estimator", "calculator",
                              "unsized notice", "relink question"}) {
            // The screen size goes into the row name, so each of the 19 windows gives two rows,
            // for example "about 1024x700" and "about 1280x800".
            const QSize size = QGuiApplication::screens().at(screen)->size();
            QTest::addRow("%s %dx%d", w, size.width(), size.height()) << QString::fromLatin1(w) << screen;
        }
}

void TestWindowsFit::everyWindowShowsWhole()
{
    QFETCH(QString, window);
    QFETCH(int, screen);
    // Each row builds a fresh data root, job and main window, so one window's state never carries
    // over to the next row.
    QScreen* on = QGuiApplication::screens().at(screen);
    DataRoot root;
    InstallMissingDataFiles();
    root.openAll();
    InsertNodes(QString::fromLatin1(job));
    for (const char* j : {"2026-0117 Whitcombe-Harrington lower level", "2026-0118"})
        app().JobDB.exec("INSERT INTO custdata (Job, tempjob, Name, SalesConsultant) VALUES (?, ?, "
                         "'Alexandra Whitcombe-Harrington', 'Bartholomew Featherstonehaugh')",
                         {QString::fromLatin1(j), QString::fromLatin1(j)});
    // The one Yes answers the question about resuming the job left open, which load asks.
    root.prompter.answers = {Answer::Yes}; // resume the job left open
    CalorinHouse house(root.root());
    frmMain w;
    w.load();
    // The window is first placed on the screen's available area and shown. Its frame margins are
    // only known once it is exposed.
    w.setGeometry(on->availableGeometry());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Maximised, as it opens with a window manager: its frame fills the screen.
    const QMargins frame(w.geometry().left() - w.frameGeometry().left(), w.geometry().top() - w.frameGeometry().top(),
                         w.frameGeometry().right() - w.geometry().right(),
                         w.frameGeometry().bottom() - w.geometry().bottom());
    // The client area is shrunk by the frame margins so the frame exactly fills the available
    // area. With a 30-pixel title bar on the 700-high laptop, the client area would be 670 high.
    w.setGeometry(on->availableGeometry().marginsRemoved(frame));
    QCOMPARE(w.screen(), on);
    QCOMPARE(w.frameGeometry(), on->availableGeometry());
    house.link();

    NoSecrets secrets;
    // own holds only windows the test constructs. shown may point at a window owned by the
    // program, such as the job check, a snapshot or a calculator popup.
    std::unique_ptr<QWidget> own; // a window the test made
    QWidget* shown = nullptr;
    QString clippedInPreview;
    if (window == "about") {
        own = std::make_unique<frmAbout>(&w);
    } else if (window == "splash") {
        own = std::make_unique<frmSplash>();
    } else if (window == "open job") {
        own = std::make_unique<frmOpen>(&w);
    } else if (window == "reports") {
        auto f = std::make_unique<frmReports>(&w, [](const ReportChoice&, ReportOutput, QWidget*) {});
        // The reports form is shown only after its load step succeeds.
        QVERIFY(f->Form_Load());
        own = std::move(f);
    } else if (window == "report preview") {
        // The preview hooks live on this stack frame. They are unset again right after RunReports,
        // so nothing keeps a pointer to them once this branch returns.
        KeptPreview preview;
        preview.look = [&](QPrintPreviewDialog& d) {
            Settle(&d);
            KeepPicture(&d, QStringLiteral("window-") + QString::fromLatin1(QTest::currentDataTag()));
            // The preview's toolbar and page view are Qt's own; the page's texts are
            // the report's.
            clippedInPreview = withinScreen(&d);
            shown = &d;
        };
        setReportWindows(&preview);
        RunReports(ReportChoice{true, true, {1}}, ReportOutput::Preview, &w);
        setReportWindows(nullptr);
        QVERIFY(shown);
        // The early return skips the shared checks below, because showPreview has already closed
        // the dialog and the visibility check would fail.
        QVERIFY2(clippedInPreview.isEmpty(), qPrintable(clippedInPreview));
        return;
    } else if (window == "job check") {
        // The job check window is owned by its class, not by the test; loaded() gives the instance
        // that ShowOnTop raised.
        QVERIFY(frmVerolan::RunFromTool());
        frmVerolan::ShowOnTop();
        shown = frmVerolan::loaded();
    } else if (window.startsWith("backup")) {
        auto b = std::make_unique<frmBackup>(&w, nullptr, nullptr, &secrets);
        // Clicking vbtexport(4) opens the options part of the backup window before it is shown.
        if (window == "backup options")
            b->vbtexport(4)->click();
        if (window == "backup progress") {
            b->showProgress(true);
            b->setStep(QStringLiteral("Compacting databases"));
            b->FileStatus(QStringLiteral("loaddata.mdb"));
        }
        own = std::move(b);
    } else if (window == "restore") {
        own = std::make_unique<frmRestore>(&w);
    } else if (window.startsWith("import")) {
        // The older install is written into the folder of the previous major version before the
        // window is constructed, so the window sees it when it opens.
        if (window == "import found")
            WriteOldInstall(OlderDataFolder(app().DataFolder, VersionMajor - 1));
        auto d = std::make_unique<frmDatabases>([] {});
        if (window == "import browse") {
            // The window is shown first so the browse click acts on a visible window.
            d->show();
            QTest::mouseClick(d->browseButton(), Qt::LeftButton);
        }
        own = std::move(d);
    } else if (window == "supply snapshot" || window == "return snapshot") {
        const bool supply = window == "supply snapshot";
        // n3 is the supply runout and n5 the return runout of the job above. If the page that
        // opens is neither type, shown stays null and the check after the branches fails.
        NodeClick(w.tree()->find(supply ? "n3" : "n5"));
        QWidget* page = w.editorArea()->currentWidget();
        if (auto* s = qobject_cast<RunoutPage*>(page)) {
            QTest::mouseClick(s->snapshotButton(), Qt::LeftButton);
            shown = s->snapshotWindow();
        } else if (auto* r = qobject_cast<ReturnRunoutPage*>(page)) {
            QTest::mouseClick(r->snapshotButton(), Qt::LeftButton);
            shown = r->snapshotWindow();
        }
    } else if (window == "calculator") {
        // The lowest calculator box the page shows: its calculator opens below it.
        NodeClick(w.tree()->find("n2"));
        Settle(&w);
        // Keeps the visible box, lying wholly inside the main window, whose top is furthest down.
        // Its popup then has the least room below it.
        CalcBox* lowest = nullptr;
        for (CalcBox* b : w.editorArea()->currentWidget()->findChildren<CalcBox*>()) {
            const QRect r(b->mapTo(&w, QPoint(0, 0)), b->size());
            if (b->isVisible() && w.rect().contains(r) && (!lowest || r.top() > lowest->mapTo(&w, QPoint(0, 0)).y()))
                lowest = b;
        }
        QVERIFY(lowest);
        QTest::mouseClick(lowest->button(), Qt::LeftButton);
        shown = lowest->popup();
    } else if (window == "unsized notice") {
        // The report form's notice of 15 ducts each too tall for the conversion table,
        // as the program's own prompter shows it: its list scrolls, its closing words
        // and its OK button stay on the screen.
        QString rows = "Node | Parent | Tag | Name | nameprefix | CFM | rfactor | DuctWidth | pipeTEL | PipePosTEL\n";
        // Nodes 10 to 24 give the 15 runouts whose notice entries are counted below.
        for (int node = 10; node < 25; ++node)
            rows += QStringLiteral("%1 | 2 | runout | Walk-in Closet of the Master Suite %1 | SR-%1 | 200 | 1 | 61 | 20 "
                                   "| 10\n")
                        .arg(node);
        InsertNodes(rows);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The real prompter is swapped in so a real modal notice appears.
        MessageBoxPrompter real;
        app().prompter = &real;
        QString outside, clipped, entries;
        bool buttonShown = false, afterShown = false;
        // The zero timer fires inside the notice's modal loop. If no ListNotice is active, nothing
        // is recorded and the entry count below fails.
        QTimer::singleShot(0, [&] {
            auto* notice = qobject_cast<ListNotice*>(QApplication::activeModalWidget());
            if (!notice)
                return;
            QVERIFY(QTest::qWaitForWindowExposed(notice));
            Settle(notice);
            KeepPicture(notice, QStringLiteral("window-") + QString::fromLatin1(QTest::currentDataTag()));
            outside = withinScreen(notice);
            clipped = FirstClipped(notice);
            const QRect room = notice->screen()->availableGeometry();
            for (QWidget* part : {static_cast<QWidget*>(notice->okButton()), static_cast<QWidget*>(notice->afterLabel())}) {
                // A part counts as shown only if it is visible, lies inside the notice and lies on
                // the screen's available area.
                const bool inView = part->isVisible() && notice->rect().contains(QRect(part->mapTo(notice, QPoint()), part->size())) &&
                                    room.contains(QRect(part->mapToGlobal(QPoint()), part->size()));
                (part == notice->okButton() ? buttonShown : afterShown) = inView;
            }
            entries = notice->list()->toPlainText();
            // Clicking OK ends the modal loop so Form_Load can return.
            QTest::mouseClick(notice->okButton(), Qt::LeftButton);
        });
        frmReports f(&w, [](const ReportChoice&, ReportOutput, QWidget*) {});
        const bool loaded = f.Form_Load();
        // The test prompter is restored before any check. A failing QVERIFY returns at once and
        // would otherwise leave the app pointing at the destroyed local prompter.
        app().prompter = &root.prompter;
        QVERIFY(loaded);
        QCOMPARE(entries.count("Choose a Duct Height in that range."), 15);
        QVERIFY(buttonShown);
        QVERIFY(afterShown);
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
        return;
    } else if (window == "relink question") {
        // Import > Use Current Job over a page where every box the import copies holds
        // other text of sixty characters, the load job's number another saved job's:
        // the question, as the program's own prompter shows it, lies on the screen
        // and cuts nothing.
        NodeClick(w.tree()->find("custinfo"));
        auto* c = dynamic_cast<frmCustInfo*>(w.editors()->editor("frmCustInfo"));
        QVERIFY(c);
        // Texts are cut to sixty characters. "Typed 11" plus the names gives a sixty-character
        // string that differs from its "Load 11" counterpart in its first word.
        auto text = [](const QString& head) {
            return (head + " Whitcombe-Harrington Featherstonehaugh Cholmondeley Marjoribanks").left(60);
        };
        QStringList sets;
        QVariantList binds;
        // Each box the import copies gets one text on the page and a different one in the working
        // job's customer row. That way every box appears in the question as a change.
        for (int i : ImportedBoxIndices()) {
            c->setTxtcust(i, text(QStringLiteral("Typed %1").arg(i)));
            sets << CustomerColumnOfBox(i) + "=?";
            binds << text(QStringLiteral("Load %1").arg(i));
        }
        c->setTxtcust(10, "2026-0117 Whitcombe-Harrington lower level");
        house.exec("UPDATE custdata SET " + sets.join(',') + " WHERE Job='working'", binds);
        // A saved job H-1 with a long name is added alongside the load job; the checks below
        // expect the question to name it.
        app().JobDB.exec("INSERT INTO nodes (Job, Node, Tag, Name) VALUES ('H-1', 0, 'load', '2. Plenara')");
        app().JobDB.exec("INSERT INTO custdata (Job, tempjob, Name) VALUES ('H-1', 'H-1', ?)", {text("Saved")});
        QTest::mouseClick(c->importButton(), Qt::LeftButton);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        MessageBoxPrompter real;
        app().prompter = &real;
        QString outside, clipped, said;
        // The question is looked at; any message after it is closed.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (said.isEmpty()) {
                Settle(box);
                KeepPicture(box, QStringLiteral("window-") + QString::fromLatin1(QTest::currentDataTag()));
                outside = withinScreen(box);
                clipped = FirstClipped(box);
                said = box->text();
            }
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click();
            else
                box->defaultButton()->click();
        });
        watch.start();
        QTest::mouseClick(c->useCurrentButton(), Qt::LeftButton);
        watch.stop();
        app().prompter = &root.prompter;
        // The checks below confirm the question names H-1 and lists the job number and sales
        // consultant changes, each with its old and new text.
        QVERIFY2(said.startsWith("Taking the customer of the load program's open job H-1"), qPrintable(said));
        QVERIFY2(said.contains("Job#: 2026-0117 Whitcombe-Harrington lower level \u2192 H-1\r\n"), qPrintable(said));
        QVERIFY2(said.contains("Sales Consultant: " + text("Typed 11") + " \u2192 " + text("Load 11")), qPrintable(said));
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
        // The question was answered No, so box 10 still holds the typed job number.
        QCOMPARE(c->txtcust(10), QString("2026-0117 Whitcombe-Harrington lower level"));
        return;
    } else if (window == "duct estimator") {
        own = std::make_unique<frmDuctEst>(std::pair{2450.0, 1875.0}, &w);
    }
    if (own) {
        own->show();
        shown = own.get();
    }
    // Every branch that reaches here must have produced a visible window; a null shown fails here.
    QVERIFY(shown && shown->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    Settle(shown);
    KeepPicture(shown, QStringLiteral("window-") + QString::fromLatin1(QTest::currentDataTag()));

    const QString outside = withinScreen(shown);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
    // A window smaller than its layout's minimum fails with both sizes, for example "300x200,
    // needs 320x180".
    const QSize needs = shown->minimumSizeHint();
    QVERIFY2(shown->width() >= needs.width() && shown->height() >= needs.height(),
             qPrintable(QStringLiteral("%1x%2, needs %3x%4")
                            .arg(shown->width())
                            .arg(shown->height())
                            .arg(needs.width())
                            .arg(needs.height())));
    const QString clipped = FirstClipped(shown);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
}

// Two screens side by side: a small laptop's and a larger one's.
int main(int argc, char** argv)
{
    // The folder outlives qExec, so the screens file stays in place for as long as the application
    // runs.
    QTemporaryDir folder;
    // The screens file is written only under the offscreen platform; on any other platform the
    // data function's screen check fails.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString config = folder.filePath(QStringLiteral("screens.json"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // The desk screen starts at x 1024, right where the 1024-wide laptop screen ends, so the
        // two touch without overlapping.
        f.write(R"({"screens": [
            {"name": "laptop", "x": 0, "y": 0, "width": 1024, "height": 700, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "desk", "x": 1024, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        // The platform variable is set before QApplication is created, which is when the platform
        // reads it.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    QApplication app(argc, argv);
    TestWindowsFit test;
    // Sets the source path that QFINDTESTDATA uses, before the test runs.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "testwindowsfit.moc"
