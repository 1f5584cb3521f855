#pragma once
// The prompter of the running program: message boxes and file dialogs.
#include "core/Prompter.h"

namespace plenara {

class MessageBoxPrompter : public Prompter {
public:
    Answer ask(const QString& text, Buttons buttons, Icon icon) override;
    QString chooseFile(const QString& caption, const QString& folder, const QString& filter, bool save) override;
};

} // namespace plenara
