/*
 * Builds the duct editor that owns a fitting family picked by its form name, and routes the
 * quantity box into that family. A typed quantity is checked, stored in the family, and saved at
 * once only for editors that write quantity rows, outside suppressed events and loading.
 */
#include "FittedDuctEditor.h"
#include "core/AppState.h"
#include "tree/TreeState.h"

namespace plenara {

FittedDuctEditor::FittedDuctEditor(const DuctEditorConfig& config, Writes quantityWrites)
    : DuctEditor(config), m_family(std::make_unique<FittingFamily>(*FamilyMember::of(config.formName), *this)),
      m_quantityWrites(quantityWrites)
{
    keep([this] { return m_family->quantity(); }, [this](const QString& q) { m_family->setQuantity(q); });
}

FittedDuctEditor::~FittedDuctEditor() = default;

QString FittedDuctEditor::quantityLabel() const
{
    QString box = m_family->member().quantityBox;
    // Every "(" is replaced, so "fpDS3(1)" becomes "fpDS3_Change(1)".
    return box.replace(QLatin1Char('('), QStringLiteral("_Change("));
}

void FittedDuctEditor::Quantity_Change(const QString& text)
{
    handle(
        quantityLabel(),
        [&] {
            RefuseNegative(text);
            RefuseAbove16Bit(text);
            m_family->setQuantity(Taken(text));
            if (m_quantityWrites == Writes::Rows && !treeState().SuppressEvents && !app().LoadingNode)
                SaveNode();
        },
        m_quantityWrites);
}

} // namespace plenara
