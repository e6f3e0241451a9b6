#pragma once
// The desktop's share facility: a small dialog that copies the text, saves a copy of the file
// or opens the mail client with the text. It answers whether the user shared anything, so a
// page never says something was shared when the dialog was only closed.
#include <QDialog>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;

class ShareDialog : public QDialog {
    Q_OBJECT
public:
    ShareDialog(QString subject, QString text, std::optional<QString> filePath, QWidget *parent = nullptr);

    bool shared() const { return m_shared; }
    std::optional<QString> filePath() const { return m_file; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *saveButton() const { return m_save; }  // null without a file
    QPushButton *mailButton() const { return m_mail; }

private:
    QCoro::Task<void> saveCopy();
    void finishWith(bool shared);

    QString m_subject;
    QString m_text;
    std::optional<QString> m_file;
    bool m_shared = false;
    QPushButton *m_copy = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_mail = nullptr;
};

// Opens the dialog and waits for it: true when the text was copied, the file saved or the mail
// client opened.
QCoro::Task<bool> shareThroughDialog(QWidget *parent, QString subject, QString text,
                                     std::optional<QString> filePath = std::nullopt);
