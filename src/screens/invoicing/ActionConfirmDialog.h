#pragma once
// The question an invoice action asks before it changes the document: a title, a sentence
// naming the document, the cancel and confirm buttons, and for a refund the reason field.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

struct ConfirmTexts {
    QString title;
    QString content;
    QString cancel;
    QString confirm;
    QString reasonLabel;
    bool asksReason = false;
    bool destructive = false;  // the confirm button in the error colour
};

class ActionConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit ActionConfirmDialog(const ConfirmTexts &texts, QWidget *parent = nullptr);
    QString reason() const;
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPlainTextEdit *reasonField() const { return m_reason; }

private:
    QPlainTextEdit *m_reason = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
