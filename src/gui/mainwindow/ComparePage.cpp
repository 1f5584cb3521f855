/*
 * Builds the information page as a column of centred, word-wrapped labels between two equal
 * stretches, so the block of text stays in the middle of the page at any height. The version label
 * is kept so that shownVersion can read back the text the page shows. Key presses and releases are
 * accepted here and go no further.
 */
#include "ComparePage.h"
#include "gui/common/ProductInfo.h"
#include "core/Version.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace plenara {

namespace {
// The label belongs to parent. A default (invalid) colour leaves the palette as it is; only a
// valid colour replaces the text colour.
QLabel* line(const QString& text, double points, bool bold, QWidget* parent, const QColor& color = {})
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    l->setFont(f);
    if (color.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
    }
    return l;
}
} // namespace

frmCompare::frmCompare(QWidget* parent) : EditorPage(QStringLiteral("frmCompare"), parent)
{
    setWindowTitle(QStringLiteral("Compare Systems"));
    auto* layout = new QVBoxLayout(this);
    // This stretch and the one at the end are equal, so the free height is split evenly above and
    // below the text.
    layout->addStretch(1);
    layout->addWidget(line(MakerName(), 14.25, false, this));
    layout->addWidget(line(QStringLiteral("Plenara"), 24, false, this));
    m_version = line(versionLine(), 14.25, false, this);
    layout->addWidget(m_version);
    layout->addWidget(line(QStringLiteral("For technical support:"), 14.25, false, this));
    layout->addWidget(line(QStringLiteral("Email ") + SupportEmail() + QStringLiteral(" anytime"), 15.75, true, this,
                           QColor(0, 0, 255)));
    layout->addWidget(line(SupportPhone(), 14.25, false, this));
    layout->addWidget(line(QStringLiteral("Please check for updates frequently! We are constantly striving to improve "
                                          "our software and offer additional features. Choose Check for Updates in the "
                                          "Help menu to see what is new."),
                           15.75, false, this));
    layout->addWidget(line(QStringLiteral("Please send your suggestions and comments to ") + SupportEmail() +
                               QStringLiteral("."),
                           15.75, false, this));
    layout->addStretch(1);
}

QString frmCompare::versionLine()
{
    // Each arg fills the lowest remaining placeholder, so the three numbers land in order: major
    // 3, minor 2 and revision 5 give "Version 3.2, revision 5".
    return QStringLiteral("Version %1.%2, revision %3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

QString frmCompare::shownVersion() const
{
    return m_version->text();
}

void frmCompare::keyPressEvent(QKeyEvent* event)
{
    // Accepting the event keeps it from passing on to the parent widgets.
    event->accept();
}

void frmCompare::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

} // namespace plenara
