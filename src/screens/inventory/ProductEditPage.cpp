/*
 * Shows one product, stored or new, and carries out its loading, saving, deleting, archiving and
 * stock adjustment. The details, stock and variants tabs are fed from one set of members, and
 * updateActions() and showTabs() are called by hand after those change. A load numbers itself, so
 * an older one that resumes late stops without touching the page. Writes go through a checker that
 * can leave an outcome open; until that is settled the form and the conflicting actions are
 * withheld. A successful save normally reloads the page, while a delete or archive closes it.
 */
#include "screens/inventory/ProductEditPage.h"

#include "api/inventory/ProductList.h"
#include "app/Navigator.h"
#include "core/AppConfig.h"
#include "api/ApiError.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "core/StandardOrg.h"
#include "screens/inventory/ProductDetailsForm.h"
#include "screens/inventory/ProductStockTab.h"
#include "screens/inventory/ProductVariantsTab.h"
#include "screens/inventory/StockAdjustmentDialog.h"
#include "screens/partials/BackControl.h"
#include "api/WriteCatalog.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/DialogResult.h"
#include "screens/partials/Icons.h"
#include "screens/partials/LoadingIndicator.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "screens/partials/PlainWidgets.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kGateMessageMs = 6000;

// The one text serves as tooltip and accessible name, because the button is given an icon and no
// text.
QToolButton *action(char32_t glyph, const QString &name, const QColor &colour, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Icons::icon(glyph, Icons::Style::Solid, colour));
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRaise(true);
    return button;
}

// Turns a stored exception into its message. The pointer must be set, as rethrowing a null one is
// not allowed; the callers test it first. An exception not derived from std::exception passes on
// to the caller.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return {};
}
} // namespace

// m_editing is worked out from the member, as the parameter has been moved from by then; this
// needs m_product to be declared before m_editing. A page without a product therefore opens in
// edit mode.
ProductEditPage::ProductEditPage(std::optional<Product> product, QWidget *parent)
    : QWidget(parent), m_product(std::move(product)), m_editing(!m_product)
{
    setObjectName(QStringLiteral("ProductEditPage"));
    m_tasks = new PageTasks(this);
    m_writes = new CheckedWrites(m_tasks);
    connect(m_writes, &CheckedWrites::unresolvedChanged, this, [this] {
        // A write told, or left unresolved, no longer keeps the page busy; its action stays withheld.
        if (m_saving && !m_tasks->isBusy(Save)) {
            m_saving = false;
            setLoading(false);
        }
        updateActions();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar());

    m_body = new QStackedWidget(this);
    m_tabs = new QTabWidget(m_body);
    m_tabs->setObjectName(QStringLiteral("productTabs"));
    m_tabs->setAccessibleName(tr("Product tabs"));
    auto *scroll = new QScrollArea(m_tabs);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_form = new ProductDetailsForm(scroll);
    if (!m_product)
        m_form->takeUpHeldCategory();
    scroll->setWidget(m_form);
    m_tabs->addTab(scroll, tr("Details"));
    m_stockTab = new ProductStockTab(m_tabs);
    m_tabs->addTab(m_stockTab, tr("Traceability"));
    m_variantsTab = new ProductVariantsTab(m_tabs);
    m_tabs->addTab(m_variantsTab, tr("Variants"));
    // The order fixes the indexes that setLoading() uses: 0 for the tabs, 1 for the loading view.
    m_body->addWidget(m_tabs);
    m_body->addWidget(buildLoadingView());
    layout->addWidget(m_body, 1);

    connect(m_stockTab, &ProductStockTab::updateQuantityRequested, this, [this] { openStockAdjustment(); });
    connect(m_form, &ProductDetailsForm::hasVariantsChanged, this, [this] { showTabs(); });
    connect(m_variantsTab, &ProductVariantsTab::enableVariantsRequested, this, [this] {
        // setHasVariants() changes the form's flag and switch without emitting hasVariantsChanged
        // itself, so the tabs are refreshed by hand.
        m_form->setHasVariants(true);
        showTabs();
    });
    connect(m_variantsTab, &ProductVariantsTab::changed, this, [this] { _initializeData(); });
    connect(m_variantsTab, &ProductVariantsTab::busyChanged, this, [this](bool busy) { setLoading(busy); });

    auto *back = new QShortcut(QKeySequence::Back, this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { leave(); });

    // These calls wait until the form and the tabs exist, since they write to them.
    // _initializeData() has put up the loading view before it first waits, and showUnresolved()
    // comes last to attach the handlers to a write still open from before.
    updateActions();
    showTabs();
    _initializeData();
    showUnresolved();
}

QWidget *ProductEditPage::buildAppBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("productAppBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    auto *back = action(Icons::ArrowLeft, tr("Back"), {}, bar);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QToolButton::clicked, this, [this] { leave(); });
    BackControl::showWhilePageBelow(back, this);
    row->addWidget(back);
    m_title = plainLabel(QString(), bar);
    m_title->setObjectName(QStringLiteral("productTitle"));
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    m_title->setFont(f);
    row->addWidget(m_title, 1);

    m_refresh = action(Icons::RotateRight, tr("Refresh"), {}, bar);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { _initializeData(); });
    m_editSave = action(Icons::Pen, tr("Edit Product"), {}, bar);
    m_editSave->setObjectName(QStringLiteral("editSaveButton"));
    connect(m_editSave, &QToolButton::clicked, this, [this] {
        if (!m_editing) {
            setEditing(true);
            return;
        }
        // The form leaves edit mode at once; the save answers later.
        setEditing(false);
        _submitProduct();
    });
    m_adjust = action(Icons::BoxesStacked, tr("Adjust Stock"), {}, bar);
    m_adjust->setObjectName(QStringLiteral("adjustStockButton"));
    connect(m_adjust, &QToolButton::clicked, this, [this] { openStockAdjustment(); });
    m_archive = action(Icons::BoxArchive, tr("Archive Product"), {}, bar);
    m_archive->setObjectName(QStringLiteral("archiveButton"));
    connect(m_archive, &QToolButton::clicked, this, [this] { _archiveProduct(); });
    m_delete = action(Icons::TrashCan, tr("Delete Product"), Theme::color(Theme::Role::Error), bar);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    connect(m_delete, &QToolButton::clicked, this, [this] { _deleteProduct(); });
    for (QToolButton *b : {m_refresh, m_editSave, m_adjust, m_archive, m_delete})
        row->addWidget(b);

    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    // Going through click() keeps the button's own state in force: a disabled button ignores it,
    // so the key cannot save while loading or while a write is unresolved. Outside edit mode the
    // key does nothing.
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (m_editing)
            m_editSave->click();
    });
    return bar;
}

