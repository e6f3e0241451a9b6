#pragma once
// The page behind "More": every area of the program in sections, each entry opening its page by
// route name, the unread-notifications badge and the logout action.
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>
#include "core/Translations.h"
#include "models/User.h"
#include "screens/partials/Icons.h"

class QLabel;
class QToolButton;
class QDialog;

class MoreMenuPage : public QWidget {
    Q_OBJECT
public:
    // A menu entry; without a route it runs the logout.
    struct MenuItem {
        QString label;  // translation key
        QString route;
        char32_t icon;  // Font Awesome code point
        Icons::Style style = Icons::Style::Solid;
    };
    struct MenuSection {
        QString heading;  // translation key; empty: no heading
        std::vector<MenuItem> items;
    };
    static const std::vector<MenuSection> &sections();


    // "customer" when the (translated) label names customers, "supplier" for suppliers, else "all".
    static QString partnerTypeFor(const QString &label);

    explicit MoreMenuPage(QWidget *parent = nullptr);

    // The side panel (card and dashboard icon) shows when more than 600 px are available.
    bool isDesktopLayout() const { return m_desktop; }
    QLabel *unreadBadge() const { return m_badge; }
    // The open logout confirmation, if any.
    QDialog *confirmation() const { return m_confirmation; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_buildMenuSections();
    QWidget *_buildSection(const MenuSection &section);
    QWidget *_buildMenuItem(const MenuItem &item);
    void _applyLayout();
    void _updateBadge();
    void _openEntry(const MenuItem &item, const QString &label);
    QCoro::Task<void> _loadCurrentUser();
    QCoro::Task<void> _logout();
    QString translate(const QString &key) const { return m_translations.translateValue(key); }

    Translations m_translations;
    std::optional<User> m_user;
    bool m_desktop = false;
    QWidget *m_menuCard = nullptr;
    QLabel *m_dashboardIcon = nullptr;
    QToolButton *m_notificationsButton = nullptr;
    QLabel *m_badge = nullptr;
    QPointer<QDialog> m_confirmation;
};
