// The partner page's requests and shortcuts: save, image, extra addresses, and the pages it
// starts for its partner.
#include "screens/crm/PartnerFormPage.h"
#include "api/crm/PartnerRecords.h"
#include "api/crm/Partners.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/Id.h"
#include "core/PreferenceKeys.h"
#include "platform/ImagePicker.h"
#include "screens/crm/AddressFormScreen.h"
#include "screens/crm/PartnerDetailsForm.h"
#include "screens/crm/PlaceSheets.h"
#include "screens/partials/CheckedWrites.h"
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
// The records the page's writes are for, as CheckedWrites keeps them unsettled.
const QString kPartner = QStringLiteral("partner");
const QString kAddresses = QStringLiteral("address ");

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
    if (m_draft.partnerId || m_writes->isUnsettled(kPartner)) {
        sendPartner(sent, {});
        return;
    }
    // A new partner whose answer never comes is told apart only by what the host lists that it
    // did not list before: the partners of that name are read first.
    m_tasks->exclusive<api::RecordRows>(
        Save, [&] { return api::crm::listPartners(m_draft.name, QStringLiteral("all")); },
        [this, sent](api::RecordRows before) { sendPartner(sent, QList<Json>(before.rows.begin(), before.rows.end())); },
        [this](const std::exception &e) {
            MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e));
            setBusy(false);
        });
}

void PartnerFormPage::sendPartner(const Json &sent, const QList<Json> &listedBefore)
{
    const bool isNew = !m_draft.partnerId.has_value();
    const bool started = m_writes->send<api::crm::StoredRecord>(
        Save, kPartner, [&] { return api::crm::savePartner(sent, isNew); },
        [this](api::crm::StoredRecord stored) { saved(stored); },
        [this](const std::exception &e) {
            MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e));
            setBusy(false);
        },
        [this, sent, isNew, listedBefore] {
            // A new partner listed now and not before, with the name sent, was made; a stored
            // one read again holding what was sent was saved. Otherwise the form keeps what was
            // typed and may be saved again.
            std::optional<Json> made;
            if (isNew)
                made = recordMadeWith(listedBefore, m_reread, "partnername", json::str(sent, "partnername"));
            else if (!m_reread.isEmpty()
                     && recordHolds(m_reread.front(), sent, {"partnername", "display_name", "email", "phone", "mobile",
                                                              "website", "partner_type", "partnerref", "tax_id"}))
                made = m_reread.front();
            setBusy(false);
            if (made)
                saved(api::crm::StoredRecord{QStringLiteral("The partner was saved"), made});
            else
                MessageBar::showError(this, QStringLiteral("The partner was not saved: it can be saved again"));
        });
    if (!started)
        setBusy(m_tasks->isBusy());
}

void PartnerFormPage::saved(const api::crm::StoredRecord &stored)
{
    if (!stored.message.isEmpty())
        MessageBar::show(this, stored.message);
    // Whenever the host names the stored record, later saves update it rather than
    // create the partner again.
    if (stored.record)
        m_draft.partnerId = json::text(json::at(*stored.record, "id"));
    // Shortcuts and related lists carry what was saved; a new partner gets its id here.
    if (m_draft.partnerId)
        m_partner = m_draft.toPartner();
    m_draft.imageRemoved = false;
    setBusy(false);
    setEditing(false);
    loadRelated();
}

void PartnerFormPage::rereadPartner()
{
    // The stored partner's record shows its values and its addresses; a partner not stored yet is
    // looked for among those of its name.
    const auto reread = [this](std::vector<Json> rows) {
        m_reread = QList<Json>(rows.begin(), rows.end());
        m_writes->settle();
    };
    const auto failed = [this](const std::exception &e) {
        MessageBar::showError(this, QStringLiteral("Error loading partner: ") + errorText(e));
        setBusy(false);
    };
    if (m_draft.partnerId) {
        m_tasks->latest<std::optional<Json>>(
            Reread, api::crm::fetchPartnerRecord(*m_draft.partnerId),
            [reread](std::optional<Json> record) { reread(record ? std::vector<Json>{*record} : std::vector<Json>{}); }, failed);
        return;
    }
    m_tasks->latest<api::RecordRows>(
        Reread, api::crm::listPartners(m_draft.name, QStringLiteral("all")),
        [reread](api::RecordRows rows) { reread(std::move(rows.rows)); }, failed);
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
    std::vector<ContactAddress> before = m_draft.addresses;
    const auto added = [this, sheet](api::crm::StoredRecord stored) {
        if (!stored.message.isEmpty()) {
            MessageBar::show(this, stored.message);
            if (stored.record)
                m_draft.addStoredAddress(crm::addressFromRecord(*stored.record, m_draft.partnerId.value_or(QString())));
        }
        setBusy(false);
        m_details->refresh(_isEditing);
        if (sheet)
            sheet->accept();
    };
    const bool started = m_writes->send<api::crm::StoredRecord>(
        AddressCreate, kAddresses, [&] { return api::crm::createAddress(address); }, added,
        [this, sheet](const std::exception &e) {
            qDebug().noquote() << "Error:" << errorText(e);
            MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e));
            setBusy(false);
            if (sheet)
                sheet->accept();
        },
        [this, sheet, added, address, before = std::move(before)] {
            // An address the partner lists now and did not before, with the name sent, was made.
            QList<Json> listedBefore;
            for (const ContactAddress &a : before)
                listedBefore << Json{{"id", a.id.value_or(QString()).toStdString()}};
            if (const std::optional<Json> made =
                    recordMadeWith(listedBefore, storedAddresses(), "partnername", json::str(address, "partnername"))) {
                added(api::crm::StoredRecord{QStringLiteral("The address was saved"), made});
                return;
            }
            setBusy(false);
            MessageBar::showError(this, QStringLiteral("The address was not saved: it can be saved again"));
        });
    if (!started)
        setBusy(m_tasks->isBusy());
}

void PartnerFormPage::_deleteAddress(const ContactAddress &address)
{
    setBusy(true);
    const auto removed = [this, address] {
        m_draft.removeAddress(address);
        setBusy(false);
        m_details->refresh(_isEditing);
        MessageBar::show(this, QStringLiteral("Address deleted successfully"));
    };
    const QString key = kAddresses + address.id.value_or(QString());
    const bool started = m_writes->send(
        AddressDelete, key, [id = json::from(address.id)] { return api::crm::deleteRecord(id, QStringLiteral("Failed to delete address")); },
        removed,
        [this](const std::exception &e) {
            MessageBar::showError(this, QStringLiteral("Error deleting address: ") + errorText(e));
            setBusy(false);
        },
        [this, removed, address] {
            // The partner read again no longer holding the address: it was deleted.
            if (!recordWithId(storedAddresses(), Id::fromText(address.id.value_or(QString())))) {
                removed();
                return;
            }
            setBusy(false);
            MessageBar::showError(this, QStringLiteral("The address was not deleted: it can be deleted again"));
        });
    if (!started)
        setBusy(m_tasks->isBusy());
}

QList<Json> PartnerFormPage::storedAddresses() const
{
    // The extra addresses of the partner as read again, and its billing and shipping address.
    QList<Json> addresses;
    if (m_reread.isEmpty())
        return addresses;
    const Json &record = m_reread.front();
    for (const Json &contact : json::at(record, "contacts").is_array() ? json::at(record, "contacts") : Json::array())
        if (contact.is_object())
            addresses << contact;
    for (const char *key : {"billingAddress", "shippingAddress"})
        if (!json::str(record, key).isEmpty())
            addresses << Json{{"id", json::at(record, key)}};
    return addresses;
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

