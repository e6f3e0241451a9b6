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

class QLabel;
class QPushButton;
class QVBoxLayout;

// The view of a load that failed: a warning sign, the failure in the error colour and "Retry",
// marked as a load error. A page may add its own controls under them: insert them into `layout`
// before its last item, the closing stretch.
struct FailedView {
    QWidget *view;
    QLabel *text;
    QPushButton *retry;
    QVBoxLayout *layout;
};
FailedView failedView(const QString &text, QWidget *parent);

// A line over a page that shows what this machine kept because the host could not be reached:
// the page says it is offline, why, and offers "Retry". Marked as a load error; hidden until
// shown.
struct OfflineNote {
    QWidget *view;
    QLabel *text;
    QPushButton *retry;
    void show(const QString &why) const;
};
OfflineNote offlineNote(QWidget *parent);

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

    QLabel *errorText() const { return m_error; }
    QPushButton *retryButton() const { return m_retry; }

signals:
    void retryRequested();

private:
    QWidget *m_records;
    QWidget *m_empty;
    QWidget *m_loading;
    QWidget *m_failed;
    QLabel *m_error;
    QPushButton *m_retry;
    bool m_hasRecords = false;
};

// The property names the whole-page checks look for.
namespace loadstates {
inline constexpr const char *emptyMark = "emptyState";
inline constexpr const char *errorMark = "loadError";
}
