/*
 * Routes the shorthands to the prompter held in the application state. With none plugged in they
 * show nothing, and Ask answers No for Yes/No boxes, else Cancel.
 */
#include "Prompter.h"
#include "AppState.h"

namespace plenara {

void Message(const QString& text, Icon icon)
{
    if (Prompter* p = app().prompter)
        p->ask(text, Buttons::Ok, icon);
}

QString Prompter::ListMessageText(const QString& text, const QStringList& items, const QString& after)
{
    // An empty list still leaves the blank line after the text.
    QString out = text + QStringLiteral("\r\n\r\n") + items.join(QStringLiteral("\r\n"));
    if (!after.isEmpty())
        out += QStringLiteral("\r\n\r\n") + after;
    return out;
}

void MessageList(const QString& text, const QStringList& items, const QString& after, Icon icon)
{
    if (Prompter* p = app().prompter)
        p->showList(text, items, after, icon);
}

Answer Ask(const QString& text, Buttons buttons, Icon icon)
{
    if (Prompter* p = app().prompter)
        return p->ask(text, buttons, icon);
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::No : Answer::Cancel;
}

} // namespace plenara
