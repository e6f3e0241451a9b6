// The partner page's requests and shortcuts: save, image, extra addresses, and the pages it
// starts for its partner.
#include "screens/crm/PartnerFormPage.h"
#include "api/crm/PartnerRecords.h"
#include "api/crm/Partners.h"
#include "api/ApiError.h"
#include "api/WriteCatalog.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "core/PreferenceKeys.h"
#include "platform/ImagePicker.h"
#include "screens/crm/AddressFormScreen.h"
#include "screens/crm/PartnerDetailsForm.h"
#include "screens/crm/PlaceSheets.h"
#include "screens/partials/CheckedWrites.h"
#include "screens/partials/HeldDrafts.h"
#include "screens/partials/MessageBar.h"
#include "screens/partials/PageTasks.h"
#include "core/list/RecordTableModel.h"  // Json in a QVariant

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTabBar>
#include <climits>

namespace {
constexpr qint64 kMaxImageSize = 4194304;

Json userIdOrNull()
{
    const std::optional<QString> id = prefs::userId.read();
    return id ? json::from(*id) : Json();
}

// The picture, whole, for the save body.
QCoro::Task<std::optional<QString>> pickAnImage(QWidget *parent)
{
    // No size constraint: the picture goes as it is, within the size limit below.
    return ImagePickers::instance().pickImage(parent, INT_MAX, INT_MAX);
}
} // namespace

void PartnerFormPage::_submitPartner()
{
    if (m_tasks->isBusy(Save))
        return;  // one save at a time: a second would create the partner twice
    if (!m_details->validate()) {
        m_tabBar->setCurrentIndex(0);
        return;
    }
    std::optional<QByteArray> image;
    if (!m_selectedImage.isEmpty()) {
        QFile file(m_selectedImage);
        if (!file.open(QIODevice::ReadOnly)) {
            MessageBar::showError(this, QStringLiteral("Error: ") + file.errorString());
            return;
        }
        // The file may have grown since it was picked: never more than the limit is read or sent.
        const QByteArray bytes = file.read(kMaxImageSize + 1);
        if (bytes.size() > kMaxImageSize) {
            MessageBar::show(this, QStringLiteral("Image must be less than 4MB"));
            return;
        }
        image = bytes.toBase64();
    }
    const Json sent = m_draft.saveObject(userIdOrNull(), image);
    setBusy(true);
    const bool started = m_writes->send<api::crm::StoredRecord>(Save, partnerWrite(sent), saved(), [this](const std::exception &e) {
        MessageBar::showError(this, api::withHostWords(QStringLiteral("Error: ") + errorText(e), e));
        setBusy(false);
    });
    if (!started)
        setBusy(m_tasks->isBusy());
}

api::Write<api::crm::StoredRecord> PartnerFormPage::partnerWrite(const Json &sent) const
{
    api::Write<api::crm::StoredRecord> write = api::crm::partnerWrite(sent, !m_draft.partnerId.has_value());
    // A stored partner's save is judged against the partner as the form opened with it.
    if (m_draft.partnerId && m_partner)
        write.judgedAgainst(m_partner->toJson());
    return write;
}

std::function<void(api::crm::StoredRecord)> PartnerFormPage::saved()
{
    return [this](api::crm::StoredRecord stored) { saved(stored); };
}

void PartnerFormPage::saved(const api::crm::StoredRecord &stored)
{
    if (!stored.message.isEmpty())
        MessageBar::show(this, stored.message);
    // A page opened again finds the partner its earlier save made: the form shows it as stored.
    if (stored.record && !m_draft.partnerId && m_draft.name.trimmed().isEmpty() && !json::str(*stored.record, "partnername").isEmpty())
        m_draft.loadFrom(crm::partnerFromRow(*stored.record));
    // Whenever the host names the stored record, later saves update it rather than
    // create the partner again.
    if (stored.record && !json::textOrEmpty(json::at(*stored.record, "id")).isEmpty())
        m_draft.partnerId = json::text(json::at(*stored.record, "id"));
    // Found among partners the host lists without their ids: made, but this form cannot name it,
    // and a second save would make it again. The user opens it from the list.
    if (stored.record && !m_draft.partnerId) {
        MessageBar::show(this, tr("The partner was saved, but the server lists it without its number: open it from the "
                                  "partners list to change it."));
        setBusy(false);
        setEditing(false);
        goBack();
        return;
    }
    // Shortcuts and related lists carry what was saved; a new partner gets its id here.
    if (m_draft.partnerId)
        m_partner = m_draft.toPartner();
    m_draft.imageRemoved = false;
    setBusy(false);
    setEditing(false);
    loadRelated();
}

