#pragma once
// A page of the editor area: a widget that offers the editor contract.
#include "core/Editor.h"

#include <QWidget>

namespace plenara {

class EditorPage : public QWidget, public Editor {
    Q_OBJECT
public:
    explicit EditorPage(const QString& formName, QWidget* parent = nullptr);
    QString formName() const override { return m_formName; }

private:
    QString m_formName;
};

} // namespace plenara
