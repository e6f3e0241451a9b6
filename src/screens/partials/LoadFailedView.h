#pragma once
// What a page shows where its content goes when a load failed (or its reply could not be read)
// and nothing was loaded before: the load's error and a button to try again. Never the page's
// empty state, which would invite the user to create again what may well exist.
//
//     m_failed = new LoadFailedView(stack);
//     connect(m_failed, &LoadFailedView::retryRequested, this, &Page::load);
//     ...
//     m_failed->setError(errorText(e));   // then show it in place of the rows
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

class LoadFailedView : public QWidget {
    Q_OBJECT
public:
    explicit LoadFailedView(QWidget *parent = nullptr);

    void setError(const QString &text);
    QString errorText() const;
    QPushButton *retryButton() const { return m_retry; }
    // Read only: its text is set through setError alone, which gives a screen reader the same words.
    const QLabel *errorLabel() const { return m_error; }
    // A page may add controls of its own under "Retry": insert them before the last item, the
    // closing stretch.
    QVBoxLayout *column() const { return m_column; }

signals:
    void retryRequested();

private:
    QLabel *m_error;
    QPushButton *m_retry;
    QVBoxLayout *m_column;
};
