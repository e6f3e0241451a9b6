#include "screens/partials/DecimalField.h"

#include <QLineEdit>

namespace inventory {

DecimalFieldFormatter::DecimalFieldFormatter(QLineEdit *field)
    : QObject(field), m_field(field), m_current(field->text())
{
    field->setInputMethodHints(field->inputMethodHints() | Qt::ImhFormattedNumbersOnly);
    // textChanged comes before textEdited, so the text before a user's edit is the one that
    // textChanged replaced; text the program sets counts as well.
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_before = m_current;
        m_current = text;
    });
    connect(field, &QLineEdit::textEdited, this, &DecimalFieldFormatter::onEdited);
}

void DecimalFieldFormatter::onEdited(const QString &text)
{
    const EditValue typed = DecimalTextInputFormatter::keepPriceCharacters({text, m_field->cursorPosition()});
    // The rule never reads the cursor of the text before the edit.
    const EditValue result = DecimalTextInputFormatter::formatEditUpdate({m_before, 0}, typed);
    if (result.text != text)
        m_field->setText(result.text);
    m_field->setCursorPosition(result.cursor);
}

DecimalFieldFormatter *attachDecimalFormatter(QLineEdit *field) { return new DecimalFieldFormatter(field); }

} // namespace inventory
