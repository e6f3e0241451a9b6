/*
 * Edits the point of sale's configuration in five tabs and saves it as one write. A load fills
 * m_draft, from which the tabs are then refreshed; edits on the General tab go straight back into
 * the draft, so a save sends m_draft.config without reading any widget. What is visible, enabled
 * or locked is decided in showBusy() alone, from the running tasks, m_loaded and whether an
 * earlier save is still unresolved, so it must run after any of these changes. A successful save
 * shows a message and closes the page.
 */
#include "screens/pos/admin/PosConfigScreen.h"

#include "api/WriteCatalog.h"
#include "api/ApiError.h"
#include "api/pos/Configuration.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/ClickableFrame.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadFailedView.h"
#include "screens/partials/LoadStates.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"
#include "screens/partials/Theme.h"
#include "screens/partials/TitleBar.h"
#include "screens/pos/admin/PaymentAcquirersScreen.h"
#include "screens/pos/admin/PosAdminParts.h"
#include "screens/pos/admin/PosConfigEntries.h"
#include "screens/pos/admin/PosConfigTabs.h"

#include <QCheckBox>
#include <QDebug>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace configScreen {

// Adds the caption and the edit to the given layout but connects nothing: the caller links the
// returned edit to its field of the draft.
QPlainTextEdit *receiptText(const QString &label, const QString &hint, const char *name, QWidget *parent, QVBoxLayout *into)
{
    QLabel *caption = plainLabel(label, parent);
    into->addWidget(caption);
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    // Tab moves on to the next control instead of being typed into the receipt text, so the
    // keyboard can leave the field.
    edit->setTabChangesFocus(true);
    // Room for three lines of the edit's own font plus 16 px: with a line spacing of 17 px the
    // height is 3 * 17 + 16 = 67 px.
    edit->setFixedHeight(QFontMetrics(edit->font()).lineSpacing() * 3 + 16);
    into->addWidget(edit);
    return edit;
}

} // namespace configScreen

// The order matters: the task runner exists before the writes that use it, and the tabs, save
// buttons and stacked pages all exist before the first load, whose showBusy() touches them.
PosConfigScreen::PosConfigScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PosConfigScreen"));
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, &PosConfigScreen::showBusy);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    TitleBar bar = makeTitleBar(this, QStringLiteral("POS Configuration"));
    m_saveIcon = posadmin::barButton(Icons::FloppyDisk, QStringLiteral("Save"), "saveIcon", bar.bar);
    connect(m_saveIcon, &QToolButton::clicked, this, &PosConfigScreen::saveConfig);
    bar.row->addWidget(m_saveIcon);
    layout->addWidget(bar.bar);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("configTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(true);
    // These tabs are made without a parent; page() puts each into a layout, which gives it one.
    m_methods = new ConfigMethodsTab(m_draft);
    m_warehouse = new ConfigWarehouseTab(m_draft);
    m_accounting = new ConfigAccountingTab(m_draft);
    m_tabs->addTab(page(buildGeneral(), true), Icons::icon(Icons::Gear), QStringLiteral("General"));
    m_tabs->addTab(page(m_methods, true), Icons::icon(Icons::CreditCard), QStringLiteral("Payment Methods"));
    // The doubled ampersand shows as a single one; a lone ampersand in a tab title would mark a
    // shortcut letter.
    m_tabs->addTab(page(m_warehouse, false), Icons::icon(Icons::Warehouse), QStringLiteral("Warehouse && Stock"));
    m_tabs->addTab(page(m_accounting, false), Icons::icon(Icons::BuildingColumns), QStringLiteral("Accounting"));
    m_tabs->addTab(page(buildAdvanced(), true), Icons::icon(Icons::Tools), QStringLiteral("Advanced"));

    // While loading, the tab bar stays usable above a spinner that stands in for the pages.
    m_states = new QStackedWidget(this);
    // showBusy() picks a page by its index, which is the order of these addWidget() calls: 0 the
    // spinner, 1 the tabs, 2 the failure. Adding or moving a page means changing the indexes there
    // too.
    m_states->addWidget(loadingView(m_states));
    m_states->addWidget(m_tabs);
    // A configuration that could not be read is never shown as the defaults, which a save would
    // send over the one the host holds: its failure and "Retry" stand in for the tabs.
    m_failed = failedView(QString(), m_states);
    connect(m_failed, &LoadFailedView::retryRequested, this, &PosConfigScreen::loadConfig);
    m_states->addWidget(m_failed);
    layout->addWidget(m_states, 1);

    connect(m_tasks, &PageTasks::busyChanged, this, &PosConfigScreen::showBusy);
    loadConfig();
}

