/*
 * Builds the frameless splash window: a black form filled by a raised grey panel holding two tree
 * icons, the product name, the version, the maker lines and a progress bar. The window is centred
 * on its screen's available area. Name and version are read once at construction, and the
 * accessors return those copies.
 */
#include "Splash.h"
#include "DesignTreeModel.h"
#include "gui/common/ProductInfo.h"
#include "core/Prompter.h"
#include "core/Version.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace plenara {

namespace {
QLabel* label(const QString& text, double points, const QColor& color, QWidget* parent)
{
    // Each label is bold Arial at the given point size, coloured through the palette's WindowText
    // role.
    auto* l = new QLabel(text, parent);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QLabel* picture(const QString& imageKey, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setAlignment(Qt::AlignCenter);
    // The tree icon is taken at 16 px and scaled up to size, keeping its aspect ratio with smooth
    // filtering.
    l->setPixmap(DesignTreeModel::iconFor(imageKey).pixmap(16).scaled(size, size, Qt::KeepAspectRatio,
                                                                        Qt::SmoothTransformation));
    return l;
}
} // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_pb(new QProgressBar(this)),
      m_product(ProgramTitle()), m_version(VersionText())
{
    setObjectName(QStringLiteral("frmSplash"));
    // Without auto-fill, the palette's black Window colour would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setFixedSize(492, 285); // 7380 x 4275 twips

    // A raised panel fills the black form but for a thin border.
    auto* outer = new QVBoxLayout(this);
    // The 4 px margins leave the black form showing as a border around the panel.
    outer->setContentsMargins(4, 4, 4, 4);
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    panel->setPalette(QPalette(QColor(212, 208, 200)));
    outer->addWidget(panel);
    auto* grid = new QGridLayout(panel);
    grid->addWidget(picture(QStringLiteral("House"), 96, panel), 0, 0);
    grid->addWidget(picture(QStringLiteral("maintrunk"), 96, panel), 0, 1);
    auto* name = label(m_product, 36, Qt::black, panel);
    name->setObjectName(QStringLiteral("lblProductName"));
    name->setAlignment(Qt::AlignCenter);
    // Name and version span both columns, under the two pictures.
    grid->addWidget(name, 1, 0, 1, 2);
    auto* version = label(m_version, 15.75, Qt::black, panel);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    grid->addWidget(version, 2, 0, 1, 2);
    auto* left = new QVBoxLayout;
    auto* company = label(MakerName(), 12, QColor(0, 0, 128), panel);
    company->setObjectName(QStringLiteral("lblCompany"));
    left->addWidget(company);
    left->addWidget(label(QStringLiteral("All rights reserved."), 12, QColor(128, 0, 0), panel));
    // Row 3 puts the maker lines on the left and the loading text with the progress bar on the
    // right.
    grid->addLayout(left, 3, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(label(QStringLiteral("Loading..."), 12, Qt::black, panel));
    m_pb->setObjectName(QStringLiteral("pb"));
    m_pb->setTextVisible(false);
    m_pb->setFixedSize(305, 25); // 4575 x 375 twips
    right->addWidget(m_pb);
    grid->addLayout(right, 3, 1);

    // When no screen is known, the splash keeps its default position.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

QString frmSplash::productName() const
{
    return m_product;
}

QString frmSplash::versionText() const
{
    return m_version;
}

} // namespace plenara
