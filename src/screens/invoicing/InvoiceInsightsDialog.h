#pragma once
// A list's insights (invoices or quotations): the analytics card over every loaded row, quick
// questions and a free question for the assistant. Asking closes the dialog and reports the
// question as typed; an empty one leaves the dialog open.
#include <QDialog>
#include <functional>
#include <vector>
#include "core/Json.h"
#include "core/list/Rows.h"

class QLineEdit;
class QToolButton;

class InvoiceInsightsDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString &key)>;
    struct QuickQuestion {
        QString label;
        QString question;
        char32_t glyph;
    };
    struct Setup {
        QString title;
        std::vector<QuickQuestion> questions;
        QString insightsTitle;
        QString hint;
        list::Rows invoices;  // what the analytics card charts
        list::Rows quotes;
    };
    explicit InvoiceInsightsDialog(Setup setup, QWidget *parent = nullptr);
    // The invoice list's: its translated texts over its rows.
    static Setup invoiceSetup(list::Rows invoices, const Translate &translate);

    QLineEdit *questionField() const { return m_question; }
    QToolButton *sendButton() const { return m_send; }

signals:
    void questionAsked(const QString &question);

private:
    void ask(const QString &question);
    QLineEdit *m_question;
    QToolButton *m_send;
};