QWidget *ProductEditPage::buildLoadingView()
{
    auto *view = new QWidget(m_body);
    view->setObjectName(QStringLiteral("productLoading"));
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    auto *box = new QLabel(view);
    box->setPixmap(Icons::pixmap(Icons::BoxOpen, Icons::Style::Solid, 48, palette().color(QPalette::Highlight)));
    box->setAlignment(Qt::AlignCenter);
    layout->addWidget(box);
    auto *indicator = new LoadingIndicator(palette().color(QPalette::Highlight), 32, view);
    indicator->setAccessibleName(tr("Loading..."));
    layout->addWidget(indicator, 0, Qt::AlignHCenter);
    auto *text = plainLabel(tr("Loading..."), view);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
    return view;
}

QString ProductEditPage::title() const { return m_product ? m_product->productname : tr("New Product"); }

void ProductEditPage::setLoading(bool loading)
{
    // Stored first because updateActions() reads it to enable the edit button. Switching the stack
    // only hides the tabs, so what was typed remains in the form.
    m_loading = loading;
    m_body->setCurrentIndex(loading ? 1 : 0);
    updateActions();
}

void ProductEditPage::setEditing(bool editing)
{
    if (editing && !canEdit())
        return;
    m_editing = editing;
    updateActions();
    showTabs();
}

