#pragma once
// The bar of five items at the bottom of the main pages: Dashboard, Invoices, Quotes, Partners
// replace the current page with their area; More opens the more menu on top of it.
#include <QWidget>
#include <array>
#include "core/Translations.h"
#include "screens/partials/Icons.h"

class QToolButton;

class BottomMenuBar : public QWidget {
    Q_OBJECT
public:
    struct Item {
        const char *label;  // translation key
        char32_t icon;      // Font Awesome code point, the same selected or not
        Icons::Style style;
        const char *route;  // replaced into; none for More
    };
    static const std::array<Item, 5> &items();

    // selectedIndex: the highlighted item (0 Dashboard … 4 More).
    explicit BottomMenuBar(int selectedIndex, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selected; }
    // The page that shows the bar moves the highlight, typically to the item just tapped.
    void setSelectedIndex(int index);
    QToolButton *button(int index) const { return m_buttons.at(index); }

signals:
    // Every tap, before the bar navigates, also on the item already selected.
    void tapped(int index);

private:
    void _handleNavigation(int index);

    int m_selected;
    Translations m_translations;
    std::array<QToolButton *, 5> m_buttons{};
};