// Wraps a tab's content in a scroll area, which is made without a parent because the tab widget
// takes ownership in addTab(). Without a save button of its own, a page is saved through the title
// bar's icon.
QWidget *PosConfigScreen::page(QWidget *content, bool withSave)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->addWidget(content);
    // Only the content is listed, not the scroll area or the save button, so showBusy() can lock
    // the fields while the page still scrolls and the button follows its own rule.
    m_contents << content;
    if (withSave) {
        QPushButton *save = posadmin::filledButton(Icons::FloppyDisk, QStringLiteral("Save Configuration"), Theme::Role::Primary, body);
        save->setObjectName(QStringLiteral("saveConfiguration"));
        connect(save, &QPushButton::clicked, this, &PosConfigScreen::saveConfig);
        column->addWidget(save);
        m_saveButtons << save;
    }
    column->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

// Ties a check box to one bool of the configuration through a pointer to member, so the same code
// serves each flag: ticking the box made with &pos::PosConfig::allowDiscount sets
// m_draft.config.allowDiscount. A new flag needs only another call, since refresh() walks m_flags.
QCheckBox *PosConfigScreen::flag(const QString &title, const QString &subtitle, bool pos::PosConfig::*field, const char *name,
                                 QWidget *parent, QVBoxLayout *into)
{
    auto *box = new QCheckBox(title, parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(title);
    box->setAccessibleDescription(subtitle);
    into->addWidget(box);
    QLabel *sub = plainLabel(subtitle, parent);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: %1; margin-left: 24px;").arg(Theme::css(Theme::Role::MutedText)));
    into->addWidget(sub);
    // The handler runs for whichever flag is toggled and updates the restaurant note each time.
    // m_restaurantNote must therefore exist before any box can be toggled; creating a box does not
    // emit toggled, so the first one may be built ahead of the note.
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
        m_draft.config.*field = on;
        m_restaurantNote->setVisible(m_draft.config.restaurantMode);
    });
    m_flags.append({box, field});
    return box;
}

QWidget *PosConfigScreen::buildGeneral()
{
    using namespace configScreen;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    posadmin::Section general = posadmin::section(QStringLiteral("General Settings"), content);
    flag(QStringLiteral("Restaurant Mode"), QStringLiteral("Enable table and floor management for restaurants"),
         &pos::PosConfig::restaurantMode, "restaurantMode", general.frame, general.body);
    m_restaurantNote = posadmin::note(Icons::CircleInfo,
                                      QStringLiteral("Restaurant mode enables:\n• Floor and table management\n• Enhanced checkout with "
                                                     "bill printing\n• Kitchen order management\n• Bill splitting capabilities"),
                                      Theme::Role::Info, Theme::Role::InfoSurface, general.frame);
    m_restaurantNote->setObjectName(QStringLiteral("restaurantNote"));
    general.body->addWidget(m_restaurantNote);
    flag(QStringLiteral("Allow Pay Later"), QStringLiteral("Allow customers to pay at a later time"), &pos::PosConfig::allowPayLater,
         "allowPayLater", general.frame, general.body);
    flag(QStringLiteral("Allow Discount"), QStringLiteral("Allow applying discounts on items"), &pos::PosConfig::allowDiscount,
         "allowDiscount", general.frame, general.body);
    flag(QStringLiteral("Allow Price Change"), QStringLiteral("Allow changing item prices during sale"),
         &pos::PosConfig::allowPriceChange, "allowPriceChange", general.frame, general.body);
    layout->addWidget(general.frame);

    posadmin::Section receipt = posadmin::section(QStringLiteral("Receipt Settings"), content);
    m_header = receiptText(QStringLiteral("Receipt Header"), QStringLiteral("Text to appear at top of receipt"), "receiptHeader",
                           receipt.frame, receipt.body);
    m_footer = receiptText(QStringLiteral("Receipt Footer"), QStringLiteral("Text to appear at bottom of receipt"), "receiptFooter",
                           receipt.frame, receipt.body);
    // Connected after both edits exist, so each keystroke lands in the draft and a save needs no
    // separate collecting step.
    connect(m_header, &QPlainTextEdit::textChanged, this, [this] { m_draft.config.receiptHeader = m_header->toPlainText(); });
    connect(m_footer, &QPlainTextEdit::textChanged, this, [this] { m_draft.config.receiptFooter = m_footer->toPlainText(); });
    flag(QStringLiteral("Automatic Receipt Printing"), QStringLiteral("Automatically print receipt when order completes"),
         &pos::PosConfig::autoPrintReceipt, "autoPrintReceipt", receipt.frame, receipt.body);
    outlineFields(receipt.frame);
    layout->addWidget(receipt.frame);
    // Shows the draft as it stands before any load. It has to come after the flags, the note and
    // both edits are built, since refresh() uses them all.
    refresh();
    return content;
}

