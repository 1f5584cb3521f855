#pragma once
// The job check (Verolan) without its window: the rules over the working rows, the
// title of a listed node, the window's height rule and the row to make current
// after a refresh.
//
// Only rules over columns that the program writes for that kind of node are
// applied; a rule over a column nothing writes would list every such node forever.
#include <QString>
#include <QVariant>
#include <vector>

namespace plenara {

class DesignTree;

// One listed node: its tree key and its line (title, " - ", the messages).
struct CheckEntry {
    QString key;
    QString text;
};

// The columns of a nodes row that the rules read.
struct CheckRow {
    QString tag;
    QVariant CFM, Length, ftgtel, Height, Type, Construction;
};

// The messages of the rules the row breaks, joined by ", "; empty when it breaks none.
QString CheckMessages(const CheckRow& row);

// The nodes of the open job that break a rule, ascending by Node. Titles come from
// the tree (app().tree unless one is given).
std::vector<CheckEntry> CheckJob(const DesignTree* tree = nullptr);

// The node's text, then ", in " and the text of each node above it up to its system
// (or the top of the tree); empty when the tree has no node with the key.
QString GenNodeTitle(const QString& key, const DesignTree* tree = nullptr);

// The window's outer height in twips for rows adding up to rowsTwips, with frame
// the part of the window outside the list (a negative frame counts 300).
int JobCheckHeight(int rowsTwips, int frameTwips);

// The row to make current again after a refresh: the previous row when it is above
// 0 and still in the list, else -1 (none).
int ReselectRow(int previousRow, int rowCount);

} // namespace plenara
