#include "screens/home/BottomMenuBar.h"
#include "app/Navigator.h"
#include "screens/home/MoreMenuPage.h"
#include "screens/partials/MessageBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

namespace {
// A bar item as assistive technology sees it: a tab that is checked when its page shows, whose
// every action (press or toggle) goes where a click goes. A plain checkable button would offer
// "Toggle", which checks the item without navigating and leaves two items checked.
class BarItemAccessible : public QAccessibleWidget {
public:
    explicit BarItemAccessible(QToolButton *button) : QAccessibleWidget(button, QAccessible::PageTab) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = item()->isChecked();
        s.selected = item()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString &name) override
    {
        // Animated, so the page that the click replaces goes after this call has returned.
        if (name == pressAction() || name == toggleAction())
            item()->animateClick();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QToolButton *item() const { return static_cast<QToolButton *>(widget()); }
};

QAccessibleInterface *barItemFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QToolButton") && object && object->property("bottomBarItem").toBool())
        return new BarItemAccessible(static_cast<QToolButton *>(object));
    return nullptr;
}
} // namespace

const std::array<BottomMenuBar::Item, 5> &BottomMenuBar::items()
{
    using S = Icons::Style;
    static const std::array<Item, 5> list = {{
        {"menu.dashboard", 0xF015, S::Solid, "/home"},                   // house
        {"menu.invoices", 0xF570, S::Solid, "/invoicing/invoices/out"},  // invoice
        {"menu.quotes", 0xF56C, S::Solid, "/sales/quotes"},              // document with lines
        {"menu.partners", 0xF2B5, S::Regular, "/crm/partners"},          // handshake
        {"menu.more", 0xF141, S::Solid, nullptr},                        // three dots
    }};
    return list;
}

BottomMenuBar::BottomMenuBar(int selectedIndex, QWidget *parent) : QWidget(parent), m_selected(selectedIndex)
{
    setObjectName(QStringLiteral("bottomMenuBar"));
    // A message stands above the menu, never over the way to the other areas.
    MessageBar::keepClear(this);
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(barItemFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // A missing language file leaves every label showing its key.
    m_translations.loadCurrent();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(0);
    for (int i = 0; i < int(items().size()); ++i) {
        const Item &item = items()[i];
        auto *button = new QToolButton(this);
        // Marked before anything can ask for its accessible interface (which is then kept).
        button->setProperty("bottomBarItem", true);
        const QString label = m_translations.translateValue(QString::fromLatin1(item.label));
        button->setText(label);
        button->setAccessibleName(label);
        button->setIcon(Icons::icon(item.icon, item.style));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Only the page moves the highlight: a click alone must not check the button.
        connect(button, &QToolButton::clicked, this, [this, i, button] {
            button->setChecked(i == m_selected);
            _handleNavigation(i);
        });
        row->addWidget(button, 1);
        m_buttons[i] = button;
    }
    setSelectedIndex(selectedIndex);
}

void BottomMenuBar::setSelectedIndex(int index)
{
    m_selected = index;
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        QToolButton *button = m_buttons[i];
        button->setChecked(i == index);
        QFont f = button->font();
        f.setBold(i == index);
        button->setFont(f);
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
