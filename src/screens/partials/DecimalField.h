#pragma once
// Puts the price-field rule on a line edit: typed text keeps digits, "." and "," only, then the
// decimal rule rewrites it (one point, comma read as a point).
#include <QObject>
#include "core/DecimalTextInputFormatter.h"

class QLineEdit;

namespace inventory {

// How an edit turns the text before it into the text kept.
using DecimalRule = EditValue (*)(const EditValue &before, const EditValue &after);

class DecimalFieldFormatter : public QObject {
    Q_OBJECT
public:
    // Owned by the field; watches only the user's edits, not text set by the program.
    explicit DecimalFieldFormatter(QLineEdit *field, DecimalRule rule = &DecimalTextInputFormatter::formatEditUpdate);

private:
    void onEdited(const QString &text);
    QLineEdit *m_field;
    DecimalRule m_rule;
    QString m_settled;  // the text before the edit being handled
};

// Attaches the rule to the field and answers the watcher (owned by the field).
DecimalFieldFormatter *attachDecimalFormatter(QLineEdit *field,
                                              DecimalRule rule = &DecimalTextInputFormatter::formatEditUpdate);

} // namespace inventory
