#pragma once
// Menus name their icons by Font Awesome code point. Until the icon font is part of the program,
// each code point is drawn with the nearest icon of the widget style.
#include <QIcon>

class QWidget;

namespace fa {
// The code points the menus use.
enum : char32_t {
    House = 0xF015, FileInvoice = 0xF570, FileLines = 0xF56C, Handshake = 0xF2B5, Ellipsis = 0xF141,
    Industry = 0xF275, Users = 0xE533, CashRegister = 0xF788, FileAlt = 0xF571, MoneyBill = 0xF0D6,
    Receipt = 0xF53C, Calendar = 0xF133, CreditCard = 0xF09D, ReceiptAlt = 0xF53B, Truck = 0xF0D1,
    Box = 0xF49E, Boxes = 0xF494, Dolly = 0xF468, ClipboardCheck = 0xF46D, Tag = 0xF02B, Book = 0xF02D,
    PiggyBank = 0xF4D3, ChartBar = 0xF080, ChartLine = 0xF201, FileText = 0xF15C, Report = 0xE0E3,
    Info = 0xF129, Gears = 0xF085, SignOut = 0xF2F5, UserTie = 0xF508, Envelope = 0xF0E0, Bell = 0xF0F3,
    Globe = 0xF0AC, Moon = 0xF186, Bank = 0xF19C, Tree = 0xF1BB, Refresh = 0xF021, ChevronRight = 0xF054,
    Gauge = 0xF3FD,
};
}

QIcon menuIcon(char32_t codePoint, const QWidget *widget);
