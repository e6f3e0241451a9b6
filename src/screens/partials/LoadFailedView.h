#pragma once
// What a page or list shows in place of what it could not load: the load's error, in the error
// colour, and "Retry", never an empty state that invites creating the thing again.
#include <QWidget>

class QLabel;
class QPushButton;

class LoadFailedView : public QWidget {
    Q_OBJECT
public:
    explicit LoadFailedView(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    QPushButton *retryButton() const { return m_retry; }

signals:
    void retryRequested();

private:
    QLabel *m_error;
    QPushButton *m_retry;
};
