#include "FittedDuctEditor.h"

namespace plenara {

FittedDuctEditor::FittedDuctEditor(const DuctEditorConfig& config)
    : DuctEditor(config), m_family(std::make_unique<FittingFamily>(*FamilyMember::of(config.formName), *this))
{
    keep([this] { return m_family->quantity(); }, [this](const QString& q) { m_family->setQuantity(q); });
}

FittedDuctEditor::~FittedDuctEditor() = default;

QString FittedDuctEditor::quantityLabel() const
{
    QString box = m_family->member().quantityBox;
    return box.replace(QLatin1Char('('), QStringLiteral("_Change("));
}

void FittedDuctEditor::Quantity_Change(const QString& text)
{
    // The quantity of the next fitting added; nothing is stored.
    handle(
        quantityLabel(),
        [&] {
            RefuseNegative(text);
            m_family->setQuantity(text);
        },
        Writes::Nothing);
}

} // namespace plenara
