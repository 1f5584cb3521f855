#include "PlaceholderPages.h"
#include "core/DesignTree.h"
#include "core/AppState.h"
#include "core/Numbers.h"
#include "core/NodeStore.h"
#include "core/Prompter.h"
#include "core/Trap.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plenara {

namespace {

QString captionOf(const QString& form)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("frmSystem"), QStringLiteral("System")},
        {QStringLiteral("frmTrunk"), QStringLiteral("Supply Trunk")},
        {QStringLiteral("frmRunout"), QStringLiteral("Supply Runout")},
        {QStringLiteral("frmreturntnk"), QStringLiteral("Return Trunk")},
        {QStringLiteral("frmReturnRout"), QStringLiteral("Return Runout")},
    };
    // An unknown form name is shown as the name itself.
    return captions.value(form, form);
}

QString tagOf(const QString& form)
{
    static const QHash<QString, QString> tags = {
        {QStringLiteral("frmSystem"), QStringLiteral("system")},
        {QStringLiteral("frmTrunk"), QStringLiteral("trunk")},
        {QStringLiteral("frmRunout"), QStringLiteral("runout")},
        {QStringLiteral("frmreturntnk"), QStringLiteral("returntnk")},
        {QStringLiteral("frmReturnRout"), QStringLiteral("ReturnRout")},
    };
    // An unknown form gives an empty tag.
    return tags.value(form);
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

NodeEditorPage::NodeEditorPage(const QString& formName, QWidget* parent)
    : EditorPage(formName, parent), m_id(new QLineEdit(QStringLiteral("txtID"), this))
{
    m_id->setObjectName(QStringLiteral("txtID"));
    m_id->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading(captionOf(formName), this));
    layout->addStretch(1);
}

bool NodeEditorPage::isDuctEditor() const
{
    // Every form but frmSystem counts as a duct editor.
    return formName() != QLatin1String("frmSystem");
}

QString NodeEditorPage::txtID() const
{
    return m_id->text();
}

void NodeEditorPage::LoadNode(QString& key)
{
    // The return trunk editor keeps what it shows while a remove is under way.
    if (formName() == QLatin1String("frmreturntnk") && app().RemovingItem)
        return;
    TrapVoid(formName(), QStringLiteral("LoadNode()"), [&] {
        {
            FlagGuard loading(app().LoadingNode);
            m_id->setText(key);
            DesignTree* tree = app().tree;
            TreeNode* node = tree ? tree->find(key) : nullptr;
            // frmSystem passes the node itself to setSorted; the other forms, except the return
            // trunk, pass the node's parent.
            if (node && formName() == QLatin1String("frmSystem"))
                tree->setSorted(node, true);
            else if (node && node->parent() && formName() != QLatin1String("frmreturntnk"))
                tree->setSorted(node->parent(), true);
        }
        // The duct editors end their load by writing the row again.
        if (isDuctEditor()) {
            // SaveNode returns at once for a duct editor while LoadingNode is set, so the flag is
            // guarded to false for this call.
            FlagGuard loaded(app().LoadingNode, false);
            SaveNode();
        }
    });
}

void NodeEditorPage::SaveNode()
{
    const QString key = txtID();
    if (key == QLatin1String("Text1") || key == QLatin1String("txtID") || app().RemovingItem)
        return;
    if (isDuctEditor() && app().LoadingNode)
        return;
    TrapVoid(formName(), QStringLiteral("SaveNode()"), [&] {
        // A node that has left the tree is never written back.
        TreeNode* node = app().tree ? app().tree->find(key) : nullptr;
        if (!node)
            return;
        // The numeric Node column comes from the key; a root node leaves parent an empty QVariant.
        const int number = KeyNumber(key);
        QVariant parent;
        if (node->parent())
            parent = KeyNumber(node->parent()->key());
        // The node's own tag wins; an empty one falls back to the form's tag.
        const QString tag = node->tag().isEmpty() ? tagOf(formName()) : node->tag();
        Db& db = app().JobDB;
        const int changed = db.exec(
            QStringLiteral("UPDATE nodes SET unsaved=0, Tag=?, Parent=? WHERE Job='working' AND Node=?"),
            {tag, parent, number});
        // Inserts only when the update touched no row. The bind order differs: Node, Parent, Tag
        // here, against Tag, Parent, Node above.
        if (changed == 0)
            db.exec(QStringLiteral("INSERT INTO nodes (Job, Node, Parent, Tag, unsaved) VALUES ('working', ?, ?, ?, 0)"),
                    {number, parent, tag});
    });
}

} // namespace plenara