// The factories are copied into the list while this page is being built, so one installed later
// takes effect only when the configuration page is next opened.
QWidget *PosConfigScreen::buildAdvanced()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    posadmin::Section advanced = posadmin::section(QStringLiteral("Advanced Configuration"), content);
    using Factory = std::function<QWidget *()>;
    struct Entry {
        char32_t glyph;
        QString title;
        QString subtitle;
        Factory make;
        const char *name;
    };
    const Factory acquirers = [] { return new PaymentAcquirersScreen; };
    const QList<Entry> entries{
        {Icons::Print, QStringLiteral("Printer Manager"), QStringLiteral("Configure printers and receipt templates"),
         PosConfigEntries::printerManagerFactory(), "printerManager"},
        {Icons::CreditCard, QStringLiteral("Payment Acquirers"), QStringLiteral("Configure card payment processors"), acquirers,
         "paymentAcquirers"},
        {Icons::Star, QStringLiteral("Loyalty Settings"), QStringLiteral("Configure loyalty points system"),
         PosConfigEntries::loyaltyManagerFactory(), "loyaltySettings"},
        {Icons::Gift, QStringLiteral("Voucher Management"), QStringLiteral("Manage vouchers and discounts"),
         PosConfigEntries::voucherManagerFactory(), "voucherManagement"},
    };
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        // Dividers go between entries, not above the first: four entries get three.
        if (i > 0)
            advanced.body->addWidget(divider(advanced.frame));
        ClickableFrame *entry = posadmin::entry(e.glyph, e.title, e.subtitle, Theme::Role::Primary, advanced.frame);
        entry->setObjectName(QLatin1String(e.name));
        // A page whose area is not installed yet stays disabled rather than open nothing.
        entry->setEnabled(bool(e.make));
        // The lambda needs its own copy: e refers into the local list, which is gone once this
        // method returns.
        const Factory make = e.make;
        connect(entry, &ClickableFrame::activated, this, [this, make] {
            // The navigator is looked up on activation, not during construction, when the page has
            // not yet been placed under one.
            Navigator *navigator = Navigator::of(this);
            if (!make || !navigator)
                return;
            // A factory may return null, in which case nothing is pushed.
            if (QWidget *screen = make())
                navigator->push(screen);
        });
        advanced.body->addWidget(entry);
    }
    layout->addWidget(advanced.frame);
    return content;
}

// Copies the draft into the General tab's widgets, the opposite way to their change handlers. The
// other tabs have their own refresh().
void PosConfigScreen::refresh()
{
    for (const auto &[box, field] : m_flags) {
        // Blocking the signal keeps the toggled handler from writing back into the draft while it
        // is being shown. The note's visibility, normally set by that handler, is therefore set
        // after the loop.
        const QSignalBlocker quiet(box);
        box->setChecked(m_draft.config.*field);
    }
    m_restaurantNote->setVisible(m_draft.config.restaurantMode);
    // Replacing the text resets the cursor and the undo history, so it is done only when the text
    // differs.
    if (m_header->toPlainText() != m_draft.config.receiptHeader)
        m_header->setPlainText(m_draft.config.receiptHeader);
    if (m_footer->toPlainText() != m_draft.config.receiptFooter)
        m_footer->setPlainText(m_draft.config.receiptFooter);
}

// Works everything out afresh from the current state and keeps nothing itself, so it may be called
// at any time and as often as needed.
void PosConfigScreen::showBusy()
{
    const bool loading = m_tasks->isBusy(Load);
    const bool saving = m_tasks->isBusy(Save);
    // A running load shows the spinner. Otherwise m_loaded decides: a first load that fails leaves
    // it false and shows the failure, while a reload that fails leaves it true and returns to the
    // tabs with the values read earlier.
    m_states->setCurrentIndex(loading ? 0 : m_loaded ? 1 : 2);
    // Nothing is saved before a load has succeeded, nor while a save is on its way.
    // A save whose outcome is not known yet is looked for, not sent again.
    const bool canSave = m_loaded && !loading && !saving
                      && !CheckedWrites::isUnresolved(api::declared::savePosConfig, QStringLiteral("configuration"));
    // The title bar's icon and the buttons inside the pages share this one condition, so no way of
    // saving stays open while another is off.
    m_saveIcon->setEnabled(canSave);
    // Nothing is changed while a save is out or its outcome not known: what the page shows is what
    // went, and it never closes over a change not sent.
    const bool locked = saving || CheckedWrites::isUnresolved(api::declared::savePosConfig, QStringLiteral("configuration"));
    // Contents are locked only for a save, not for a load, during which the spinner covers them
    // anyway.
    for (QWidget *content : std::as_const(m_contents))
        content->setEnabled(!locked);
    for (QPushButton *save : m_saveButtons) {
        save->setEnabled(canSave);
        // Set on every call, so the floppy disk comes back by itself when the save ends. The ink
        // matches the default that filledButton() used for the text.
        save->setIcon(Icons::icon(saving ? 0xF110 : Icons::FloppyDisk, Icons::Style::Solid, Theme::color(Theme::Role::OnPrimary)));
    }
}

