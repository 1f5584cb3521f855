#pragma once
// A small job for the tree command tests: a tree and its working rows built from a
// few lines of text, a page host whose pages record what they were asked, a
// NodeClick that picks the page by tag, and the check that rows and tree match.
#include "core/Editor.h"
#include "core/DesignTree.h"
#include "support/TestSupport.h"

#include <QMap>
#include <QStringList>
#include <memory>

namespace plenara::test {

class FakePage : public Editor {
public:
    explicit FakePage(QString form) : m_form(std::move(form)) {}
    QString formName() const override { return m_form; }
    void LoadNode(QString& key) override;
    void SaveNode() override;
    QString txtID() const override { return m_key; }

    QString m_form;
    QString m_key = QStringLiteral("txtID");
    QStringList saves;   // keys written by SaveNode, "<key> after its row went" once gone
    // Rows under the loaded node at the time it was loaded (the page's view of the job).
    int childRowsAtLoad = -1;
};

class FakeHost : public EditorHost {
public:
    FakeHost();
    Editor* activeEditor() override { return active; }
    Editor* editor(const QString& formName) override;
    void showEditor(Editor* e) override;
    void reloadEditors() override {}
    void reloadNodeEditors() override {}
    QString jobNumber() const override { return job; }
    void setJobNumber(const QString& n) override { job = n; }
    void focusJobNumber() override {}

    FakePage* page(const QString& form) { return pages.value(form).get(); }
    QString activeForm() const { return active ? active->formName() : QString(); }

    QMap<QString, std::shared_ptr<FakePage>> pages;
    Editor* active = nullptr;
    QString job;
    QStringList shownLog; // form names in the order shown
};

// "" when the tree and the working rows match: each tree node of a row key has
// exactly one working row with the same parent and tag, and no row is left over.
QString RowsMismatch(const DesignTree& tree);

// The sample job the tree tests share, cut down to the listed node keys (the root
// n0 always stays): system Alpha with a return trunk (n2, return runout n3), a
// supply trunk n4 with runout n5 (window n6), sub-trunk n7 (runout n8) and
// fittings n9; zoned system Zeta n10 (zone n11, trunk n12, runout n13, return
// trunk n14).
QString SampleJob(const QStringList& keys);

// The job: the data root with its databases, a tree, a page host, the NodeClick hook.
class TreeJob {
public:
    TreeJob();
    ~TreeJob();
    // Lines "key tag text" indented one blank per level under the root; the fixed
    // top nodes custinfo and setup come first. Writes one working row per node
    // (Name = text, CFM = "1" + number as a marker of the other columns).
    void build(const QString& layout);
    TreeNode* node(const QString& key) const { return tree.find(key); }
    void select(const QString& key) { tree.select(tree.find(key)); }
    // "" when the tree and the working rows match, else what differs.
    QString mismatch() const { return RowsMismatch(tree); }
    // Children keys of a node in tree order, joined by blanks.
    QString childKeys(const QString& key) const;
    QString childTexts(const QString& key) const;
    int workingRows() const;
    QVariant rowValue(const QString& key, const QString& column) const;
    void setNames(const QString& table, const QStringList& names);

    DataRoot data;
    DesignTree tree;
    FakeHost host;
    QStringList opened; // keys passed to NodeClick
};

} // namespace plenara::test
