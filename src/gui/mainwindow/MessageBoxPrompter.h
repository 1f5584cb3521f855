#pragma once
// The prompter of the running program: message boxes and file dialogs.
#include "core/Prompter.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

namespace plenara {

class MessageBoxPrompter : public Prompter {
public:
    Answer ask(const QString& text, Buttons buttons, Icon icon) override;
    void showList(const QString& text, const QStringList& items, const QString& after, Icon icon) override;
    QString chooseFile(const QString& caption, const QString& folder, const QString& filter, bool save) override;
};

// A message with a list under it: the list takes the height the screen leaves and
// scrolls beyond it, so that the closing text and the OK button stay in view
// however many entries there are.
class ListNotice : public QDialog {
    Q_OBJECT
public:
    ListNotice(const QString& text, const QStringList& items, const QString& after, Icon icon,
               QWidget* parent = nullptr);
    QTextEdit* list() const { return m_list; }
    QLabel* afterLabel() const { return m_after; }
    QPushButton* okButton() const { return m_ok; }

private:
    void fitScreen();

    QTextEdit* m_list;
    QLabel* m_after;
    QPushButton* m_ok;
};

} // namespace plenara
