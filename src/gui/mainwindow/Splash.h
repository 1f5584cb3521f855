#pragma once
// frmSplash: on screen while the program starts; the main window's load advances
// its progress bar and closes it.
#include <QWidget>

class QProgressBar;

namespace plenara {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    QProgressBar* pb() const { return m_pb; }
    QString productName() const;
    QString versionText() const;

private:
    QProgressBar* m_pb;
    QString m_product, m_version;
};

} // namespace plenara
