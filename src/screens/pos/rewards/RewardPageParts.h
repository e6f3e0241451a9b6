#pragma once
// What the loyalty and voucher managers are both made of: a body that shows a progress
// indicator until the first load has ended, a search field, and a list of cards that gives way
// to an empty state ("nothing yet" or "nothing found").
#include <QStackedWidget>
#include <QStringList>

class QLineEdit;
class QListView;

namespace rewards {

// The loading indicator, then `content` once shown with showContent.
class LoadingBody : public QStackedWidget {
    Q_OBJECT
public:
    LoadingBody(QWidget *content, QWidget *parent);
    void showContent() { setCurrentIndex(1); }
    bool isLoading() const { return currentIndex() == 0; }
};

// A search field labelled `label` with a hint, a search icon and a clear button.
QLineEdit *searchField(const QString &label, const QString &hint, QWidget *parent);

// The list, or one of its two empty states.
class CardListStack : public QStackedWidget {
    Q_OBJECT
public:
    CardListStack(QListView *list, char32_t glyph, const QStringList &noneYet, const QStringList &noneFound, QWidget *parent);
    // Shows the list when it has rows, else the empty state that fits.
    void showState(int shown, int total);
    QString emptyText() const;

private:
    QStringList m_noneYet, m_noneFound;
};

} // namespace rewards
