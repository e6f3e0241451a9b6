#pragma once
// A strip across a page that shows what this machine kept because the host could not be read
// (the restaurant's floors and tables, the settings kept on this machine when the account could
// not be read): it says so, why, and offers to try again. It counts as the page's load error.
#include <QFrame>

class QLabel;
class QPushButton;

class OfflineNote : public QFrame {
    Q_OBJECT
public:
    explicit OfflineNote(QWidget *parent = nullptr);

    // Shown with the text; hidden again once the host answers.
    void showText(const QString &text);
    void clear() { hide(); }
    QString text() const;
    QPushButton *retryButton() const { return m_retry; }

signals:
    void retryRequested();

private:
    QLabel *m_text;
    QPushButton *m_retry;
};
