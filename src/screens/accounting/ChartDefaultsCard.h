#pragma once
// The last step of the set-up: the organisation's currency, default taxes and accounts and the
// end of its financial year, started from what is stored and the host's suggestions, saved once
// all six are chosen. The card edits the page's form through `changed`; it never sends itself.
#include <QFrame>
#include <functional>
#include "core/Json.h"
#include "core/accounting/ChartSetup.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace chartsetup {

class DefaultsCard : public QFrame {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString &)>;
    DefaultsCard(const Json &form, const accounting::setup::OwnLists &own, const QString &country, const Translate &tr,
                 QWidget *parent = nullptr);

    const Json &form() const { return m_form; }
    QLineEdit *currencyField() const { return m_currency; }
    QToolButton *currencyButton() const { return m_pickCurrency; }
    QComboBox *box(const char *key) const;
    QLineEdit *yearEndField() const { return m_yearEnd; }
    QToolButton *yearEndButton() const { return m_pickYearEnd; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *statusLine() const { return m_status; }

    void setValue(const QString &key, const QString &value);
    void pickCurrency();
    void pickYearEnd();

signals:
    void formChanged(const Json &form);
    void saveRequested();

private:
    void showForm();
    Translate m_tr;
    QString m_country;
    Json m_form;
    QLineEdit *m_currency;
    QLabel *m_currencyHelp;
    QToolButton *m_pickCurrency;
    QList<QPair<QString, QComboBox *>> m_boxes;
    QLineEdit *m_yearEnd;
    QToolButton *m_pickYearEnd;
    QLabel *m_status;
    QWidget *m_saveRow;
    QPushButton *m_save;
};

} // namespace chartsetup
