#pragma once
// A drop-down of the duct pages whose texts are never cut unseen: the open list is
// as wide as its longest item (within the screen), and a closed box too narrow for
// its text shows it cut with "…" and the whole text as its tooltip. An editable box
// shows its whole text while it has the focus.
#include <QComboBox>

class QPaintEvent;

namespace plenara {

class DropDown : public QComboBox {
    Q_OBJECT
public:
    // An editable box takes typing (or, read-only, a text its list may not hold).
    explicit DropDown(QWidget* parent = nullptr, bool editable = false);

    // The text as the closed box shows it now.
    QString shownText() const;

    void showPopup() override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    friend class ShownLineEdit;
    // The width the closed box has for its text.
    int textRoom() const;
    void syncToolTip();
};

} // namespace plenara
