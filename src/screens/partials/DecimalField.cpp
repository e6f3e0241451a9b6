#include "screens/partials/DecimalField.h"

#include <QLineEdit>

namespace inventory {

DecimalFieldFormatter::DecimalFieldFormatter(QLineEdit *field, DecimalRule rule)
    : QObject(field), m_field(field), m_rule(rule), m_settled(field->text())
{
    field->setInputMethodHints(field->inputMethodHints() | Qt::ImhFormattedNumbersOnly);
    // For a user's edit Qt emits textEdited before textChanged, and that late textChanged still
    // carries the unfiltered text: the settled text is read back from the field instead.
    connect(field, &QLineEdit::textChanged, this, [this] { m_settled = m_field->text(); });
    connect(field, &QLineEdit::textEdited, this, &DecimalFieldFormatter::onEdited);
}

void DecimalFieldFormatter::onEdited(const QString &text)
{
    const EditValue typed = DecimalTextInputFormatter::keepPriceCharacters({text, m_field->cursorPosition()});
    // The rule never reads the cursor of the text before the edit.
    const EditValue result = m_rule({m_settled, 0}, typed);
    if (result.text != text)
        m_field->setText(result.text);
    m_field->setCursorPosition(result.cursor);
}

DecimalFieldFormatter *attachDecimalFormatter(QLineEdit *field, DecimalRule rule)
{
    return new DecimalFieldFormatter(field, rule);
}

} // namespace inventory
