// Values below 0 in the duct editors' boxes, on the real main window, offscreen.
// Guards against: a negative length, distance, airflow, duct height or fitting
// quantity, typed, pasted or committed from the box's calculator, that reaches the
// editor and the row (a runout length of -20 unsized a whole system; a lone "-" in
// CFM was stored and named the runout "SR-01--- CFM"); a box that keeps showing such
// a value after the entry ends, or while the line says what it keeps; the digits
// typed after a refused minus taken as a number of their own; a stored negative
// value that no longer loads as stored; a position that no longer takes its minus.
#include "support/ResumedJob.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "core/Startup.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"
#include "gui/editors/ReturnRunoutPage.h"
#include "gui/editors/RunoutPage.h"
#include "gui/editors/TrunkPage.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/NodeSelection.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// A resumed job: system 1 with the supply trunk 2 (typed airflow 300) over the
// runout 3, and the return trunk 4 over the return runout 5.
const char* const job = R"(
Node | Parent | Tag        | Name          | unsaved | Expanded | ESP | CPL | CFM  | Length | Run | ftgtel | pipeTEL | PipePosTEL | ductposition | DuctWidth | mancfmcksa | mancfmsa
0    | ~      | load       | 2. Plenara    | 0       | 1        | ~   | ~   | ~    | ~      | ~   | ~      | ~       | ~          | ~            | ~         | ~          | ~
1    | 0      | system     | Basement      | 0       | 1        | 0.6 | 0.1 | 1000 | ~      | ~   | ~      | ~       | ~          | ~            | ~         | ~          | ~
2    | 1      | trunk      | Supply ST- 01 | 0       | 1        | ~   | ~   | 300  | 20     | 20  | 30     | ~       | ~          | ~            | 8         | 1          | 300
3    | 2      | runout     | Bed SR-02     | 0       | 0        | ~   | ~   | 120  | ~      | ~   | 10     | 20      | 10         | 2            | 8         | ~          | ~
4    | 1      | returntnk  | Return RT- 01 | 0       | 1        | ~   | ~   | ~    | 10     | 10  | 0      | ~       | ~          | ~            | 8         | ~          | ~
5    | 4      | ReturnRout | Grille RR-01  | 0       | 0        | ~   | ~   | 200  | ~      | ~   | 20     | 10      | 5          | 1            | 8         | ~          | ~
)";

QString rowText(int node, const QString& column)
{
    if (column.isEmpty())
        return {};
    const QVariant v = NodeValue(node, column);
    return v.typeId() == QMetaType::Double ? NumText(v.toDouble()) : v.toString();
}

} // namespace

class TestNegativeInput : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase();
    void cleanupTestCase();
    void belowZeroIsNotTaken_data();
    void belowZeroIsNotTaken();
    void storedNegativeLoadsAsStored();

private:
    DuctPage* show(int node)
    {
        NodeClick(m_window->tree()->find(QStringLiteral("n%1").arg(node)));
        return qobject_cast<DuctPage*>(m_window->editorArea()->currentWidget());
    }
    QString field(DuctPage* p, const QString& control) const;
    std::unique_ptr<DataRoot> m_root;
    std::unique_ptr<frmMain> m_window;
};

void TestNegativeInput::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    m_root = std::make_unique<DataRoot>();
    OpenDataWithWorkingJob(*m_root, QString::fromLatin1(job));
    m_window = ResumeInMainWindow(*m_root);
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestNegativeInput::cleanupTestCase()
{
    m_window.reset();
    m_root.reset();
}

QString TestNegativeInput::field(DuctPage* p, const QString& control) const
{
    if (auto* t = qobject_cast<TrunkPage*>(p))
        return control == QLatin1String("cD1(0)") ? t->editor().manualCfm : t->editor().ductHeight;
    if (auto* r = qobject_cast<ReturnRunoutPage*>(p))
        return control == QLatin1String("fpDS3(0)") ? r->editor().distance : r->editor().cfm;
    const RunoutEditor& e = static_cast<RunoutPage*>(p)->editor();
    if (control == QLatin1String("fpDS3(1)"))
        return e.family().quantity();
    return control == QLatin1String("fpDS3(2)") ? e.length : e.position;
}

