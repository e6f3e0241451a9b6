#pragma once
// The quotation list's filters above its rows: the search field and the "Advanced Search" panel
// (a date range and an amount window), shown while the search is on, and the status chips with
// the counts of every loaded quotation, always shown. It keeps no records: the page feeds it the
// counts and the slider's ceiling, and hears what the user chose.
#include <QFrame>
#include <vector>
#include "core/sales/QuotationListRules.h"

class QLabel;
class QPushButton;
class QLineEdit;
class QSlider;
class QToolButton;

class QuotationFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit QuotationFilterBar(QWidget *parent = nullptr);

    void setSearchShown(bool shown);
    // Chips show their labels on wide windows, their pictures and counts on narrow ones.
    void setWide(bool wide);
    void setCounts(const std::vector<int> &counts);
    void setSelectedStatus(const QString &status);
    // A new ceiling for the amount slider (after a load); the window keeps its open ends.
    void setAmountCeiling(Money ceiling);
    const sales::AmountWindow &amountWindow() const { return m_window; }
    // The range as picked, as the page's "Advanced Search" line shows it.
    void setDateRange(const sales::DateRange &range);

    QLineEdit *searchField() const { return m_search; }
    QToolButton *advancedToggle() const { return m_advancedToggle; }
    QPushButton *dateButton() const { return m_dateButton; }
    QLabel *dateText() const { return m_dateText; }
    QSlider *lowSlider() const { return m_low; }
    QSlider *highSlider() const { return m_high; }
    QToolButton *chip(const QString &status) const;

signals:
    void searchChanged(const QString &text);
    void statusChosen(const QString &status);
    void dateRangeChosen(const sales::DateRange &range);
    void amountWindowChanged(const sales::AmountWindow &window);

private:
    void pickDateRange();
    void showAmounts();

    QWidget *m_searchRow;
    QLineEdit *m_search;
    QToolButton *m_advancedToggle;
    QWidget *m_advanced;
    QPushButton *m_dateButton;
    QLabel *m_dateText;
    QSlider *m_low;
    QSlider *m_high;
    QLabel *m_amountText;
    std::vector<QToolButton *> m_chips;
    std::vector<int> m_counts;
    bool m_wide = true;
    sales::AmountWindow m_window;
};
