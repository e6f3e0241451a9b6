// The printer manager's cards: the platform, the receipt template, the printer and customer
// display options, and the printer list.
#include "screens/printing/PrinterManagerScreen.h"
#include "core/printing/ReceiptTemplate.h"
#include "screens/partials/MarkAfterText.h"
#include "screens/partials/BoxToggles.h"
#include "screens/partials/Icons.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/printing/PrinterRows.h"
#include "screens/printing/ScanProgress.h"
#include "screens/printing/PrintingWidgets.h"
#include "services/NativePrinterService.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStackedWidget>

using namespace printingui;

namespace {
// Glyph shown on the "Test Cash Drawer" action of a printer's row.
constexpr char32_t kCashRegister = 0xF788;

// Turns one printer's JSON entry into what its row shows. It works from its arguments alone; the
// row callback in buildPrintersCard() calls it and may then replace the status text. The type is
// compared in lower case, so "USB" and "usb" get the same icon, and an unknown type keeps the icon
// PrinterRowLook starts with.
PrinterRowLook managerRowLook(const Json &entry, bool drawerKick)
{
    PrinterRowLook look;
    const QString type = json::str(entry, "type").toLower();
    if (type == QLatin1String("usb")) {
        look.icon = Icons::Usb;
        look.iconStyle = Icons::Style::Brands;
    } else if (type == QLatin1String("bluetooth")) {
        look.icon = Icons::Bluetooth;
        look.iconStyle = Icons::Style::Brands;
    } else if (type == QLatin1String("wifi")) {
        look.icon = Icons::Wifi;
    }
    // The colour ignores case and falls back to grey for an unknown or empty status. The row shows
    // the status as it is spelled in the entry, and the test actions below need exactly
    // "Connected".
    const QString status = json::str(entry, "pos_status");
    const QString lowered = status.toLower();
    look.iconColour = lowered == QLatin1String("connected") ? Theme::color(Theme::Role::StatusGreen)
        : lowered == QLatin1String("available")             ? Theme::color(Theme::Role::StatusBlue)
        : lowered == QLatin1String("error")                 ? Theme::color(Theme::Role::StatusRed)
                                                            : Theme::color(Theme::Role::StatusGrey);
    look.title = json::str(entry, "name");
    // The type appears as stored, not in the lower-cased form used for the icon: "usb" with
    // address "USB001" reads "usb - USB001".
    look.subtitle = json::str(entry, "type") + QStringLiteral(" - ") + json::str(entry, "address");
    look.status = status;
    look.statusColour = look.iconColour;
    // Tests are offered only on a printer the host reports as connected.
    if (status == QLatin1String("Connected")) {
        // The action's text is also its identifier: buildPrintersCard() compares the same words to
        // decide which test to run. Renaming a button here alone would leave it doing nothing.
        look.actions << PrinterRowAction{QStringLiteral("Test Print"), Icons::Print, Theme::color(Theme::Role::Info)};
        if (drawerKick)
            look.actions << PrinterRowAction{QStringLiteral("Test Cash Drawer"), kCashRegister,
                                             Theme::color(Theme::Role::Success)};
    }
    return look;
}

// Adds a label with a multi-line field below it and returns the field, so that the caller can keep
// it and read its text later.
QPlainTextEdit *templateField(QVBoxLayout *column, const QString &label, const QString &hint, QWidget *parent)
{
    QLabel *title = plainLabel(label, parent);
    auto *field = new QPlainTextEdit(parent);
    field->setPlaceholderText(hint);
    field->setAccessibleName(label);
    // Tab would otherwise be typed into the text, and a keyboard user could not leave the field
    // with it.
    field->setTabChangesFocus(true);
    // Room for three lines of text plus 16 pixels for frame and margins: a line spacing of 15
    // gives 15 * 3 + 16 = 61 pixels. Longer text scrolls inside the field.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title->setBuddy(field);
    column->addWidget(title);
    column->addWidget(field);
    return field;
}

} // namespace

