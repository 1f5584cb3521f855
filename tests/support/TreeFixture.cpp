/*
 * Implements the tree-test fixture. FakePage stands in for an editor page: loading a node counts
 * that node's working child rows, and saving records the key, marked once its row is gone.
 * FakeHost holds one FakePage per form name and logs each page shown. TreeJob opens the databases,
 * points app() at its own tree and host, and wraps the default NodeClick hook so each clicked key
 * is logged. build() writes into the JobDB that the constructor opened, and RowsMismatch compares
 * every row-keyed tree node with its working row.
 */
#include "support/TreeFixture.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "tree/MainHooks.h"
#include "tree/NodeSelection.h"
#include "tree/TreeClipboard.h"
#include "tree/TreeState.h"

#include <QRegularExpression>

namespace plenara::test {

void FakePage::LoadNode(QString& key)
{
    // The key is "n" plus the node number, so mid(1) drops the letter: "n5" gives 5, and the count
    // is of working rows whose Parent is 5.
    m_key = key;
    childRowsAtLoad = app().JobDB.scalar(QStringLiteral("SELECT count(*) FROM nodes WHERE Job='working' AND Parent=?"),
                                         {key.mid(1).toInt()})
                          .toInt();
}

void FakePage::SaveNode()
{
    // Nothing is recorded while the tree is removing an item, so saves holds only the writes made
    // outside a removal.
    if (treeState().RemovingItem)
        return;
    // A key that does not start with 'n' (the initial "txtID", or custinfo and setup) always
    // counts as standing. For a row key, a SELECT 1 that finds no row returns an invalid QVariant,
    // which marks the save as coming after the row went.
    const bool rowStands = !m_key.startsWith(QLatin1Char('n'))
                           || app().JobDB.scalar(QStringLiteral("SELECT 1 FROM nodes WHERE Job='working' AND Node=?"),
                                                 {m_key.mid(1).toInt()})
                                  .isValid();
    saves << (rowStands ? m_key : m_key + QStringLiteral(" after its row went"));
}

FakeHost::FakeHost()
{
    // There is one recording page for each of these eight form names; editor() returns null for
    // any other name.
    for (const char* f : {"frmCustInfo", "frmSystem", "frmTrunk", "frmRunout", "frmreturntnk", "frmReturnRout",
                          "frmSetup", "frmCompare"})
        pages.insert(QString::fromLatin1(f), std::make_shared<FakePage>(QString::fromLatin1(f)));
}

Editor* FakeHost::editor(const QString& formName)
{
    // QMap::value on a name it does not hold returns an empty shared_ptr, so get() gives nullptr.
    return pages.value(formName).get();
}

void FakeHost::showEditor(Editor* e)
{
    // A null editor leaves both the active page and shownLog unchanged.
    if (!e)
        return;
    active = e;
    shownLog << e->formName();
}

TreeJob::TreeJob()
{
    // The databases must be open before build() writes rows. After that, app() points at this
    // job's tree and host, so the code under test reaches the fakes.
    data.openAll();
    app().tree = &tree;
    app().editors = &host;
    WatchClipboard(&tree);
    // The real NodeClick over the recording pages; the keys it was given are kept.
    mainHooks() = DefaultMainHooks();
    // The hook captures this. The destructor puts the default hooks back, so the pointer does not
    // outlive the job.
    mainHooks().NodeClick = [this](TreeNode* n) {
        opened << (n ? n->key() : QString());
        return NodeClick(n);
    };
}

TreeJob::~TreeJob()
{
    mainHooks() = DefaultMainHooks();
    setDialogHooks(nullptr);
}

void TreeJob::build(const QString& layout)
{
    // custinfo and setup are top-level nodes with no working rows, because their keys do not start
    // with 'n'.
    TreeNode* cust = tree.add(nullptr, QStringLiteral("custinfo"), QStringLiteral("1. Customer Information"));
    tree.setTag(cust, QStringLiteral("custinfo"));
    TreeNode* setup = tree.add(nullptr, QStringLiteral("setup"), QStringLiteral("Setup"));
    tree.setTag(setup, QStringLiteral("setup"));
    std::vector<TreeNode*> stack;
    // Captures the leading blanks (the depth), the key, the tag and the rest of the line as the
    // text.
    static const QRegularExpression re(QStringLiteral("^( *)(\\S+)\\s+(\\S+)\\s+(.*)$"));
    for (const QString& line : layout.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto m = re.match(line);
        Q_ASSERT(m.hasMatch());
        const int depth = int(m.captured(1).size());
        // Cutting the stack to the depth drops the deeper branch. In SampleJob, after n3 at depth
        // 3 the stack is [n0,n1,n2,n3]; n4 at depth 2 cuts it to [n0,n1], so n4's parent is n1.
        stack.resize(depth);
        TreeNode* parent = depth ? stack[depth - 1] : nullptr;
        TreeNode* n = tree.add(parent, m.captured(2), m.captured(4).trimmed());
        tree.setTag(n, m.captured(3));
        stack.push_back(n);
        const int number = m.captured(2).mid(1).toInt();
        // Node is the key's number, and Parent is the parent's number or NULL at the root. CFM is
        // "1" followed by the number (n5 gives "15") and roomnum is the number itself.
        app().JobDB.exec(QStringLiteral("INSERT INTO nodes (Job, Node, Parent, Tag, Name, CFM, roomnum) "
                                        "VALUES ('working', ?, ?, ?, ?, ?, ?)"),
                         {number, parent ? QVariant(parent->key().mid(1).toInt()) : QVariant(), n->tag(), n->text(),
                          QStringLiteral("1%1").arg(number), number});
    }
}

QString SampleJob(const QStringList& keys)
{
    // One blank of indent per level under n0, in the form that build() parses.
    static const char* const all = R"(n0 load 2. Plenara
 n1 system Alpha
  n2 returntnk Return Trunk
   n3 ReturnRout RR one
  n4 trunk Supply Trunk
   n5 runout Runout five
    n6 window Window six
   n7 trunk Sub Trunk
    n8 runout Runout eight
   n9 floor Fittings nine
 n10 system Zeta
  n11 zone Zone eleven
   n12 trunk Zoned Trunk
    n13 runout Zoned runout
  n14 returntnk Return Z
)";
    QStringList lines;
    for (const QString& line : QString::fromLatin1(all).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The key is the first word of the trimmed line; n0 is kept whatever the list says.
        const QString key = line.trimmed().section(QLatin1Char(' '), 0, 0);
        if (key == QLatin1String("n0") || keys.contains(key))
            lines << line;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString RowsMismatch(const DesignTree& tree)
{
    QStringList problems;
    int treeRows = 0;
    std::function<void(TreeNode*)> check = [&](TreeNode* n) {
        // Only 'n' keys are checked and counted, but the recursion below still walks the children
        // of every node.
        if (n->key().startsWith(QLatin1Char('n'))) {
            ++treeRows;
            const auto rows = app().JobDB.rows(
                QStringLiteral("SELECT Parent, Tag FROM nodes WHERE Job='working' AND Node=?"), {n->key().mid(1).toInt()});
            if (rows.size() != 1) {
                problems << QStringLiteral("%1 has %2 rows").arg(n->key()).arg(rows.size());
            } else {
                const QVariant parent = rows[0].value(0);
                const QString want = n->parent() ? n->parent()->key().mid(1) : QString();
                // A top-level node wants an empty parent, and a NULL Parent maps to empty, so the
                // two match. n1 under n0 wants "0".
                if ((parent.isNull() ? QString() : parent.toString()) != want)
                    problems << QStringLiteral("%1 parent %2, tree %3").arg(n->key(), parent.toString(), want);
                if (rows[0].value(1).toString() != n->tag())
                    problems << QStringLiteral("%1 tag %2, tree %3").arg(n->key(), rows[0].value(1).toString(), n->tag());
            }
        }
        for (TreeNode* c : n->children())
            check(c);
    };
    for (TreeNode* t : tree.topLevel())
        check(t);
    // The total of working rows is compared with the counted nodes, which catches rows left behind
    // with no tree node.
    const int rows = app().JobDB.scalar(QStringLiteral("SELECT count(*) FROM nodes WHERE Job='working'")).toInt();
    if (rows != treeRows)
        problems << QStringLiteral("%1 working rows for %2 tree nodes").arg(rows).arg(treeRows);
    return problems.join(QStringLiteral("; "));
}

QString TreeJob::childKeys(const QString& key) const
{
    QStringList out;
    for (TreeNode* c : tree.childrenOf(tree.find(key)))
        out << c->key();
    return out.join(QLatin1Char(' '));
}

QString TreeJob::childTexts(const QString& key) const
{
    QStringList out;
    for (TreeNode* c : tree.childrenOf(tree.find(key)))
        out << c->text();
    return out.join(QLatin1Char('|'));
}

int TreeJob::workingRows() const
{
    return app().JobDB.scalar(QStringLiteral("SELECT count(*) FROM nodes WHERE Job='working'")).toInt();
}

QVariant TreeJob::rowValue(const QString& key, const QString& column) const
{
    // column from the test's own fixed names
    return app().JobDB.scalar(QStringLiteral("SELECT %1 FROM nodes WHERE Job='working' AND Node=?").arg(quoteId(column)),
                              {key.mid(1).toInt()});
}

void TreeJob::setNames(const QString& table, const QStringList& names)
{
    // The table is cleared first, then the names are inserted with roworder counting 1, 2, and so
    // on in list order.
    app().NamesDB.exec(QStringLiteral("DELETE FROM %1").arg(quoteId(table)));
    int order = 1;
    for (const QString& n : names)
        app().NamesDB.exec(QStringLiteral("INSERT INTO %1 (Name, roworder) VALUES (?, ?)").arg(quoteId(table)),
                           {n, order++});
}

} // namespace plenara::test
