/*
 * Builds the modeless About dialog: a scaled tree icon, the title, version and maker, a link, the
 * support contacts, and the OK and System Info buttons. showAbout keeps a single dialog in a
 * static QPointer. Because the dialog deletes itself on close, the pointer then becomes null and
 * the next call builds a fresh one. StartSysInfo looks on the PATH for a system-information tool
 * and shows a message when none can be started.
 */
#include "About.h"
#include "DesignTreeModel.h"
#include "gui/common/ProductInfo.h"
#include "core/Prompter.h"
#include "core/Shell.h"
#include "core/Version.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace plenara {

namespace {
// Gives the label its own font at the given point size and weight, in place of the parent's.
QLabel* label(const QString& text, double points, bool bold, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    l->setFont(f);
    return l;
}
} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + ProgramTitle());
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* logo = new QLabel(this);
    logo->setAlignment(Qt::AlignCenter);
    // The house icon is taken at 16 pixels and scaled up to 64 with smoothing, keeping its aspect
    // ratio.
    logo->setPixmap(DesignTreeModel::iconFor(QStringLiteral("House")).pixmap(16).scaled(64, 64, Qt::KeepAspectRatio,
                                                                                         Qt::SmoothTransformation));
    layout->addWidget(logo);
    auto* title = label(ProgramTitle(), 36, true, this);
    title->setObjectName(QStringLiteral("lblTitle"));
    layout->addWidget(title);
    auto* version = label(VersionText(), 15.75, true, this);
    version->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(version);
    layout->addWidget(label(MakerName(), 15.75, true, this));
    // The href is only a marker. The activation handler ignores it and opens a data file through
    // the shell.
    auto* web = label(QStringLiteral("<a href=\"open\">%1</a>").arg(MakerWebAddress()), 12, true, this);
    web->setObjectName(QStringLiteral("Label2"));
    web->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(web, &QLabel::linkActivated, this, [] { ShellOpenDataFile(QStringLiteral("/Kestrum Software.url")); });
    layout->addWidget(web);
    layout->addWidget(label(SupportEmail(), 8.25, true, this));
    layout->addWidget(label(SupportPhone(), 8.25, true, this));
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    auto* description = new QLabel(QStringLiteral("Questions and comments: ") + SupportEmail(), this);
    description->setObjectName(QStringLiteral("lblDescription"));
    layout->addWidget(description);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* sys = new QPushButton(QStringLiteral("System Info..."), this);
    sys->setObjectName(QStringLiteral("cmdSysInfo"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(sys);
    layout->addLayout(buttons);
    // For a dialog made by showAbout, closing it also deletes it.
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    connect(sys, &QPushButton::clicked, this, [] { StartSysInfo(); });
}

frmAbout* frmAbout::showAbout(QWidget* parent)
{
    // Shared by every call. The QPointer turns null once the open dialog is deleted, so a closed
    // dialog is never shown again.
    static QPointer<frmAbout> box;
    if (!box) {
        // The first caller's parent becomes the parent of the dialog.
        box = new frmAbout(parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
    }
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}

QString frmAbout::SysInfoProgram()
{
    // The list order is the preference: the first name found on the PATH wins, and the empty text
    // means none was found.
    for (const char* name : {"hardinfo2", "hardinfo", "kinfocenter"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void frmAbout::StartSysInfo()
{
    try {
        const QString program = SysInfoProgram();
        // A program that is not found, a start that returns false, or any exception all lead to
        // the message below.
        if (!program.isEmpty() && CurrentShell().startProgram(program, {}))
            return;
    } catch (...) {
        // Whatever went wrong, the user hears only that the tool is not there.
    }
    Message(QStringLiteral("System Information Is Unavailable At This Time"), Icon::None);
}

} // namespace plenara