bool PartnerFormPage::saveUnresolved() const
{
    // A new partner's create is this form's own draft's: another form's never holds this one.
    return m_draft.partnerId
        ? CheckedWrites::isUnresolved(api::declared::savePartner, api::crm::partnerKey(*m_draft.partnerId))
        : m_writes->isUnresolvedHere(api::declared::createPartner);
}

bool PartnerFormPage::addressUnresolved() const
{
    return CheckedWrites::isUnresolved(api::declared::createAddress, api::draftKey(m_addressDraft));
}

void PartnerFormPage::holdWrites()
{
    m_saveButton->setEnabled(!saveUnresolved());
    const bool addingHeld = addressUnresolved();
    m_details->holdAddressWrites(addingHeld, [](const ContactAddress &address) {
        return CheckedWrites::isUnresolved(api::declared::deletePartner, api::crm::addressKey(address.id.value_or(QString())));
    });
    // The sheet whose address went without an answer gives way to what its look found.
    if (addingHeld && m_addressSheet)
        m_addressSheet->accept();
}

void PartnerFormPage::takeUpDraft(const QString &draft)
{
    const std::optional<api::Pending> pending = api::PendingWrites::instance().pending(api::declared::createPartner, api::draftKey(draft));
    if (!pending || m_opened || m_draft.partnerId)
        return;
    m_writes->adoptDraft(draft);
    m_draft = api::crm::draftOf(pending->sent);
    setEditing(true);
    showUnresolved();
}

void PartnerFormPage::takeUpAddressDraft()
{
    // The partner's addresses are listed on its own form: one left unresolved is shown on the
    // first form of the partner opened, never on a second open meanwhile.
    const QString partner = m_draft.partnerId.value_or(QString());
    m_addressDraft = helddrafts::takeUp(
        api::declared::createAddress,
        [partner](const api::Pending &pending) { return !partner.isEmpty() && api::crm::addressPartnerOf(pending.sent) == partner; },
        this, m_addressDraft);
}

void PartnerFormPage::showUnresolved()
{
    holdWrites();
    const QString partner = m_draft.partnerId.value_or(QString());
    const auto failed = [this](const std::exception &e) { MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e)); };
    if (saveUnresolved()) {
        m_writes->showIfUnresolved<api::crm::StoredRecord>(Save, partnerWrite(m_draft.saveObject(userIdOrNull(), std::nullopt)),
                                                            saved(), failed);
        return;
    }
    if (addressUnresolved()) {
        Json address = Json::object();
        address["partner_id"] = partner.toStdString();
        m_writes->showIfUnresolved<api::crm::StoredRecord>(AddressCreate, api::crm::addressWrite(address, m_addressDraft),
                                                            addressAdded(), addressFailed());
        return;
    }
    for (const ContactAddress &address : m_draft.addresses)
        if (CheckedWrites::isUnresolved(api::declared::deletePartner, api::crm::addressKey(address.id.value_or(QString())))) {
            m_writes->showIfUnresolved<api::Nothing>(AddressDelete, api::crm::addressDeleteWrite(json::from(address.id), partner),
                                                     addressDeleted(address), failed);
            return;
        }
}

void PartnerFormPage::_pickImage()
{
    m_tasks->exclusive<std::optional<QString>>(
        Pick, [this] { return pickAnImage(this); },
        [this](std::optional<QString> path) {
            if (!path)
                return;
            if (QFileInfo(*path).size() > kMaxImageSize) {
                MessageBar::show(this, QStringLiteral("Image must be less than 4MB"));
                return;
            }
            m_selectedImage = *path;
            m_draft.imageUrl.reset();
            m_details->setPickedImage(m_selectedImage);
            m_details->refresh(_isEditing);
        },
        [this](const std::exception &e) { MessageBar::showError(this, QStringLiteral("Error picking image: ") + errorText(e)); });
}

void PartnerFormPage::_removeImage()
{
    m_selectedImage.clear();
    m_draft.imageUrl.reset();
    m_draft.imageRemoved = true;
    m_details->setPickedImage(QString());
    m_details->refresh(_isEditing);
}

void PartnerFormPage::_showAddressForm()
{
    // An address belongs to the partner as stored: after a new partner's first save, its new id.
    auto *sheet = new AddressFormScreen(m_draft.partnerId.value_or(QString()), {}, this);
    QPointer<QDialog> guard(sheet);
    sheet->setOnSubmit([this, guard](const Json &address) { _submitAddress(address, guard); });
    openSheet(sheet, height());
}

