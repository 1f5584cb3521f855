/*
 * Applies per-tag rules to the job's working rows and lists each node that breaks one, with its
 * tree title. CheckJob reads the rows in one query, fills a CheckRow for each and passes it to
 * CheckMessages, which joins the broken rules' messages. A node without messages is skipped; the
 * rest get their title from GenNodeTitle over the given tree or app().tree. JobCheckHeight and
 * ReselectRow are plain arithmetic for the window.
 */
#include "JobCheck.h"
#include "core/AppState.h"
#include "core/DesignTree.h"
#include "core/Errors.h"
#include "core/TextTests.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"

#include <QSqlError>
#include <QSqlQuery>

namespace plenara {

namespace {

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

bool zero(const QVariant& v)
{
    return LeadingNumber(v) == 0;
}

bool typeTestFails(const CheckRow& r)
{
    return zero(r.Type) || !AllPartsFilled(text(r.Construction));
}

void append(QString& messages, const QString& message)
{
    // When messages is empty, messages + ", " equals ", " and BlankIfEqual blanks it, so no
    // separator leads: "" then "a" gives "a", and "a" then "b" gives "a, b".
    messages = BlankIfEqual(messages + QStringLiteral(", "), QStringLiteral(", ")) + message;
}

// A value too large a number to hold is not missing: it is told as such, never as 0.
void checkValue(QString& messages, const QVariant& v, const QString& missing, const QString& what)
{
    if (PastDouble(v))
        append(messages, what + QStringLiteral(" is too large a number to hold"));
    else if (zero(v))
        append(messages, missing);
}

} // namespace

QString CheckMessages(const CheckRow& r)
{
    QString m;
    // Tags compare with their letter case, as the tree's tags do.
    if (r.tag == QLatin1String("system")) {
        checkValue(m, r.CFM, QStringLiteral("System Blower CFM is 0"), QStringLiteral("System Blower CFM"));
    } else if (r.tag == QLatin1String("trunk")) {
        checkValue(m, r.Length, QStringLiteral("no length specified"), QStringLiteral("length"));
        checkValue(m, r.ftgtel, QStringLiteral("no width specified"), QStringLiteral("fitting TEL"));
        checkValue(m, r.Height, QStringLiteral("no height specified"), QStringLiteral("Total Trunk TEL"));
    } else if (r.tag == QLatin1String("runout")) {
        if (typeTestFails(r))
            append(m, QStringLiteral("no runout type selected"));
    } else if (r.tag == QLatin1String("returntnk")) {
        if (typeTestFails(r))
            append(m, QStringLiteral("no returntnk type selected"));
        checkValue(m, r.Length, QStringLiteral("no length specified"), QStringLiteral("length"));
        checkValue(m, r.ftgtel, QStringLiteral("no width specified"), QStringLiteral("fitting TEL"));
    } else if (r.tag == QLatin1String("ReturnRout")) {
        // Every return runout takes the type rule: nothing writes isNFRC.
        if (typeTestFails(r))
            append(m, QStringLiteral("no ReturnRout type selected"));
        checkValue(m, r.ftgtel, QStringLiteral("no width specified"), QStringLiteral("fitting TEL"));
    }
    return m;
}

std::vector<CheckEntry> CheckJob(const DesignTree* tree)
{
    if (!tree)
        tree = app().tree;
    QSqlQuery q(app().JobDB.handle());
    q.setForwardOnly(true);
    // The first placeholder is Job and the next five are the tags; the bind loop below must keep
    // that order.
    const QString sql = QStringLiteral(
        "SELECT Node, Tag, CFM, Length, ftgtel, Height, \"Type\", Construction FROM nodes "
        "WHERE Job=? AND Tag IN (?,?,?,?,?) ORDER BY Node, Parent");
    if (!q.prepare(sql))
        RaiseSqlError(q.lastError(), sql);
    for (const char* v : {"working", "system", "trunk", "runout", "returntnk", "ReturnRout"})
        q.addBindValue(QString::fromLatin1(v));
    if (!q.exec())
        RaiseSqlError(q.lastError(), sql);
    std::vector<CheckEntry> out;
    // Reused across rows; every field is assigned again for each row.
    CheckRow r;
    while (q.next()) {
        r.tag = q.value(1).toString();
        r.CFM = q.value(2);
        r.Length = q.value(3);
        r.ftgtel = q.value(4);
        r.Height = q.value(5);
        r.Type = q.value(6);
        r.Construction = q.value(7);
        const QString messages = CheckMessages(r);
        if (messages.isEmpty())
            continue;
        // The key is "n" followed by the Node number, the form GenNodeTitle looks up in the tree.
        const QString key = QStringLiteral("n") + q.value(0).toString();
        out.push_back({key, GenNodeTitle(key, tree) + QStringLiteral(" - ") + messages});
    }
    // next() also stops on a read error; this check raises it instead of returning a shortened
    // list.
    if (q.lastError().isValid())
        RaiseSqlError(q.lastError(), sql);
    return out;
}

QString GenNodeTitle(const QString& key, const DesignTree* tree)
{
    if (!tree)
        tree = app().tree;
    if (!NodeExists(key, tree))
        return {};
    const TreeNode* node = tree->find(key);
    QString title = ToldName(node->text());
    // The tag is tested before moving up, so the system's own text is the last one added: runout R
    // under trunk T in system S gives "R, in T, in S"; at most MaxWalkSteps parents are visited.
    for (int steps = 0; node->parent() && steps < MaxWalkSteps; ++steps) {
        if (node->tag() == QLatin1String("system"))
            break;
        node = node->parent();
        title += QStringLiteral(", in ") + ToldName(node->text());
    }
    return title;
}

int JobCheckHeight(int rowsTwips, int frameTwips)
{
    // Example: rows of 1200 with a frame of -1 (counted as 300) give 1560; rows of 2500 or more
    // are capped, so rows of 3000 with a frame of 400 give 2900.
    if (frameTwips < 0)
        frameTwips = 300;
    return rowsTwips >= 2500 ? frameTwips + 2500 : rowsTwips + frameTwips + 60;
}

int ReselectRow(int previousRow, int rowCount)
{
    // Row 0 is never reselected; with 3 rows, previous row 3 is past the end and gives -1.
    return previousRow > 0 && previousRow < rowCount ? previousRow : -1;
}

} // namespace plenara