// Runs at the start and again from "Retry". Success replaces the whole draft, so changes not yet
// saved are lost; failure touches neither the draft nor m_loaded.
void PosConfigScreen::loadConfig()
{
    m_tasks->latest<pos::ConfigDraft>(
        Load, api::pos::loadConfigDraft(),
        [this](pos::ConfigDraft draft) {
            m_draft = std::move(draft);
            // The configuration as read, in the form it is sent: a save is judged against it.
            m_asRead = api::pos::configUpdateBody(api::Session::current(), m_draft.config);
            m_loaded = true;
            // The unresolved state is asked of the class, not of this page's own m_writes, so it
            // can already be true on a page just opened. The same saved() callback is passed as
            // for a direct save, so both end in the same message and closing.
            if (CheckedWrites::isUnresolved(api::declared::savePosConfig, QStringLiteral("configuration")))
                m_writes->showIfUnresolved<int>(Save, api::pos::configSaveWrite(m_draft.config), saved());
            qDebug().noquote() << "Loaded POS configuration:" << m_draft.salesJournals.size() << "sales journals,"
                               << m_draft.methods.size() << "payment methods," << m_draft.warehouses.size() << "warehouses,"
                               << m_draft.locations.size() << "locations," << m_draft.coaFields.size() << "accounts";
            // The widgets are refreshed only after m_draft has been replaced, and showBusy()
            // follows last because m_loaded has changed.
            refresh();
            m_methods->refresh();
            m_warehouse->refresh();
            m_accounting->refresh();
            showBusy();
        },
        [this](const std::exception &e) {
            // The error goes both to the failure page and to the message bar. The failure page is
            // seen only when nothing has ever loaded; after a failed reload the tabs stay in front
            // and the bar is what tells the user.
            m_failed->setError(QStringLiteral("Error loading configuration: ") + errorText(e));
            showBusy();
            qDebug().noquote() << "Error loading configuration:" << errorText(e);
            MessageBar::showError(this, QStringLiteral("Error loading configuration: ") + errorText(e));
        });
    // Called once the request has been handed over, so the load counts as running and the spinner
    // replaces the tabs or an earlier failure.
    showBusy();
}

// The guard repeats part of what showBusy() enforces on the buttons: until a load has succeeded
// m_draft holds only defaults, which must not overwrite the host's configuration.
void PosConfigScreen::saveConfig()
{
    if (!m_loaded || m_tasks->isBusy(Load))
        return;
    // The whole configuration from the draft is sent, together with the body recorded at load time
    // as the basis for judging the write. On an error the page stays open and the draft is
    // untouched, so the user can try again.
    m_writes->send<int>(Save, api::pos::configSaveWrite(m_draft.config).judgedAgainst(m_asRead), saved(), [this](const std::exception &e) {
        // A refusal is reported with the host's own words; any other failure, such as one on the
        // way to the host, is described by the error's text.
        MessageBar::showError(this, api::isRefusal(e) ? api::withHostWords(QStringLiteral("Failed to save configuration"), e)
                                                      : QStringLiteral("Error saving configuration: ") + errorText(e));
    });
}

// Builds the success callback shared by saveConfig() and by loadConfig() when an earlier save is
// still unresolved. It captures this page, so it is meant for work that runs under the page's own
// m_writes.
std::function<void(int)> PosConfigScreen::saved()
{
    return [this](int fields) {
        // The count is mentioned only when it is above zero: 12 gives "(12 fields)", while 0 gives
        // the plain sentence.
        MessageBar::showSuccess(this, fields > 0 ? QStringLiteral("Configuration saved successfully (%1 fields)").arg(fields)
                                                 : QStringLiteral("Configuration saved successfully"));
        // Outside a navigator there is nothing to close, so the page stays open with the saved
        // values.
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this);
    };
}