void TestNegativeInput::belowZeroIsNotTaken_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("taken");
    struct Kind {
        const char* name;
        int node;
        const char* control;
        const char* column; // empty: the box is not stored
    };
    const Kind kinds[] = {
        {"length", 3, "fpDS3(2)", "pipeTEL"},      {"distance", 5, "fpDS3(0)", "PipePosTEL"},
        {"airflow", 5, "fpDS3(4)", "CFM"},         {"trunk's typed airflow", 2, "cD1(0)", "mancfmsa"},
        {"duct height", 2, "fpDS3(11)", "DuctWidth"}, {"quantity of fittings", 3, "fpDS3(1)", ""},
    };
    for (const Kind& k : kinds)
        for (const char* entry : {"typed", "pasted", "calculator"})
            for (const char* value : {"-20", "-", "-0.5", "0", "5"}) {
                const QString v = QString::fromLatin1(value);
                if (v == QLatin1String("-") && QLatin1String(entry) == QLatin1String("calculator"))
                    continue; // no calculation ends in a lone minus
                QTest::addRow("%s, %s %s", k.name, entry, value)
                    << k.node << k.control << k.column << entry << v << !v.startsWith(QLatin1Char('-'));
            }
    // Positions are left as they are.
    QTest::newRow("position, typed -2") << 3 << "fpDS3(5)" << "ductposition" << "typed" << "-2" << true;
}

void TestNegativeInput::belowZeroIsNotTaken()
{
    QFETCH(int, node);
    QFETCH(QString, control);
    QFETCH(QString, column);
    QFETCH(QString, entry);
    QFETCH(QString, value);
    QFETCH(bool, taken);
    DuctPage* p = show(node);
    QVERIFY(p);
    CalcBox* box = p->input(control);
    QVERIFY(box);
    QVERIFY(box->isEnabled());
    QLineEdit* edit = box->lineEdit();
    const QString shown = edit->text();
    const QString kept = field(p, control);
    const QString stored = rowText(node, column);
    QCOMPARE(kept, shown);

    edit->setFocus();
    if (entry == QLatin1String("typed")) {
        edit->selectAll();
        QTest::keyClicks(edit, value);
        if (!taken) { // not taken: the box shows what it keeps at once; a lone "-" is half-typed
            QCOMPARE(edit->text(), value == QLatin1String("-") ? value : shown);
            QCOMPARE(field(p, control), kept);
        }
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (entry == QLatin1String("pasted")) {
        QGuiApplication::clipboard()->setText(value);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        QTest::mouseClick(box->button(), Qt::LeftButton);
        CalcPopup* calc = box->popup();
        QVERIFY(calc);
        // Cleared, then the value as a calculation: "-20" is 0 - 20.
        QString keys = QStringLiteral("C");
        keys += value.startsWith(QLatin1Char('-')) ? QStringLiteral("0") + value : value;
        for (const QChar c : keys)
            QTest::keyClick(calc, c.toLatin1());
        QTest::keyClick(calc, Qt::Key_Return);
        QVERIFY(!box->popup());
    }

    const QString expected = taken ? value : shown;
    QCOMPARE(edit->text(), expected);
    QCOMPARE(field(p, control), taken ? value : kept);
    if (!column.isEmpty())
        QCOMPARE(rowText(node, column), taken ? value : stored);
    // A lone "-" is half-typed: nothing was refused. An airflow of 0 taken leaves the
    // duct without a size, which the line says.
    if (taken || value == QLatin1String("-")) {
        const QString line = p->statusLine()->text();
        QVERIFY2(line.isEmpty() || (value == QLatin1String("0") && line.startsWith("No size yet. Its airflow is 0")),
                 qPrintable(line));
    } else
        QCOMPARE(p->statusLine()->text(),
                 QStringLiteral("Not taken: a value below 0 cannot be used here; the box keeps %1.").arg(shown));
    // Shown again: the same.
    show(1);
    show(node);
    QCOMPARE(p->input(control)->text(), expected);
}

void TestNegativeInput::storedNegativeLoadsAsStored()
{
    show(1);
    app().JobDB.exec("UPDATE nodes SET pipeTEL='-20', PipePosTEL=-3 WHERE Node=3");
    auto* p = qobject_cast<RunoutPage*>(show(3));
    QVERIFY(p);
    QCOMPARE(p->input(2)->text(), QStringLiteral("-20"));
    QCOMPARE(p->input(0)->text(), QStringLiteral("-3"));
    QCOMPARE(p->editor().length, QStringLiteral("-20"));
    QCOMPARE(rowText(3, "pipeTEL"), QStringLiteral("-20"));
}

QTEST_MAIN(TestNegativeInput)
#include "testnegativeinput.moc"
