#pragma once
// The design tree as data: keyed nodes with text, tag, picture key, colour, bold,
// expanded and sorted flags, and the selection. The main window's tree view shows
// it; the core's procedures work on it without any window.
#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace plenara {

class DesignTree;

class TreeNode {
public:
    const QString& key() const { return m_key; }
    const QString& text() const { return m_text; }
    const QString& tag() const { return m_tag; }
    const QString& image() const { return m_image; }
    QColor color() const { return m_color; } // invalid: the tree's default colour
    bool bold() const { return m_bold; }
    bool expanded() const { return m_expanded; }
    bool sorted() const { return m_sorted; }
    // Tells this node from any other node that ever had its key: every node added
    // to any tree of the program takes the next number, so neither a removed key
    // taken again nor a rebuilt tree repeats it.
    quint64 serial() const { return m_serial; }

    TreeNode* parent() const { return m_parent; }
    const std::vector<TreeNode*>& children() const { return m_children; }
    int childCount() const { return int(m_children.size()); }
    TreeNode* firstChild() const { return m_children.empty() ? nullptr : m_children.front(); }
    TreeNode* nextSibling() const;
    int row() const; // position among its parent's (or the top level's) children

private:
    friend class DesignTree;
    QString m_key, m_text, m_tag, m_image;
    QColor m_color;
    quint64 m_serial = 0;
    bool m_bold = false, m_expanded = false, m_sorted = false;
    TreeNode* m_parent = nullptr;
    DesignTree* m_tree = nullptr;
    std::vector<TreeNode*> m_children;
};

class DesignTree : public QObject {
    Q_OBJECT
public:
    explicit DesignTree(QObject* parent = nullptr);
    ~DesignTree() override;

    // Adds a node as the last child of parent (nullptr: top level), or in sorted
    // place when the parent keeps its children sorted. A key already in the tree
    // raises an error and adds nothing.
    TreeNode* add(TreeNode* parent, const QString& key, const QString& text);
    // Removes the node with its whole subtree.
    void remove(TreeNode* node);
    void clear();

    TreeNode* find(const QString& key) const;
    bool contains(const QString& key) const { return find(key) != nullptr; }
    int count() const { return int(m_byKey.size()); }
    const std::vector<TreeNode*>& topLevel() const { return m_top; }
    const std::vector<TreeNode*>& childrenOf(const TreeNode* parent) const;

    TreeNode* selected() const { return m_selected; }
    void select(TreeNode* node);

    // A node whose parent keeps its children sorted moves to its place in that order.
    void setText(TreeNode* node, const QString& text);
    void setTag(TreeNode* node, const QString& tag);
    void setImage(TreeNode* node, const QString& image);
    void setColor(TreeNode* node, const QColor& color);
    void setBold(TreeNode* node, bool bold);
    // Changes the expanded state; code changes and user changes both pass here.
    // userAction tells the expand and collapse events (which write the rows) apart.
    void setExpanded(TreeNode* node, bool expanded, bool userAction = false);
    // Sorts the node's children by text now and keeps later additions and renamed
    // children in order.
    void setSorted(TreeNode* node, bool sorted);
    // The same for the top-level nodes.
    void setTopSorted(bool sorted);
    bool topSorted() const { return m_topSorted; }

    // Depth-first walk of a subtree, the node first.
    template <class F>
    static void walk(TreeNode* node, F&& f)
    {
        f(node);
        for (TreeNode* c : std::vector<TreeNode*>(node->children()))
            walk(c, f);
    }

signals:
    void aboutToInsert(plenara::TreeNode* parent, int row);
    void inserted(plenara::TreeNode* node);
    void aboutToRemove(plenara::TreeNode* node);
    void removed();
    void changed(plenara::TreeNode* node);
    void aboutToReorder(plenara::TreeNode* parent);
    void reordered(plenara::TreeNode* parent);
    void aboutToReset();
    void reset();
    void selectionChanged(plenara::TreeNode* node);
    // A user expanded or collapsed a node (the view's own expand and collapse).
    void expandedByUser(plenara::TreeNode* node, bool expanded);

private:
    std::vector<TreeNode*>& siblings(TreeNode* parent);
    void sortChildren(TreeNode* parent);
    void destroy(TreeNode* node);

    QHash<QString, TreeNode*> m_byKey;
    std::vector<TreeNode*> m_top;
    TreeNode* m_selected = nullptr;
    bool m_topSorted = false;
};

// True when the design tree (app().tree unless one is given) has a node with the key.
bool NodeExists(const QString& key, const DesignTree* tree = nullptr);

} // namespace plenara
