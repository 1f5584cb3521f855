#pragma once
// frameProgress: the panel that covers the backup and restore dialogs while the
// archive component works, with the step text, the file in hand, the overall count
// and the progress bar.
#include <QWidget>

class QLabel;
class QProgressBar;

namespace plenara {

class ProgressPanel : public QWidget {
    Q_OBJECT
public:
    ProgressPanel(const QString& title, QWidget* parent = nullptr);

    void setStep(const QString& text);
    // AZip_FileStatus: the file being processed.
    void fileStatus(const QString& name);
    // AZip_GlobalStatus: "<done> of <total> completed." and the bar.
    void globalStatus(qint64 total, qint64 done, int percent);

    QLabel* label(int index) const { return m_labels[index]; }
    QProgressBar* bar() const { return m_bar; }

private:
    QLabel* m_labels[4];
    QProgressBar* m_bar;
};

} // namespace plenara
