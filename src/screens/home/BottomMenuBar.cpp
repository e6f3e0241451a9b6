#include "screens/home/BottomMenuBar.h"
#include "app/Navigator.h"
#include "screens/home/MenuIcon.h"
#include "screens/home/MoreMenuPage.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

const std::array<BottomMenuBar::Item, 5> &BottomMenuBar::items()
{
    static const std::array<Item, 5> list = {{
        {"menu.dashboard", fa::House, "/home"},
        {"menu.invoices", fa::FileInvoice, "/invoicing/invoices/out"},
        {"menu.quotes", fa::FileLines, "/sales/quotes"},
        {"menu.partners", fa::Handshake, "/crm/partners"},
        {"menu.more", fa::Ellipsis, nullptr},
    }};
    return list;
}

BottomMenuBar::BottomMenuBar(int selectedIndex, QWidget *parent) : QWidget(parent), m_selected(selectedIndex)
{
    setObjectName(QStringLiteral("bottomMenuBar"));
    // A missing language file leaves every label showing its key.
    m_translations.loadCurrent();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(0);
    for (int i = 0; i < int(items().size()); ++i) {
        const Item &item = items()[i];
        auto *button = new QToolButton(this);
        const QString label = m_translations.translateValue(QString::fromLatin1(item.label));
        button->setText(label);
        button->setAccessibleName(label);
        button->setIcon(menuIcon(item.icon, this));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setChecked(i == selectedIndex);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        if (i == selectedIndex) {
            QFont f = button->font();
            f.setBold(true);
            button->setFont(f);
        }
        // Only a tap changes anything: the checked state stays on the page's own item.
        connect(button, &QToolButton::clicked, this, [this, i, button] {
            button->setChecked(i == m_selected);
            _handleNavigation(i);
        });
        row->addWidget(button, 1);
        m_buttons[i] = button;
    }
}

void BottomMenuBar::_handleNavigation(int index)
{
    QPointer<BottomMenuBar> self(this);
    emit tapped(index);
    if (!self)
        return;
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    const Item &item = items()[index];
    if (item.route)
        nav->replaceNamed(QString::fromLatin1(item.route));
    else
        nav->push(new MoreMenuPage);
}
