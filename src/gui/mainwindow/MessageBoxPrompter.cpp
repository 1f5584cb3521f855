#include "MessageBoxPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace plenara {

Answer MessageBoxPrompter::ask(const QString& text, Buttons buttons, Icon icon)
{
    QMessageBox::Icon i = QMessageBox::NoIcon;
    switch (icon) {
    case Icon::None: i = QMessageBox::NoIcon; break;
    case Icon::Information: i = QMessageBox::Information; break;
    case Icon::Exclamation: i = QMessageBox::Warning; break;
    case Icon::Question: i = QMessageBox::Question; break;
    case Icon::Critical: i = QMessageBox::Critical; break;
    }
    QMessageBox::StandardButtons b = QMessageBox::Ok;
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok: break;
    case Buttons::YesNo: b = QMessageBox::Yes | QMessageBox::No; escape = QMessageBox::No; break;
    case Buttons::YesNoCancel:
        b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    case Buttons::OkCancel:
        b = QMessageBox::Ok | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    }
    QMessageBox box(i, ProgramTitle(), text, b, QApplication::activeWindow());
    box.setEscapeButton(escape);
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

QString MessageBoxPrompter::chooseFile(const QString& caption, const QString& folder, const QString& filter, bool save)
{
    QWidget* parent = QApplication::activeWindow();
    return save ? QFileDialog::getSaveFileName(parent, caption, folder, filter)
                : QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

} // namespace plenara