void PartnerFormPage::_submitAddress(const Json &address, QPointer<QDialog> sheet)
{
    setBusy(true);
    m_addressSheet = sheet;
    const bool started = m_writes->send<api::crm::StoredRecord>(AddressCreate, api::crm::addressWrite(address, m_addressDraft),
                                                                addressAdded(), addressFailed());
    if (!started)
        setBusy(m_tasks->isBusy());
}

PageTasks::ErrorHandler PartnerFormPage::addressFailed()
{
    return [this](const std::exception &e) {
        qDebug().noquote() << "Error:" << errorText(e);
        MessageBar::showError(this, api::withHostWords(QStringLiteral("Error: ") + errorText(e), e));
        setBusy(false);
        if (m_addressSheet)
            m_addressSheet->accept();
    };
}

std::function<void(api::crm::StoredRecord)> PartnerFormPage::addressAdded()
{
    return [this](api::crm::StoredRecord stored) {
        if (!stored.message.isEmpty())
            MessageBar::show(this, stored.message);
        if (stored.record)
            m_draft.addStoredAddress(crm::addressFromRecord(*stored.record, m_draft.partnerId.value_or(QString())));
        setBusy(false);
        m_details->refresh(_isEditing);
        if (m_addressSheet)
            m_addressSheet->accept();
    };
}

void PartnerFormPage::_deleteAddress(const ContactAddress &address)
{
    setBusy(true);
    const bool started = m_writes->send<api::Nothing>(
        AddressDelete, api::crm::addressDeleteWrite(json::from(address.id), m_draft.partnerId.value_or(QString())),
        addressDeleted(address), [this](const std::exception &e) {
            MessageBar::showError(this, api::withHostWords(QStringLiteral("Error deleting address: ") + errorText(e), e));
            setBusy(false);
        });
    if (!started)
        setBusy(m_tasks->isBusy());
}

std::function<void(api::Nothing)> PartnerFormPage::addressDeleted(const ContactAddress &address)
{
    return [this, address](api::Nothing) {
        m_draft.removeAddress(address);
        setBusy(false);
        m_details->refresh(_isEditing);
        MessageBar::show(this, QStringLiteral("Address deleted successfully"));
    };
}

void PartnerFormPage::_pickContact()
{
    MessageBar::show(this, QStringLiteral("Contact picking is not supported on this platform"));
}

void PartnerFormPage::refillFromStored()
{
    if (!m_partner)
        return;
    std::vector<ContactAddress> addresses = std::move(m_draft.addresses);
    m_draft.loadFrom(*m_partner);
    m_draft.addresses = std::move(addresses);
    render();
}

void PartnerFormPage::_createInvoice()
{
    static const QString route = QStringLiteral("/invoicing/invoice/new");
    Json args = Json::object();
    args["type"] = m_draft.partnerType == u"supplier" ? "invoicein" : "invoiceout";
    args["partner"] = crm::documentPartnerMap(partner());
    const QVariant argument = QVariant::fromValue(args);
    // The form goes back to the stored values once the editor opens; edits are dropped only
    // when the user agrees, as on leaving the page. Nothing is asked while no editor exists.
    if (!_isEditing || !m_partner || !RouteTable::instance().contains(route)) {
        if (Navigator::of(this)->pushNamed(route, argument))
            refillFromStored();
        return;
    }
    askDiscard([this, argument] {
        if (Navigator::of(this)->pushNamed(route, argument))
            refillFromStored();
    });
}

void PartnerFormPage::_createQuotation()
{
    Json args = Json::object();
    args["customer"] = crm::documentPartnerMap(partner());
    Navigator::of(this)->pushNamed(QStringLiteral("/sales/quotations/new"), QVariant::fromValue(args));
}

void PartnerFormPage::_createPayment()
{
    const auto &factory = paymentScreenFactory();
    if (!factory) {
        qDebug() << "The payment page is not available in this build";
        return;
    }
    if (QWidget *page = factory(crm::paymentPartnerMap(partner())))
        Navigator::of(this)->push(page);
}

void PartnerFormPage::_createPurchaseOrder()
{
    Navigator::of(this)->pushNamed(QStringLiteral("/purchases/orders/new"),
                                   partner() ? QVariant::fromValue(*partner()) : QVariant());
}

void PartnerFormPage::_createAppointment()
{
    Navigator::of(this)->pushNamed(QStringLiteral("/calendar/new"), partner() ? QVariant::fromValue(*partner()) : QVariant());
}

