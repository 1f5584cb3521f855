#pragma once
// The open job is the rows whose Job is 'working'; a saved job is the rows under its
// job number. These procedures build the design tree from the rows and move rows
// between the working job and saved jobs. They reach the windows only through
// app().tree, app().editors and app().prompter, so they run without any window.
#include <QColor>
#include <QString>

namespace plenara {

class Db;
class DesignTree;
class TreeNode;

// The look of a reloaded node of a kind: image key, text colour (invalid: the
// tree's default) and bold.
struct NodeLook {
    QString image;
    QColor color;
    bool bold = false;
};
NodeLook LookForTag(const QString& tag);

// True for "working" in any letter case: the open job's own key.
bool IsWorkingKey(const QString& job);

// The one job-number rule, applied by the job number box, SaveJob and the exit's Yes
// before anything is written. A number may not be blank, may not be "working" in
// any letter case, and may hold neither quote character nor a control character
// (a NUL would cut the number short in every message and statement that shows it).
enum class JobNumberFault { None, Blank, Reserved, Symbol };
JobNumberFault CheckJobNumber(const QString& number);
// The message of a fault; the empty text for None.
QString JobNumberMessage(JobNumberFault fault);
// tempjob holds 50 characters, counted as code points.
constexpr int JobNumberLength = 50;
// The number as the job number box holds it: its start of at most 50 code points
// that ends where a character the user sees ends.
QString CutJobNumber(const QString& number);
// More than the job number box holds.
bool JobNumberTooLong(const QString& number);
// The message of a number longer than the job number box holds, and what it keeps.
QString JobNumberCutMessage(const QString& number, const QString& kept);
// Shows that message when the number is longer than the box holds; nothing else.
// When the cut number is already another saved job's, the message says so too,
// unless tellTaken is false (the caller has said it).
void TellJobNumberCut(const QString& number, bool tellTaken = true);
// For a number about to go into the job number box: tells a cut as TellJobNumberCut
// does, and a number that another saved job already has, naming that job's customer.
void TellJobNumberTaken(const QString& number);
// The words of a number that another saved job already has, naming that job's
// customer (the empty text: it has none), and asking for a number of its own.
QString JobNumberTakenText(const QString& kept, const QString& customer);
// Their first sentence alone: "Job number X is already the number of another saved
// job, the job of customer Y."
QString JobNumberTakenFact(const QString& kept, const QString& customer);

// True when a saved job of this number exists that is not the open job itself: the
// saved job it was opened from or last saved to, none for a new job. Working rows
// that record none count as a new job's, whatever the job number box holds.
// Failures pass on.
bool IsAnotherSavedJob(const QString& number);
// The customer name of the saved job of this number; empty when it has none.
// Failures pass on.
QString SavedJobCustomer(const QString& number);
// The save's question before it replaces another saved job than the open one.
QString ReplaceAnotherJobQuestion(const QString& number, const QString& customer);
// True when the number passes. Otherwise shows the fault's message, empties the job
// number box for a refused symbol, selects the customer node, puts the focus into
// the box and gives false.
bool AcceptJobNumber(const QString& number);

// Builds the tree from scratch: the fixed top nodes, then either the job an
// interrupted run left open (after asking) or a fresh root with one system, written
// in one transaction with the removal of the rows declined.
void MakeTree();

// Opens a saved job (its rows replace the working rows, in one transaction), or with
// "working" rebuilds the tree from the working rows as they stand. A job that does
// not exist, or whose rows cannot replace the working rows, changes nothing and says so. Opening a saved job ends the load-program
// link; resuming sets CalorinTempJob from the working customer row. True when the
// tree was rebuilt.
bool LoadJob(const QString& job);
// The message of a saved job that could not replace the open one, given the
// failure's words (failureText).
QString JobNotOpenedText(const QString& job, const QString& reason);

// Saves the working rows under the number in the job number box, replacing that job
// whole or not at all. A number the job-number rule refuses, or a failing save of
// the editor on screen, stops it before anything is written. Replacing a saved job
// asks first; when that is another job than the one opened or last saved, the
// question names it and its customer, No the default. True when saved.
bool SaveJob();

// Adds under target a copy of every job table's source rows; only Job differs.
// Failures pass to the caller; callers hold the transaction.
void CopyJob(Db& db, const QString& source, const QString& target);
void CopyJob(const QString& source, const QString& target);

// Deletes the rows of one job from all five job tables (one transaction).
void DeleteJobRows(Db& db, const QString& job);

// True when the working job holds more than a fresh job: a customer row, rows in
// the other job tables, more node rows than the root with one default system, or a
// customer page that shows what its row does not hold yet.
bool WorkingJobHasWork();

// True when the open job holds work that its saved copy does not: an entry on a
// node page since the job was last opened or saved, a page that shows what its row
// does not hold yet, no job saved under the number in the job number box, or rows
// that differ from the rows saved under it in the tree's shape and names or in the
// other job tables. What a page or the reports work out and write again is no
// change. Database failures pass to the caller.
bool WorkingJobDiffersFromSaved();
// An entry on a node page was taken and written into the working rows.
void NoteJobEntry();

// Asks and starts a fresh job, without a load-program link: the working rows are
// replaced and their origin cleared in one transaction. A job database that cannot
// be written is told why, and the open job stays as it was.
void NewJob();

// The exit question. Sets cancel to keep the program running; otherwise the program
// ends through AppExit. When the open job cannot be read or written, the user is
// told why and asked whether to close anyway (No, the default, keeps the program
// and the page as they are); a program that must end whatever the answer (mayStay
// false) asks nothing then, and its working rows stay for the next start.
void CheckExit(bool& cancel, bool mayStay = true);

// Saves what the editor on screen shows (nothing while SuppressEvents is set).
// Failures of the customer page pass to the caller; false when a node page could
// not write its row (it logged why, and saveFailure() says it).
bool SaveActiveEditor();

} // namespace plenara
