#include "NameListEditor.h"
#include "SetupSettings.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Prompter.h"

#include <algorithm>
#include <exception>

namespace plenara {

const std::array<NameListChoice, 5>& NameListChoices()
{
    static const std::array<NameListChoice, 5> choices = {{
        {"Return Runout", "ReturnRout"},
        {"Return Trunk", "returntnk"},
        {"System", "system"},
        {"Supply Trunk", "trunk"},
        {"Supply Runout", "runout"},
    }};
    return choices;
}

QStringList ReadNameList(const QString& table)
{
    QStringList out;
    for (const Row& r : app().NamesDB.rows(QStringLiteral("SELECT Name FROM %1 ORDER BY roworder").arg(quoteId(table))))
        out << r.value(0).toString();
    return out;
}

void SaveNameList(const QString& table, const QStringList& names)
{
    Db& db = app().NamesDB;
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM %1").arg(quoteId(table)));
    const QString insert = QStringLiteral("INSERT INTO %1 (roworder, Name) VALUES (?, ?)").arg(quoteId(table));
    for (int i = 0; i < names.size(); ++i)
        db.exec(insert, {i + 1, names[i]});
    tx.commit();
}

QString NameListEditor::table() const
{
    return QString::fromLatin1(NameListChoices()[m_list].table);
}

void NameListEditor::choose(int index)
{
    if (index < 0 || index >= int(NameListChoices().size()))
        return;
    m_list = index;
    m_names.clear();
    m_current = 0;
    m_names = ReadNameList(table());
    if (!m_names.isEmpty())
        setCurrentRow(1);
}

void NameListEditor::refill()
{
    m_names = ReadNameList(table());
    m_current = std::min(m_current, int(m_names.size()));
}

void NameListEditor::setCurrentRow(int row)
{
    m_current = row >= 1 && row <= int(m_names.size()) ? row : 0;
    nameText = m_current > 0 ? m_names[m_current - 1] : QString();
}

bool NameListEditor::save(const QStringList& names, int current, const QString& label)
{
    try {
        SaveNameList(table(), names);
    } catch (const std::exception& e) {
        LogSetupFailure(label);
        Message(QStringLiteral("The list was not changed: %1.").arg(FailureReason(e)), Icon::Exclamation);
        try {
            refill();
        } catch (const std::exception&) {
            LogSetupFailure(label);
        }
        return false;
    }
    m_names = names;
    m_current = current;
    return true;
}

bool NameListEditor::moveUp()
{
    if (m_current < 2 || m_current > int(m_names.size()))
        return false;
    QStringList names = m_names;
    names.swapItemsAt(m_current - 1, m_current - 2);
    return save(names, m_current - 1, QStringLiteral("vaBtn1_Click(2)"));
}

bool NameListEditor::moveDown()
{
    if (m_current < 1 || m_current >= int(m_names.size()))
        return false;
    QStringList names = m_names;
    names.swapItemsAt(m_current - 1, m_current);
    return save(names, m_current + 1, QStringLiteral("vaBtn1_Click(3)"));
}

bool NameListEditor::add()
{
    if (nameText.isEmpty()) {
        Message(QStringLiteral("The name cannot be blank!"), Icon::Exclamation);
        return false;
    }
    return save(m_names + QStringList{nameText}, m_current, QStringLiteral("vaBtn1_Click(4)"));
}

bool NameListEditor::update()
{
    if (m_current < 1) {
        Message(QStringLiteral("You must select a row to update!"), Icon::Exclamation);
        return false;
    }
    if (nameText.isEmpty()) {
        Message(QStringLiteral("The name cannot be blank!"), Icon::Exclamation);
        return false;
    }
    QStringList names = m_names;
    names[m_current - 1] = nameText;
    if (!save(names, m_current, QStringLiteral("vaBtn1_Click(5)")))
        return false;
    Message(QStringLiteral("Database Updated Successfully."), Icon::None);
    return true;
}

bool NameListEditor::remove()
{
    if (m_current < 1) {
        Message(QStringLiteral("You must select a row to update!"), Icon::Exclamation);
        return false;
    }
    QStringList names = m_names;
    names.removeAt(m_current - 1);
    const int current = std::min(m_current, int(names.size()));
    if (!save(names, current, QStringLiteral("vaBtn1_Click(6)")))
        return false;
    // The row that takes the deleted one's place is the one selected now.
    setCurrentRow(current);
    return true;
}

} // namespace plenara
