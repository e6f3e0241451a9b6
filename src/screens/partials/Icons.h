#pragma once
// The Font Awesome Free 6 icon font (solid, regular and brands styles), shipped in
// "assets/fonts/fontawesome/". Icons are named by code point, as the menus and the stored
// quick actions do:
//
//     button->setIcon(Icons::icon(0xF570));                       // solid, palette text colour
//     label->setText(Icons::glyph(0xF15C));                       // with label->setFont(
//     label->setFont(Icons::font(Icons::Style::Regular, 20));     //   the matching font)
//     label->setPixmap(Icons::pixmap(0xF2B5, Icons::Style::Regular, 24, Qt::red));
//
// The fonts are loaded on first use (needs a QGuiApplication). A code point the font lacks
// draws nothing; use hasGlyph() to fall back.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

namespace Icons {

enum class Style { Solid, Regular, Brands };

// Code points the pages share (solid style unless marked).
inline constexpr char32_t Circle = 0xF111;
inline constexpr char32_t ArrowLeft = 0xF060;
inline constexpr char32_t ArrowRight = 0xF061;
inline constexpr char32_t OpenOutside = 0xF08E;  // arrow-up-right-from-square
inline constexpr char32_t Barcode = 0xF02A;
inline constexpr char32_t BoxArchive = 0xF187;
inline constexpr char32_t BoxOpen = 0xF49E;
inline constexpr char32_t BoxesStacked = 0xF468;
inline constexpr char32_t CircleInfo = 0xF05A;
inline constexpr char32_t FloppyDisk = 0xF0C7;
inline constexpr char32_t Image = 0xF03E;
inline constexpr char32_t Upload = 0xF093;
inline constexpr char32_t Bars = 0xF0C9;
inline constexpr char32_t Book = 0xF02D;
inline constexpr char32_t BuildingColumns = 0xF19C;
inline constexpr char32_t CalendarDays = 0xF073;
inline constexpr char32_t Camera = 0xF030;
inline constexpr char32_t ChartBar = 0xF080;
inline constexpr char32_t ChartLine = 0xF201;
inline constexpr char32_t ChevronDown = 0xF078;
inline constexpr char32_t CircleQuestion = 0xF059;
inline constexpr char32_t Clock = 0xF017;
inline constexpr char32_t Comment = 0xF075;
inline constexpr char32_t Copy = 0xF0C5;
inline constexpr char32_t Calculator = 0xF1EC;
inline constexpr char32_t CartShopping = 0xF07A;
inline constexpr char32_t CashRegister = 0xF788;
inline constexpr char32_t EllipsisVertical = 0xF142;
inline constexpr char32_t Play = 0xF04B;
inline constexpr char32_t Stop = 0xF04D;
inline constexpr char32_t Wallet = 0xF555;
inline constexpr char32_t Envelope = 0xF0E0;
inline constexpr char32_t Eye = 0xF06E;
inline constexpr char32_t EyeSlash = 0xF070;
inline constexpr char32_t File = 0xF15B;
inline constexpr char32_t FileCode = 0xF1C9;
inline constexpr char32_t FileContract = 0xF56C;
inline constexpr char32_t FileExcel = 0xF1C3;
inline constexpr char32_t FileLines = 0xF15C;
inline constexpr char32_t FilePdf = 0xF1C1;
inline constexpr char32_t FilePowerpoint = 0xF1C4;
inline constexpr char32_t FileWord = 0xF1C2;
inline constexpr char32_t Fingerprint = 0xF577;
inline constexpr char32_t Folder = 0xF07B;
inline constexpr char32_t Gear = 0xF013;
inline constexpr char32_t Globe = 0xF0AC;
inline constexpr char32_t Headset = 0xF590;
inline constexpr char32_t Lightbulb = 0xF0EB;
inline constexpr char32_t List = 0xF03A;  // list-ul
inline constexpr char32_t Link = 0xF0C1;
inline constexpr char32_t MagnifyingGlass = 0xF002;
inline constexpr char32_t LinkSlash = 0xF127;
inline constexpr char32_t Lock = 0xF023;
inline constexpr char32_t Minus = 0xF068;
inline constexpr char32_t Newspaper = 0xF1EA;
inline constexpr char32_t Paperclip = 0xF0C6;
inline constexpr char32_t PaperPlane = 0xF1D8;
inline constexpr char32_t Pen = 0xF304;
inline constexpr char32_t Plus = 0x2B;
inline constexpr char32_t CirclePlus = 0xF055;
inline constexpr char32_t Receipt = 0xF543;
inline constexpr char32_t RotateRight = 0xF2F9;
inline constexpr char32_t ShieldHalved = 0xF3ED;
inline constexpr char32_t SupportAgent = 0xF590;  // a headset: the help desk's people
inline constexpr char32_t Ticket = 0xF145;
inline constexpr char32_t TrashCan = 0xF2ED;
inline constexpr char32_t TableCells = 0xF00A;  // a restaurant's floor of tables
inline constexpr char32_t TriangleExclamation = 0xF071;
inline constexpr char32_t User = 0xF007;
inline constexpr char32_t UserPlus = 0xF234;
inline constexpr char32_t Xmark = 0xF00D;
inline constexpr char32_t Ban = 0xF05E;
inline constexpr char32_t Bell = 0xF0F3;
inline constexpr char32_t BellSlash = 0xF1F6;
inline constexpr char32_t Check = 0xF00C;
inline constexpr char32_t CreditCard = 0xF09D;
inline constexpr char32_t DeleteLeft = 0xF55A;  // a keypad's backspace
inline constexpr char32_t EnvelopeOpen = 0xF2B6;
inline constexpr char32_t FileInvoice = 0xF570;
inline constexpr char32_t Filter = 0xF0B0;
inline constexpr char32_t Images = 0xF302;
inline constexpr char32_t Phone = 0xF095;
inline constexpr char32_t Reply = 0xF3E5;
inline constexpr char32_t Server = 0xF233;
inline constexpr char32_t Sort = 0xF0DC;
inline constexpr char32_t Users = 0xF0C0;
inline constexpr char32_t Print = 0xF02F;
inline constexpr char32_t Wifi = 0xF1EB;
inline constexpr char32_t MobileScreen = 0xF3CF;
inline constexpr char32_t CircleCheck = 0xF058;
// The point of sale's administration.
inline constexpr char32_t ClockRotateLeft = 0xF1DA;  // history
inline constexpr char32_t Warehouse = 0xF494;
inline constexpr char32_t Gift = 0xF06B;
inline constexpr char32_t MoneyBill = 0xF3D1;
inline constexpr char32_t Percent = 0x25;  // percent sign
inline constexpr char32_t Tools = 0xF7D9;  // screwdriver and wrench
inline constexpr char32_t Star = 0xF005;
inline constexpr char32_t ChevronRight = 0xF054;
inline constexpr char32_t NoteSticky = 0xF249;
inline constexpr char32_t RightFromBracket = 0xF2F5;  // leaving the till
// The restaurant's tables and their states.
inline constexpr char32_t Chair = 0xF6C0;     // a free table
inline constexpr char32_t Utensils = 0xF2E7;  // a table with an order being served
inline constexpr char32_t Broom = 0xF51A;     // being cleaned
inline constexpr char32_t Wrench = 0xF0AD;    // under maintenance
inline constexpr char32_t ObjectGroup = 0xF247;
// Brands style.
inline constexpr char32_t Usb = 0xF287;
inline constexpr char32_t Bluetooth = 0xF293;
inline constexpr char32_t Google = 0xF1A0;
inline constexpr char32_t Instagram = 0xF16D;
inline constexpr char32_t Linkedin = 0xF08C;
inline constexpr char32_t Youtube = 0xF167;

// Loads the three font files now (each is otherwise read when its style is first drawn); false
// when one of them could not be loaded.
bool load();
// The font family of a style ("Font Awesome 6 Free" with the right weight, or the brands family).
QFont font(Style style, int pixelSize = 16);
// The text holding the code point (draw it with font()).
QString glyph(char32_t codePoint);
// Whether the style's font has a glyph for the code point.
bool hasGlyph(char32_t codePoint, Style style = Style::Solid);
// The glyph drawn in a square pixmap; an invalid colour means the application palette's text.
QPixmap pixmap(char32_t codePoint, Style style = Style::Solid, int size = 16, const QColor &color = {});
// A label showing the glyph in the palette's text colour, drawn again when the theme changes (a
// pixmap made once keeps the colours of the theme it was made in).
QLabel *glyphLabel(char32_t codePoint, int size, QWidget *parent = nullptr, Style style = Style::Solid);
// An icon of the glyph, drawn afresh for each requested size.
QIcon icon(char32_t codePoint, Style style = Style::Solid, const QColor &color = {});

} // namespace Icons
