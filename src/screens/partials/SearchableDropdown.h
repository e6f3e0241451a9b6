#pragma once
// A field that shows the chosen value and, when activated, opens a searchable list of the
// values under it. The search runs a moment after typing stops, so long lists stay smooth;
// when nothing matches, the caller's control for that search text stands in for the list
// (e.g. a button that creates the missing item).
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include "core/DropdownEntries.h"
#include "screens/partials/ClickableFrame.h"

class QLabel;
class QLineEdit;
class QListView;
class QVBoxLayout;

class SearchableDropdown : public ClickableFrame {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const QString &value)>;
    // Builds what the popup shows when the search keeps no item; parented to `parent`.
    using EmptyResultBuilder = std::function<QWidget *(const QString &searchText, QWidget *parent)>;

    static constexpr int PopupMaxHeight = 350;
    static constexpr int EmptyResultMargin = 8;

    SearchableDropdown(QList<DropdownEntry> entries, std::optional<QString> value, ChangeCallback onChanged,
                       const QString &label, const QString &searchHint, EmptyResultBuilder emptyResult,
                       QWidget *parent = nullptr);

    void setEntries(const QList<DropdownEntry> &entries);
    const QList<DropdownEntry> &entries() const { return m_model->entries(); }
    void setValue(const std::optional<QString> &value);
    std::optional<QString> value() const { return m_value; }
    // What the field shows for the value ("" when no entry holds it).
    QString shownText() const;

    // How long after the last change of the search text the list is filtered (1 s).
    void setFilterDelay(std::chrono::milliseconds delay) { m_filterTimer.setInterval(delay); }
    std::chrono::milliseconds filterDelay() const { return m_filterTimer.intervalAsDuration(); }

    void openPopup();
    void closePopup();
    bool isPopupOpen() const;
    QWidget *popup() const { return m_popup; }
    QLineEdit *searchBox() const { return m_search; }
    QListView *listView() const { return m_list; }
    // The control built for the last search that kept nothing; null while items are listed.
    QWidget *emptyResult() const { return m_emptyResult; }

signals:
    void valueChosen(const QString &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPopup(const QString &searchHint);
    void applyFilter();
    void choose(const QModelIndex &index);
    void moveCurrent(int step);
    void placePopup();
    void refreshShownText();

    DropdownModel *m_model;
    std::optional<QString> m_value;
    ChangeCallback m_onChanged;
    EmptyResultBuilder m_emptyResultBuilder;
    QLabel *m_shown = nullptr;
    QWidget *m_popup = nullptr;
    QLineEdit *m_search = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_emptyHolder = nullptr;
    QVBoxLayout *m_emptyLayout = nullptr;
    QPointer<QWidget> m_emptyResult;
    QTimer m_filterTimer;
};