// Works out the title, the icons and the enabled states from the current state alone, so it can be
// called any number of times, and has to be after a change to the product, the mode, the loading
// state or an open write.
void ProductEditPage::updateActions()
{
    m_title->setText(title());
    // A load refills the form, so refreshing is not offered while the user is typing in edit mode.
    m_refresh->setVisible(!m_editing);
    const QString name = m_editing ? tr("Save Product") : tr("Edit Product");
    m_editSave->setIcon(m_editing ? Icons::icon(Icons::FloppyDisk, Icons::Style::Solid, Theme::color(Theme::Role::Success))
                                  : Icons::icon(Icons::Pen));
    m_editSave->setAccessibleName(name);
    m_editSave->setToolTip(name);
    // A write of this product whose outcome is not known yet is looked for, never sent afresh.
    const bool unresolved = writeUnresolved();
    m_editSave->setEnabled(!m_loading && (m_editing || canEdit()) && !unresolved);
    // Adjusting stock is not among the withheld actions: it is only hidden without a product,
    // while archive and delete are also disabled by an unresolved write.
    for (QToolButton *b : {m_adjust, m_archive, m_delete}) {
        b->setVisible(m_product.has_value());
        if (b != m_adjust)
            b->setEnabled(!unresolved);
    }
    // Stock belongs to a saved product: there is nothing to adjust before the first save.
    m_stockTab->updateQuantityButton()->setEnabled(m_product.has_value());
    // A page without a product keeps its form open in both modes; while the product's write is
    // unresolved it takes nothing, so that what it shows stays what was sent.
    m_form->setEditable((!m_product || (m_editing && canEdit())) && !unresolved);
}

void ProductEditPage::showTabs()
{
    // The variants switch is taken from the form rather than from the stored product, so turning
    // it on shows in the variants tab before any save.
    const inventory::ProductForm values = m_form->values();
    m_form->setVariant(m_isVariant);
    const inventory::OrgDefaults defaults = inventory::OrgDefaults::fromOrganisation(m_organisation);
    m_stockTab->setData(m_detail ? m_detail->stocks : inventory::StockSummary{},
                        m_detail ? m_detail->moves : QList<inventory::StockMove>{}, m_locations, defaults.currency);
    ProductVariantsTab::Data data;
    data.hasVariants = values.hasVariants;
    data.editing = m_editing && canEdit();
    if (m_product)
        data.productId = m_product->id;
    data.imageUrl = m_product ? m_product->imageUrl.value_or(QString()) : QString();
    data.currency = defaults.currency;
    if (m_detail) {
        data.attributes = m_detail->productAttributes;
        data.globals = m_detail->globalAttributes;
        data.variants = m_detail->variants;
        data.product = m_detail->productMap;
    }
    m_variantsTab->setData(std::move(data));
}

void ProductEditPage::showError(const QString &text) { MessageBar::showError(this, tr("Error: ") + text); }

void ProductEditPage::leave()
{
    // A product saved here in place changed the opener's list: true tells it to reload.
    BackControl::goBack(this, m_savedHere ? QVariant(true) : QVariant());
}

void ProductEditPage::closePage()
{
    // The page closes only after the API host took a change (a save, a delete, an archive): the
    // opener's list is out of date then, and true tells it to reload.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, true);
}

// The product is replaced by the fresh copy as well, so the title and later writes use what was
// just read. m_detailLoaded is cleared again in saved() after a create, until the reload comes
// back here.
void ProductEditPage::applyDetail(const api::inventory::ProductDetail &detail)
{
    m_detail = detail;
    m_isVariant = detail.isVariant;
    m_product = detail.product;
    m_detailLoaded = true;
}

