/*
 * Chooses a standard icon of the widget style for a menu code point. Several code points share one
 * icon, and one without a case, such as fa::Receipt, keeps the file icon set at the start.
 */
#include "screens/home/MenuIcon.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

// The result depends on the style in use, so the same code point can look different from one
// platform to another.
QIcon menuIcon(char32_t codePoint, const QWidget *widget)
{
    QStyle::StandardPixmap sp = QStyle::SP_FileIcon;
    switch (codePoint) {
    case fa::House: case fa::Gauge: sp = QStyle::SP_DirHomeIcon; break;
    case fa::Ellipsis: sp = QStyle::SP_TitleBarMenuButton; break;
    case fa::Handshake: case fa::Users: case fa::UserTie: case fa::Truck: sp = QStyle::SP_DirLinkIcon; break;
    case fa::Industry: case fa::Bank: sp = QStyle::SP_ComputerIcon; break;
    case fa::CashRegister: case fa::MoneyBill: case fa::CreditCard: case fa::PiggyBank: sp = QStyle::SP_DriveHDIcon; break;
    case fa::Box: case fa::Boxes: case fa::Dolly: case fa::Tag: sp = QStyle::SP_DirIcon; break;
    case fa::ClipboardCheck: sp = QStyle::SP_DialogApplyButton; break;
    case fa::Calendar: case fa::Book: case fa::Tree: sp = QStyle::SP_FileDialogDetailedView; break;
    case fa::ChartBar: case fa::ChartLine: case fa::Report: sp = QStyle::SP_FileDialogContentsView; break;
    case fa::Info: sp = QStyle::SP_MessageBoxInformation; break;
    case fa::Gears: sp = QStyle::SP_FileDialogListView; break;
    case fa::SignOut: sp = QStyle::SP_DialogCloseButton; break;
    case fa::Envelope: sp = QStyle::SP_DialogOpenButton; break;
    case fa::Bell: sp = QStyle::SP_MessageBoxWarning; break;
    case fa::Globe: sp = QStyle::SP_DriveNetIcon; break;
    case fa::Moon: sp = QStyle::SP_DesktopIcon; break;
    case fa::Refresh: sp = QStyle::SP_BrowserReload; break;
    case fa::ChevronRight: sp = QStyle::SP_ArrowRight; break;
    default: break;
    }
    // The widget's own style wins, as it may differ from the application's. With a null widget the
    // application style is used, which needs a running QApplication.
    const QStyle *style = widget ? widget->style() : QApplication::style();
    return style->standardIcon(sp, nullptr, widget);
}
