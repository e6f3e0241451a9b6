#pragma once
// What the loyalty and voucher managers are both made of: a body that shows a progress
// indicator until the first load has ended, and the list of records (members, vouchers) with its
// search field and cards, which gives way to an empty state ("nothing yet" or "nothing found")
// or, when the load failed or could not be read, to its error with a way to try again, never to
// an empty state that invites creating what may already be there.
#include <QList>
#include <QStackedWidget>
#include <QStringList>
#include <functional>
#include "core/Json.h"

class CardDelegate;
class LoadFailedView;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class RecordTableModel;

namespace rewards {

// The loading indicator, then `content` once shown with showContent.
class LoadingBody : public QStackedWidget {
    Q_OBJECT
public:
    LoadingBody(QWidget *content, QWidget *parent);
    void showContent() { setCurrentIndex(1); }
    bool isLoading() const { return currentIndex() == 0; }
};

struct RewardListTexts {
    QString searchLabel;
    QString searchHint;
    QString listName;
    char32_t glyph = 0;
    QStringList noneYet;
    QStringList noneFound;
};

class RewardList : public QWidget {
    Q_OBJECT
public:
    // The records the search text shows, in their order.
    using Filter = std::function<QList<Json>(const QList<Json> &records, const QString &text)>;

    RewardList(RewardListTexts texts, RecordTableModel *model, CardDelegate *cards, Filter filter, QWidget *parent);

    QLineEdit *searchField() const { return m_search; }
    QListView *view() const { return m_view; }
    const QList<Json> &records() const { return m_records; }
    const QList<Json> &shown() const { return m_shown; }
    // The text standing in for the rows: an empty state or the load's error.
    QString emptyText() const;

    // The loaded records, shown through the search.
    void setRecords(QList<Json> records);
    // Records changed in place (points adjusted, a voucher deactivated): shown again.
    void editRecords(const std::function<void(QList<Json> &)> &edit);
    // The load failed: its error and "Retry" in place of the rows.
    void showFailure(const QString &text);

signals:
    void retryRequested();

private:
    void showShown();

    RewardListTexts m_texts;
    Filter m_filter;
    QList<Json> m_records;
    QList<Json> m_shown;
    QLineEdit *m_search;
    RecordTableModel *m_model;
    QListView *m_view;
    QStackedWidget *m_states;
    LoadFailedView *m_failed;
};

} // namespace rewards