QCoro::Task<void> ProductEditPage::_initializeData()
{
    QPointer<ProductEditPage> self(this);
    // Each load takes the next number. If a refresh makes it 2 while load 1 waits, load 1 finds 1
    // != 2 on resuming and returns without setLoading(false), leaving the loading view to load 2.
    const int generation = ++m_generation;
    setLoading(true);

    // The four loads run side by side; each is awaited whatever the others do.
    StandardOrg refresh(this);
    // The calls are made before the first co_await, which is what lets them overlap. The refresh
    // object has to stay alive until its task is done, and does so in the coroutine's frame.
    auto userTask = refresh.loadUserData();
    auto accountsTask = api::accounting::loadChart(api::inventory::editorLimits());
    auto locationsTask = api::inventory::loadLocations(api::inventory::editorLimits());
    const QList<inventory::Unit> units = inventory::loadUnits(Assets::path(QStringLiteral("shared/uom.json")));
    std::optional<Json> userData;
    std::optional<api::accounting::ChartOfAccounts> accounts;
    std::optional<inventory::LocationsReply> locations;
    std::exception_ptr userFailure, accountsFailure, locationsFailure;
    // Failures are stored instead of shown at once: the page may be gone by now, and a load
    // overtaken by a newer one should stay silent.
    try {
        userData = co_await std::move(userTask);
    } catch (...) {
        userFailure = std::current_exception();
    }
    try {
        accounts = co_await std::move(accountsTask);
    } catch (...) {
        accountsFailure = std::current_exception();
    }
    try {
        locations = co_await std::move(locationsTask);
    } catch (...) {
        locationsFailure = std::current_exception();
    }
    // A newer load has taken over, or the page is gone: nothing more of this one shows.
    if (!self || generation != m_generation)
        co_return;

    m_form->setUnits(units);
    if (accountsFailure) {
        MessageBar::showError(this, tr("Error loading organisations: ") + failureText(accountsFailure));
    } else if (accounts) {
        m_accounts = *accounts;
        m_form->setAccounts(m_accounts.coa, m_accounts.taxes);
        // Accounts or taxes left out of the product's choices are named.
        if (const QString unreadable = m_accounts.unreadableText({api::accounting::ChartList::Accounts, api::accounting::ChartList::Taxes});
            !unreadable.isEmpty())
            MessageBar::showError(this, unreadable);
        if (!m_accounts.isComplete()) {
            MessageBar::show(this, tr("Please set up your organization accounts and taxes first, in Chart of Accounts"),
                             MessageBar::Kind::Plain, kGateMessageMs);
            // Ends the loading state first, as the navigation below replaces this page and nothing
            // of it should be used afterwards.
            setLoading(false);
            if (Navigator *navigator = Navigator::of(this))
                navigator->replaceNamed(QStringLiteral("/organisations"));
            co_return;
        }
    }
    // Missing locations do not stop the load: the message is shown and m_locations keeps what it
    // had.
    if (locationsFailure) {
        qDebug().noquote() << "Error loading locations:" << failureText(locationsFailure);
        MessageBar::showError(this, tr("Error loading locations: ") + failureText(locationsFailure));
    } else if (locations) {
        m_locations = locations->locations;
    }
    // Without the user data there is neither an organisation nor a category list, so the load ends
    // here, before the product's detail. The text falls back to a fixed one when the task gave no
    // data and threw nothing.
    if (!userData) {
        const QString text = userFailure ? failureText(userFailure)
                                         : AppError(tr("No reply from the session refresh")).displayText();
        qDebug().noquote() << "Error loading initial data:" << text;
        MessageBar::showError(this, tr("Error loading initial data: ") + text);
        setLoading(false);
        showTabs();
        co_return;
    }
    const Json &organisation = json::at(*userData, "organisation");
    m_organisation = organisation.is_object() ? organisation : Json::object();
    QList<Json> categories;
    if (const Json &list = json::at(*userData, "categories"); list.is_array())
        for (const Json &category : list)
            if (category.is_object())
                categories << category;
    m_form->setCategories(categories);
    m_defaults = inventory::OrgDefaults::fromOrganisation(m_organisation);
    // Defaults go in first, so a taken-up draft or the stored product's values, set afterwards,
    // win over them.
    m_form->applyDefaults(m_organisation);
    if (m_takenUp && !m_product)
        m_form->setValues(*m_takenUp);

    if (m_product) {
        const inventory::ProductForm typed = m_form->values();
        std::optional<api::inventory::ProductDetail> detail;
        std::exception_ptr failure;
        try {
            detail = co_await api::inventory::fetchProductDetail(m_product->id, typed.sku, typed.barcode);
        } catch (...) {
            failure = std::current_exception();
        }
        // Tested again, because the second wait gave the page another chance to close or to start
        // a newer load.
        if (!self || generation != m_generation)
            co_return;
        if (failure) {
            MessageBar::showError(this, tr("Error loading initial data: ") + failureText(failure));
            setLoading(false);
            showTabs();
            co_return;
        }
        if (detail)
            applyDetail(*detail);
        // applyDetail() has replaced m_product by now, so the form is filled from the fresh copy;
        // when no detail came, it is filled from the product held before.
        inventory::ProductForm values = typed;
        values.fill(*m_product, m_defaults);
        m_form->setValues(values);
    }
    setLoading(false);
    showTabs();
}