// Creates _nativeSwitch and _nativeReady, so it has to run before showNativeReady(), which uses
// the label without a null check.
QWidget *PrinterManagerScreen::buildPlatformCard()
{
    // The card helper sets this pointer through its reference argument; it is null until that call
    // returns. The other cards here are built the same way.
    QVBoxLayout *column = nullptr;
    QFrame *frame = tintedCard(Theme::Role::Success, column, this);
    auto *top = new QHBoxLayout;
    auto *phone = new QLabel(frame);
    phone->setPixmap(Icons::pixmap(Icons::MobileScreen, Icons::Style::Solid, 28, Theme::color(Theme::Role::Success)));
    top->addWidget(phone, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    QLabel *title = plainLabel(QStringLiteral("Mobile Platform"), frame);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    texts->addWidget(mutedLabel(QStringLiteral("ESC/POS and direct printer connection available."), frame));
    top->addLayout(texts, 1);
    column->addLayout(top);

    auto *controls = new QHBoxLayout;
    auto *setup = new QPushButton(QStringLiteral("Native Setup"), frame);
    connect(setup, &QPushButton::clicked, this, &PrinterManagerScreen::_openLocalPrinterSetup);
    controls->addWidget(setup);
    _nativeSwitch = new QCheckBox(QStringLiteral("Use Native Printers:"), frame);
    markAfterText(_nativeSwitch);
    _nativeSwitch->setAccessibleName(QStringLiteral("Use Native Printers:"));
    // The box takes its state from _native before the handler is attached, so that building the
    // card does not call setNative().
    setCheckedQuietly(_nativeSwitch, _native);
    onToggled(_nativeSwitch, this, [this](bool on) { setNative(on); });
    controls->addWidget(_nativeSwitch);
    controls->addStretch();
    column->addLayout(controls);

    QLabel *ready = plainLabel(QStringLiteral("✓ Native Ready"), frame);
    _nativeReady = ready;
    ready->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 10px;")
                                    .arg(Theme::css(Theme::Role::SuccessFill), Theme::css(Theme::Role::OnPrimary)));
    // The badge starts hidden; showNativeReady() reveals it once the native service has a selected
    // printer.
    _nativeReady->hide();
    column->addWidget(_nativeReady, 0, Qt::AlignLeft);
    return frame;
}

// Keeps the two text fields in _header and _footer. Typing in them triggers nothing here; the
// texts are acted on through the two buttons.
QWidget *PrinterManagerScreen::buildTemplateCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = headedCard(QStringLiteral("Receipt Template"), column, this);
    outlineFields(frame);
    _header = templateField(column, QStringLiteral("Receipt Header"), QStringLiteral("Business name, address, etc."), frame);
    _footer = templateField(column, QStringLiteral("Receipt Footer"), QStringLiteral("Thank you message, website, etc."), frame);
    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("Save Template"), frame);
    auto *preview = new QPushButton(QStringLiteral("Preview"), frame);
    connect(save, &QPushButton::clicked, this, &PrinterManagerScreen::_saveReceiptTemplate);
    connect(preview, &QPushButton::clicked, this, &PrinterManagerScreen::_previewReceipt);
    buttons->addWidget(save);
    buttons->addWidget(preview);
    buttons->addStretch();
    column->addLayout(buttons);
    return frame;
}

