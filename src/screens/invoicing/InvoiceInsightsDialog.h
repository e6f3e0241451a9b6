#pragma once
// The invoice list's insights: the analytics card over every loaded row, quick questions and a
// free question for the assistant. Asking closes the dialog and reports the question.
#include <QDialog>
#include <functional>
#include <vector>
#include "core/Json.h"

class QLineEdit;
class QToolButton;

class InvoiceInsightsDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString &key)>;
    InvoiceInsightsDialog(std::vector<Json> invoices, const Translate &translate, QWidget *parent = nullptr);

    QLineEdit *questionField() const { return m_question; }
    QToolButton *sendButton() const { return m_send; }

signals:
    void questionAsked(const QString &question);

private:
    void ask(const QString &question);
    QLineEdit *m_question;
    QToolButton *m_send;
};