// The conditions are tested in order, so validate(), which shows messages in the form, runs only
// when the page is not loading and may be edited.
void ProductEditPage::_submitProduct()
{
    // An existing product whose detail never loaded is not saved: its fields may be stale.
    if (m_loading || !canEdit() || !m_form->validate())
        return;
    const bool isNew = !m_product;
    const inventory::ProductForm values = m_form->values();
    Json sent;
    // The picked file is read here and can have vanished or outgrown the limit. The error is then
    // shown and nothing is sent, with the typed values still in the form.
    try {
        sent = values.productMap(isNew ? QString() : m_product->id, m_form->pickedImageBase64());
    } catch (const std::exception &e) {
        showError(errorText(e));
        return;
    }
    setLoading(true);
    api::Write<api::inventory::SaveReply> write = api::inventory::productWrite(isNew, sent);
    // A stored product's save is judged, when its answer is lost, against the product as read.
    if (!isNew && m_detail)
        write.judgedAgainst(m_detail->productMap);
    const bool started = m_writes->send<api::inventory::SaveReply>(Save, std::move(write), savedReply(sent, isNew), failed());
    // m_saving tells the unresolvedChanged handler that the loading view belongs to this save.
    // When no save was started, the view stays up only if some other task is running.
    m_saving = started;
    if (!started)
        setLoading(m_tasks->isBusy());
}

std::function<void(api::inventory::SaveReply)> ProductEditPage::savedReply(const Json &sent, bool isNew)
{
    // The sent body is captured by value, since the answer can come after _submitProduct() has
    // returned and its local is gone.
    return [this, sent, isNew](api::inventory::SaveReply reply) { saved(reply, sent, isNew); };
}

PageTasks::ErrorHandler ProductEditPage::failed()
{
    return [this](const std::exception &e) {
        setLoading(false);
        // A refusal is told in the host's words (or the save's own text) alone, everything typed kept.
        const auto *refusal = dynamic_cast<const api::ApiError *>(&e);
        if (refusal && refusal->kind() == api::Failure::Refused)
            MessageBar::show(this, refusal->message());
        else
            showError(errorText(e));
    };
}

void ProductEditPage::takeUpDraft(const QString &draft)
{
    const std::optional<api::Pending> pending = api::PendingWrites::instance().pending(api::declared::createProduct, api::draftKey(draft));
    // A draft is taken up only by a page without a product and only while its create is still
    // pending; otherwise the page is left untouched.
    if (m_product || !pending)
        return;
    // The draft has to be adopted before the calls below, as they ask for an unresolved create
    // under this page's own draft.
    m_writes->adoptDraft(draft);
    inventory::ProductForm values;
    values.fill(inventory::productFromServer(json::at(pending->sent, "product")), m_defaults);
    // Kept over the organisation's defaults the load puts into a new product's form.
    m_takenUp = values;
    m_form->setValues(values);
    updateActions();
    showUnresolved();
}

bool ProductEditPage::writeUnresolved() const
{
    // A new product's create is this page's own draft's: another new product's never holds it.
    if (!m_product)
        return m_writes->isUnresolvedHere(api::declared::createProduct);
    // A stored product is asked for by its own key, and a save, a delete or an archive still open
    // blocks in the same way.
    const QString key = api::inventory::productKey(m_product->id);
    return CheckedWrites::isUnresolved(api::declared::saveProduct, key) || CheckedWrites::isUnresolved(api::declared::deleteProduct, key)
        || CheckedWrites::isUnresolved(api::declared::archiveProduct, key);
}

void ProductEditPage::showUnresolved()
{
    if (!m_product) {
        if (m_writes->isUnresolvedHere(api::declared::createProduct)) {
            const std::optional<api::Pending> pending =
                api::PendingWrites::instance().pending(api::declared::createProduct, api::draftKey(m_writes->draft()));
            // The body sent earlier is handed to savedReply(), as saved() builds the new product
            // from it when the answer brings an id but no record.
            const Json sent = pending ? json::at(pending->sent, "product") : Json::object();
            m_writes->showIfUnresolved<api::inventory::SaveReply>(Save, api::inventory::productWrite(true, sent), savedReply(sent, true),
                                                                  failed());
        }
        return;
    }
    const QString id = m_product->id;
    const QString key = api::inventory::productKey(id);
    if (CheckedWrites::isUnresolved(api::declared::saveProduct, key)) {
        // The id is enough here: saved() looks at the sent body only for a new product.
        Json product = Json::object();
        product["id"] = id.toStdString();
        m_writes->showIfUnresolved<api::inventory::SaveReply>(Save, api::inventory::productWrite(false, product),
                                                              savedReply(product, false), failed());
    }
    // false stands for the delete and true for the archive, which share the same request and the
    // same kind of handler.
    for (const bool archive : {false, true})
        if (CheckedWrites::isUnresolved(archive ? api::declared::archiveProduct : api::declared::deleteProduct, key))
            m_writes->showIfUnresolved<bool>(Remove, api::inventory::productRemovalWrite(id, archive), removed(archive), failed());
}

