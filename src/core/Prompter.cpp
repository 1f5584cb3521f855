#include "Prompter.h"
#include "AppState.h"

namespace plenara {

void Message(const QString& text, Icon icon)
{
    if (Prompter* p = app().prompter)
        p->ask(text, Buttons::Ok, icon);
}

Answer Ask(const QString& text, Buttons buttons, Icon icon)
{
    if (Prompter* p = app().prompter)
        return p->ask(text, buttons, icon);
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

} // namespace plenara
