#pragma once
// The bar of five items at the bottom of the main pages: Dashboard, Invoices, Quotes, Partners, More.
#include <QWidget>

class BottomMenuBar : public QWidget {
    Q_OBJECT
public:
    // selectedIndex: the item of the page that shows the bar (0 Dashboard … 4 More).
    explicit BottomMenuBar(int selectedIndex, QWidget *parent = nullptr);
};
