#pragma once
// Every message box, question and file choice goes through the prompter. The
// windows implement it with QMessageBox and friends; tests script the answers.
#include <QString>
#include <QStringList>

namespace plenara {

enum class Icon { None, Information, Exclamation, Question, Critical };
// YesNoDefaultNo: Yes and No with No the default button, for a question whose Yes
// gives up something.
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel, YesNoDefaultNo };
enum class Answer { Ok, Yes, No, Cancel };

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a message (caption: the program's title) and returns the button chosen;
    // closing the box without a choice answers Cancel (or No for Yes/No boxes).
    virtual Answer ask(const QString& text, Buttons buttons, Icon icon) = 0;
    // A message with a list that may be long (one entry a line) and a closing text
    // after it, with the OK button; the windows let the list scroll where the screen
    // has no room for it. By default one message of the three joined.
    virtual void showList(const QString& text, const QStringList& items, const QString& after, Icon icon)
    {
        ask(ListMessageText(text, items, after), Buttons::Ok, icon);
    }
    // The three as one message: the text, a blank line, the entries, a blank line and
    // the closing text (left out when empty).
    static QString ListMessageText(const QString& text, const QStringList& items, const QString& after);
    // A file to open or to save, or the empty text when the user cancels.
    virtual QString chooseFile(const QString& caption, const QString& folder, const QString& filter, bool save)
    {
        Q_UNUSED(caption) Q_UNUSED(folder) Q_UNUSED(filter) Q_UNUSED(save)
        return {};
    }
};

// The program's title, the caption of every message box.
inline QString ProgramTitle() { return QStringLiteral("Plenara"); }

// Shorthands; with no prompter plugged in they answer as if the user closed the box.
void Message(const QString& text, Icon icon = Icon::None);
void MessageList(const QString& text, const QStringList& items, const QString& after, Icon icon = Icon::None);
Answer Ask(const QString& text, Buttons buttons = Buttons::YesNo, Icon icon = Icon::Question);

} // namespace plenara
