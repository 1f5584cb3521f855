#pragma once
// A page's status line: always two lines of text high, whether it says anything or
// not, so that the page never moves under the user's next click. A text too long
// for two lines ends in "…" and shows whole as the tooltip.
#include <QWidget>

namespace plenara {

class StatusLine : public QWidget {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    // The whole text; "\n" starts a new line.
    QString text() const { return m_text; }
    void setText(const QString& text);
    // What the line shows now: the text, or as much of it as fits and "…".
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    int lineHeight() const;
    int fullHeight() const; // two lines and the margins

    QString m_text;
    QStringList m_lines; // the lines shown
    bool m_elided = false;
};

} // namespace plenara
