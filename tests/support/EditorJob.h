#pragma once
// The job the editor tests edit: the data folder with every database open, the
// job's node rows as the working job, and the design tree built from those rows as
// the program's tree (the editors read names, parents and order from it).
#include "core/AppState.h"
#include "core/DesignTree.h"
#include "core/Startup.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"

namespace plenara::test {

// The data folder with every database open and the job's rows as the working job.
inline void OpenDataWithWorkingJob(DataRoot& root, const QString& nodes)
{
    InstallMissingDataFiles();
    root.openAll();
    InsertNodes(nodes);
}

// Every working row as a tree node under its parent, its Name as text, with its Tag.
inline void BuildTreeFromRows(DesignTree& tree)
{
    for (const Row& r : app().JobDB.rows(QStringLiteral("SELECT Node, Parent, Tag, Name FROM nodes ORDER BY Parent, Node"))) {
        TreeNode* parent = r.value(1).isNull() ? nullptr : tree.find(QStringLiteral("n") + r.value(1).toString());
        TreeNode* n = tree.add(parent, QStringLiteral("n") + r.value(0).toString(), r.value(3).toString());
        tree.setTag(n, r.value(2).toString());
    }
}

class EditorJob {
public:
    // Installed: the catalogue and tables that ship with the program; Empty: the
    // reference databases with their tables but no rows.
    enum class Reference { Installed, Empty };

    explicit EditorJob(const char* nodes, Reference reference = Reference::Installed)
    {
        if (reference == Reference::Installed) {
            OpenDataWithWorkingJob(root, QString::fromLatin1(nodes));
        } else {
            root.openAll();
            InsertNodes(QString::fromLatin1(nodes));
        }
        BuildTreeFromRows(tree);
        app().tree = &tree;
    }
    ~EditorJob() { app().tree = nullptr; }
    EditorJob(const EditorJob&) = delete;
    EditorJob& operator=(const EditorJob&) = delete;

    DataRoot root;
    DesignTree tree;
};

// The editor showing a node: loaded while the node counts as loading, then its
// name lists filled.
template <class E> E& ShowNode(E& editor, const QString& key)
{
    QString k = key;
    FlagGuard loading(app().LoadingNode);
    editor.LoadNode(k);
    editor.PopNames();
    return editor;
}

} // namespace plenara::test