// Each addSwitch() or addChoice() call registers its control in _controls under its configuration
// key. _dependentRows then pairs a row with the key of the switch that decides whether it is
// visible. Nothing is filled in until showConfig() runs at the end, so a new option needs a call
// here with its fallback and, if it depends on a switch, a pair as well.
QWidget *PrinterManagerScreen::buildConfigCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = headedCard(QStringLiteral("Printer Configuration"), column, this);
    addChoice(column, QStringLiteral("paper_size"), QStringLiteral("Paper Size"),
              {{"58mm", "58mm"}, {"80mm", "80mm"}, {"110mm", "110mm"}}, QStringLiteral("80mm"));
    addSwitch(column, QStringLiteral("auto_cut"), QStringLiteral("Auto Cut Paper"), QString(), true);
    addSwitch(column, QStringLiteral("partial_cut"), QStringLiteral("Partial Cut (vs Full Cut)"),
              QStringLiteral("Partial cut leaves paper connected"), false);
    // The control's parent is stored, so that its title and subtitle are hidden along with it. The
    // lookup works only after the control has been registered: value() gives null for a missing
    // key, and parentWidget() would then be called on null.
    _dependentRows << qMakePair(_controls.value(QStringLiteral("partial_cut"))->parentWidget(), QStringLiteral("auto_cut"));
    addSwitch(column, QStringLiteral("cash_drawer_kick"), QStringLiteral("Cash Drawer Kick"),
              QStringLiteral("Open cash drawer after payment"), true);
    // In each pair the first text is shown and the second is stored, so picking "LATIN1" stores
    // "latin1". The fallback must be one of the stored values.
    addChoice(column, QStringLiteral("character_encoding"), QStringLiteral("Character Encoding"),
              {{"UTF8", "utf8"}, {"LATIN1", "latin1"}, {"CP437", "cp437"}, {"CP850", "cp850"}}, QStringLiteral("utf8"));

    column->addWidget(divider(frame));
    QLabel *display = plainLabel(QStringLiteral("Customer Display"), frame);
    QFont bold = display->font();
    bold.setBold(true);
    display->setFont(bold);
    column->addWidget(display);
    addSwitch(column, QStringLiteral("pole_display_enabled"), QStringLiteral("Enable Pole Display"),
              QStringLiteral("Customer-facing pole display unit"), false);
    addChoice(column, QStringLiteral("pole_display_type"), QStringLiteral("Display Connection Type"),
              {{"SERIAL", "serial"}, {"USB", "usb"}, {"NETWORK", "network"}}, QStringLiteral("serial"));
    addChoice(column, QStringLiteral("pole_display_lines"), QStringLiteral("Display Size"),
              {{"2x16", "2x16"}, {"2x20", "2x20"}, {"4x20", "4x20"}}, QStringLiteral("2x20"));
    // Both rows disappear while the pole display is off. Hiding them leaves their values in
    // _config, so they come back unchanged when the switch is turned on again.
    for (const char *key : {"pole_display_type", "pole_display_lines"})
        _dependentRows << qMakePair(_controls.value(QLatin1String(key))->parentWidget(), QStringLiteral("pole_display_enabled"));
    addSwitch(column, QStringLiteral("second_screen_enabled"), QStringLiteral("Enable Second Screen"),
              QStringLiteral("Customer-facing monitor/screen"), false);
    addChoice(column, QStringLiteral("second_screen_mode"), QStringLiteral("Display Mode"),
              {{"Mirror Main Screen", "mirror"}, {"Custom Display", "custom"}, {"Show Totals Only", "totals"}},
              QStringLiteral("mirror"));
    addSwitch(column, QStringLiteral("second_screen_images"), QStringLiteral("Show Product Images"),
              QStringLiteral("Display product images on second screen"), true);
    addSwitch(column, QStringLiteral("second_screen_promotions"), QStringLiteral("Show Promotions"),
              QStringLiteral("Display promotional content when idle"), false);
    for (const char *key : {"second_screen_mode", "second_screen_images", "second_screen_promotions"})
        _dependentRows << qMakePair(_controls.value(QLatin1String(key))->parentWidget(), QStringLiteral("second_screen_enabled"));

    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("Save Configuration"), frame);
    auto *test = new QPushButton(Icons::icon(Icons::Print, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)),
                                 QStringLiteral("Test Printing"), frame);
    fill(test, Theme::Role::SuccessFill);
    connect(save, &QPushButton::clicked, this, &PrinterManagerScreen::_savePrinterConfig);
    connect(test, &QPushButton::clicked, this, &PrinterManagerScreen::_runPrintTest);
    buttons->addWidget(save);
    buttons->addWidget(test);
    buttons->addStretch();
    column->addLayout(buttons);
    // Runs after every control and pair is registered. With an empty configuration, "auto_cut"
    // falls back to on and the partial cut row is visible, while the pole display and second
    // screen fall back to off and their rows are hidden.
    showConfig();
    return frame;
}

// Adds a switch that writes its key through setConfig() on each toggle. The column must already
// belong to a card, because its parent widget becomes the parent of the row.
void PrinterManagerScreen::addSwitch(QVBoxLayout *column, const QString &key, const QString &title,
                                     const QString &subtitle, bool fallback)
{
    QCheckBox *box = nullptr;
    column->addWidget(switchRow(title, subtitle, box, column->parentWidget()));
    // The fallback travels with the control as a dynamic property; showConfig() reads it back
    // under the same name when the key has no usable value.
    box->setProperty("fallback", fallback);
    onToggled(box, this, [this, key](bool on) { setConfig(key, on); });
    _controls.insert(key, box);
}

void PrinterManagerScreen::addChoice(QVBoxLayout *column, const QString &key, const QString &label,
                                     const QList<QPair<QString, QString>> &choices, const QString &fallback)
{
    ChoiceBox *box = nullptr;
    column->addWidget(choiceRow(label, choices, box, column->parentWidget()));
    box->setProperty("fallback", fallback);
    // activated is emitted for a choice made by the user, not when code changes the index, so
    // showConfig() can set the box without coming back here.
    connect(box, &QComboBox::activated, this, [this, key, box](int index) {
        const QString value = box->itemData(index).toString();
        setConfig(key, json::from(value));
        // The width is derived from the paper size and stored beside it, so that the two keys
        // change together. Each of the two setConfig() calls refreshes the screen.
        if (key == QLatin1String("paper_size"))
            setConfig(QStringLiteral("paper_width"), printing::paperWidthFor(value));
    });
    _controls.insert(key, box);
}

// Changes the configuration held in memory and redraws what depends on it; storing it is left to
// the "Save Configuration" button. An absent key is created.
void PrinterManagerScreen::setConfig(const QString &key, const Json &value)
{
    _config[key.toStdString()] = value;
    showConfig();
    showPrinters();  // the drawer test follows "cash_drawer_kick"
}

