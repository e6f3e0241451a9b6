#pragma once
// Puts the price-field rule on a line edit: typed text keeps digits, "." and "," only, then the
// decimal rule rewrites it (one point, comma read as a point).
#include <QObject>
#include "core/DecimalTextInputFormatter.h"

class QLineEdit;

namespace inventory {

class DecimalFieldFormatter : public QObject {
    Q_OBJECT
public:
    // Owned by the field; watches only the user's edits, not text set by the program.
    explicit DecimalFieldFormatter(QLineEdit *field);

private:
    void onEdited(const QString &text);
    QLineEdit *m_field;
    QString m_settled;  // the text before the edit being handled
};

// Attaches the rule to the field and answers the watcher (owned by the field).
DecimalFieldFormatter *attachDecimalFormatter(QLineEdit *field);

} // namespace inventory
