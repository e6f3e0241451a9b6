#pragma once
// What a page shows where its records go, whatever its load came to: the waiting view, the
// records, the page's own view for "there are none", or the load's failure with "Retry". A load
// that failed or could not be read is never shown as "there are none": that would invite the
// user to create again what may well exist. Once records were shown, a later failed load keeps
// them (the page says why in its message bar).
//
// The empty view is marked as such (property "emptyState") and the failure as a load error
// ("loadError"), as emptyListView and RecordList mark theirs, so the whole-page checks can tell
// an empty page from a failed one.
#include <QStackedWidget>

class LoadFailedView;
class QLabel;
class QPushButton;

// The view of a load that failed (a LoadFailedView): a warning sign, the failure in the error
// colour and "Retry", marked as a load error.
LoadFailedView *failedView(const QString &text, QWidget *parent);

class LoadStates : public QStackedWidget {
    Q_OBJECT
public:
    LoadStates(QWidget *records, QWidget *empty, QWidget *parent = nullptr);

    void showLoading();
    // The records, or the empty view when there are none.
    void showRecords(bool any);
    // The failure with "Retry"; records already shown stay and this answers false.
    bool showFailed(const QString &text);
    bool hasRecords() const { return m_hasRecords; }

    const QLabel *errorText() const { return m_error; }
    QPushButton *retryButton() const { return m_retry; }

signals:
    void retryRequested();

private:
    QWidget *m_records;
    QWidget *m_empty;
    QWidget *m_loading;
    LoadFailedView *m_failed;
    const QLabel *m_error;
    QPushButton *m_retry;
    bool m_hasRecords = false;
};

// The property names the whole-page checks look for.
namespace loadstates {
inline constexpr const char *emptyMark = "emptyState";
inline constexpr const char *errorMark = "loadError";
}