void PrinterManagerScreen::showConfig()
{
    // Every control shows its fallback while its key is absent.
    for (auto it = _controls.cbegin(); it != _controls.cend(); ++it) {
        const Json &value = json::at(_config, it.key().toUtf8().constData());
        // A value of the wrong type counts as absent: "auto_cut" stored as the text "false" shows
        // its fallback, which is on. The box is set quietly because setConfig() calls this method;
        // a handler firing here would write the fallback into _config and re-enter.
        if (auto *box = qobject_cast<QCheckBox *>(it.value()))
            setCheckedQuietly(box, value.is_boolean() ? value.get<bool>() : box->property("fallback").toBool());
        else if (auto *choice = qobject_cast<ChoiceBox *>(it.value()))
            chooseValue(choice, value.is_string() ? json::text(value) : QString(), choice->property("fallback").toString());
    }
    // Comes after the loop above because it reads the switches just set. The cast is unchecked, so
    // the key in each pair must name a control made by addSwitch(), not by addChoice().
    for (const auto &[row, key] : _dependentRows)
        row->setVisible(static_cast<QCheckBox *>(_controls.value(key))->isChecked());
}

// Builds the scan button with its progress display and, below, a stack of two pages: a notice with
// "Add Manually" for an empty list, and the printer rows.
QWidget *PrinterManagerScreen::buildPrintersCard()
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = headedCard(QString(), column, this);
    auto *top = new QHBoxLayout;
    top->addWidget(cardHeading(QStringLiteral("Available Printers"), frame), 1);
    auto *scan = new QPushButton(Icons::icon(Icons::MagnifyingGlass), QStringLiteral("Scan"), frame);
    connect(scan, &QPushButton::clicked, this, &PrinterManagerScreen::_scanForPrinters);
    top->addWidget(scan);
    column->addLayout(top);
    _scanProgress = new ScanProgress(frame);
    column->addWidget(_scanProgress);

    _printersBody = new QStackedWidget(frame);
    QVBoxLayout *emptyColumn = nullptr;
    QWidget *empty = noPrinters(emptyColumn, _printersBody);
    auto *addManually = new QPushButton(QStringLiteral("Add Manually"), empty);
    addManually->setFlat(true);
    connect(addManually, &QPushButton::clicked, this, &PrinterManagerScreen::_addPrinterManually);
    emptyColumn->addWidget(addManually, 0, Qt::AlignHCenter);
    // The callback reads _config and _testingId each time a row's look is asked for, so a change
    // to either shows after the rows are refreshed, without rebuilding the card.
    _rows = new PrinterRows([this](const Json &entry) {
        PrinterRowLook look = managerRowLook(entry, json::at(_config, "cash_drawer_kick").is_boolean()
                                                        && json::at(_config, "cash_drawer_kick").get<bool>());
        // Without the empty check, an entry with an empty id would match the empty _testingId and
        // read as printing while no test is running.
        if (!_testingId.isEmpty() && json::str(entry, "id") == _testingId) {
            look.status = QStringLiteral("Printing test page…");
            look.statusColour = Theme::color(Theme::Role::Info);
        }
        return look;
    }, _printersBody);
    // The whole entry is kept, not just its id; showPrinters() uses it to mark the same row again
    // after the list is refilled.
    connect(_rows, &PrinterRows::selectRequested, this, [this](const Json &entry) {
        _selectedEntry = entry;
        _rows->setSelectedId(json::str(entry, "id"));
    });
    connect(_rows, &PrinterRows::actionRequested, this, [this](const QString &action, const Json &entry) {
        if (action == QLatin1String("Test Print"))
            _testPrint(entry);
        else if (action == QLatin1String("Test Cash Drawer"))
            _testCashDrawer(entry);
    });
    // The order fixes the page numbers showPrinters() relies on: 0 is the empty notice, 1 the
    // rows.
    _printersBody->addWidget(empty);
    _printersBody->addWidget(_rows);
    column->addWidget(_printersBody);
    showPrinters();
    return frame;
}

void PrinterManagerScreen::showPrinters()
{
    // setConfig() also calls this, which can happen before the printers card exists; _rows is null
    // until then.
    if (!_rows)
        return;
    _rows->setPrinters(std::vector<Json>(_printers.begin(), _printers.end()));
    // Marked again after each refill, by id, so the selection survives a new list as long as the
    // printer is still in it.
    _rows->setSelectedId(json::str(_selectedEntry, "id"));
    _printersBody->setCurrentIndex(_printers.isEmpty() ? 0 : 1);
    // A stacked widget asks for the size of its largest page, which would leave a gap below the
    // smaller one, so the height is fixed to the page shown. This must follow setPrinters(), since
    // the height of the rows depends on their number.
    _printersBody->setFixedHeight(_printers.isEmpty() ? _printersBody->widget(0)->sizeHint().height() : _rows->height());
}

// Follows the printer selected in the native service, not the "Use Native Printers:" switch, and
// needs the platform card to be built first.
void PrinterManagerScreen::showNativeReady()
{
    _nativeReady->setVisible(_nativeService.selectedPrinter().has_value());
}
