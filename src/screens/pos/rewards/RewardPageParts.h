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
#include "core/list/Rows.h"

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
    // Whether a record shows for the search text.
    using Match = std::function<bool(const Json &record, const QString &text)>;

    RewardList(RewardListTexts texts, RecordTableModel *model, CardDelegate *cards, Match match, QWidget *parent);

    QLineEdit *searchField() const { return m_search; }
    QListView *view() const { return m_view; }
    // The records, kept once, in the model; the search shows some of them.
    int count() const;
    // The records as the model holds them, for a walk over them.
    const list::Rows &rows() const;
    // Copies of the records (all of them, or those the search shows, in their order): for the
    // checks after a write, never for drawing.
    QList<Json> records() const;
    QList<Json> shown() const;
    // The text standing in for the rows: an empty state or the load's error.
    QString emptyText() const;

    // The loaded records, shown through the search.
    void setRecords(list::Rows records);
    // Records changed in place (points adjusted, a voucher deactivated): shown again.
    void editRecords(const std::function<void(QList<Json> &)> &edit);
    // The load failed: its error and "Retry" in place of the rows.
    void showFailure(const QString &text);

signals:
    void retryRequested();

private:
    void showShown();

    RewardListTexts m_texts;
    Match m_match;
    QLineEdit *m_search = nullptr;
    RecordTableModel *m_model = nullptr;
    QListView *m_view = nullptr;
    QStackedWidget *m_states = nullptr;
    LoadFailedView *m_failed = nullptr;
};

} // namespace rewards
