#pragma once
// The rows of table nodes behind the design tree: numbering, naming, creating,
// deleting and the look-ups that the tree commands, the sizing and the editors ask.
// All work on the open job (Job = 'working'). Keys are tree keys ("n12") or bare
// node numbers; the caller's key is never changed.
#include <QString>
#include <QVariant>
#include <optional>

namespace plenara {

class TreeNode;

// The node number in a key: one leading "n" removed.
QString StripN(const QString& key);
// The node number of a key as a number; a key that is no number raises an error.
int KeyNumber(const QString& key);

// The number for a new node: the largest Node of the open job plus one (1 in an
// empty job). No number when the job has none left (past 32767) or the look-up
// failed; the failure is logged and the caller must not add the node.
std::optional<int> GetNextNodeID();
// The same, throwing: the look-up's own failure, or err::NoNodeNumber when none is
// left, so that a command can say which.
int NextNodeID();

// Writes the working row of a tree node that was just added (its key, parent, tag,
// text and expanded state). False, logged, when the row could not be written.
bool AddNodeToDB(const TreeNode* node);
// The same, throwing the write's own failure for the command to tell.
void WriteNodeRow(const TreeNode* node);

// Deletes the rows of the node and of all its tree descendants (and a system's
// IVDSettings and IVDAreas rows) in one transaction. False, logged, on failure:
// then no row is deleted.
bool DeleteNodeFromDB(const TreeNode* node);
// The same, throwing the failure for the command to tell.
void DeleteNodeRows(const TreeNode* node);

// Node of the system above the node (the node's own number for a system); 0 when
// the key is "Text1" or "txtID", when the job has no rows, when the chain breaks,
// or when it is malformed (a cycle; logged).
int GetSystemID(const QString& key);
// Name of the system of a load-program node (CalorinDB, rows of the given job).
QString GetLoadSystemName(const QString& key, const QString& job);
QString GetLinkedSystemNode(const QString& key);
QString GetLinkedSystemName(const QString& key);
QString GetSystemCFM(const QString& key);
QString GetNodeTag(const QString& key);
QString GetNodeName(const QString& key);
// A node's name as a message or a log line gives it: the stored name without its
// leading and trailing blanks (a system's stored name ends in one); a blank within
// it ("ST- 01") stays, and so does the stored name.
QString ToldName(const QString& stored);

// roomnum for a new row of the tag under the parent (Null parent: the root, 0).
int GetNextRoomNum(const QString& tag, const QVariant& parentNode);
// "SR-03", "ST- 09", "RR-12", "RT- 01" ...; other tags give the empty text.
QString NodeNamePrefix(const QString& tag, int n);

// Upper bound of any walk up the parents: no job holds more nodes than this.
constexpr int MaxWalkSteps = 32768;

} // namespace plenara