void ProductEditPage::saved(const api::inventory::SaveReply &reply, Json sent, bool isNew)
{
    setLoading(false);
    if (!reply.message.isEmpty())
        MessageBar::show(this, reply.message);
    if (!reply.accepted)
        return;
    // From here on leave() reports a change to the opener, even when the user later only goes
    // back.
    m_savedHere = true;
    setEditing(false);
    if (isNew) {
        // The page takes the created product, so a second save updates it; without an id to
        // take (found among products listed without ids), the page closes rather than create the
        // product again, and says where it is.
        if (!reply.productId) {
            // The message goes on the navigator because this page is about to close.
            if (Navigator *navigator = Navigator::of(this); navigator && reply.record.is_object() && !reply.record.empty())
                MessageBar::show(navigator, tr("The product was made; open it from the product list to go on with it."));
            closePage();
            return;
        }
        // A product found after its answer was lost is taken as the host lists it.
        if (reply.record.is_object() && !reply.record.empty())
            sent = reply.record;
        // With the id added and m_product set, the next save is an update: _submitProduct() works
        // out isNew from m_product alone.
        sent["id"] = reply.productId->toStdString();
        m_product = inventory::productFromServer(sent);
        // The created product has no detail yet; the reload below fetches it and sets the flag
        // again through applyDetail().
        m_detailLoaded = false;
        updateActions();
    }
    _initializeData();
}

QCoro::Task<void> ProductEditPage::_deleteProduct()
{
    if (!m_product)
        co_return;
    QPointer<ProductEditPage> self(this);
    // The box is the page's child and can be destroyed with it, hence the guarded pointer. It is
    // not set to delete itself on closing, so clickedButton() can still be asked after the wait,
    // and deleteLater() is called by hand.
    QPointer<QMessageBox> question = new QMessageBox(QMessageBox::Question, tr("Delete Product"),
                                                     tr("Delete Product"), QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("deleteQuestion"));
    // Without this, a product name containing markup could be rendered as rich text instead of
    // being shown as written.
    question->setTextFormat(Qt::PlainText);
    question->setText(tr("Delete %1?").arg(m_product->productname));
    QPushButton *cancel = question->addButton(tr("Cancel"), QMessageBox::RejectRole);
    QPushButton *confirm = question->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("confirmDeleteButton"));
    // Cancel answers both Enter and Escape, so a stray key does not delete the product.
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    question->open();
    co_await dialogResult(question);
    if (!self || !question)
        co_return;
    const bool confirmed = question->clickedButton() == confirm;
    question->deleteLater();
    if (confirmed)
        removeProduct(false);
}

// Unlike deleting, archiving is sent without a question.
void ProductEditPage::_archiveProduct()
{
    if (m_product)
        removeProduct(true);
}

// Needs a product, which both callers test. No loading view is put up for a removal, so the error
// handler here, unlike failed(), has none to take down.
void ProductEditPage::removeProduct(bool archive)
{
    // A refusal leaves the page as it is, told in the host's words.
    m_writes->send<bool>(Remove, api::inventory::productRemovalWrite(m_product->id, archive), removed(archive),
                         [this](const std::exception &e) { showError(api::withHostWords(errorText(e), e)); });
}

std::function<void(bool)> ProductEditPage::removed(bool archive)
{
    return [this, archive](bool accepted) {
        if (!accepted)
            return;
        Q_UNUSED(archive);
        closePage();
    };
}

QCoro::Task<void> ProductEditPage::openStockAdjustment()
{
    // A new product has no stock to adjust until it is saved.
    if (!m_product)
        co_return;
    QPointer<ProductEditPage> self(this);
    auto *dialog = new StockAdjustmentDialog(*m_product, this, m_detail ? m_detail->productMap : Json::object());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const int result = co_await dialogResult(dialog);
    // The product is read again only when the dialog was accepted, so a cancelled one causes no
    // reload.
    if (self && result == QDialog::Accepted)
        co_await _initializeData();
}
