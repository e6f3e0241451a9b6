// The partner page's requests and shortcuts: save, image, extra addresses, and the pages it
// starts for its partner.
#include "screens/crm/PartnerFormPage.h"
#include "api/crm/PartnerRecords.h"
#include "api/crm/Partners.h"
#include "app/Navigator.h"
#include "core/AppError.h"
#include "core/PreferenceKeys.h"
#include "platform/ImagePicker.h"
#include "screens/crm/AddressFormScreen.h"
#include "screens/crm/PartnerDetailsForm.h"
#include "screens/crm/PlaceSheets.h"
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
    const bool isNew = !m_draft.partnerId.has_value();
    setBusy(true);
    m_tasks->exclusive<api::crm::StoredRecord>(
        Save, [&] { return api::crm::savePartner(m_draft.saveObject(userIdOrNull(), image), isNew); },
        [this](api::crm::StoredRecord stored) {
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
        },
        [this](const std::exception &e) {
            MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e));
            setBusy(false);
        });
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
    const bool started = m_tasks->exclusive<api::crm::StoredRecord>(
        AddressCreate, [&] { return api::crm::createAddress(address); },
        [this, sheet](api::crm::StoredRecord stored) {
            if (!stored.message.isEmpty()) {
                MessageBar::show(this, stored.message);
                if (stored.record)
                    m_draft.addStoredAddress(crm::addressFromRecord(*stored.record, m_draft.partnerId.value_or(QString())));
            }
            setBusy(false);
            m_details->refresh(_isEditing);
            if (sheet)
                sheet->accept();
        },
        [this, sheet](const std::exception &e) {
            qDebug().noquote() << "Error:" << errorText(e);
            MessageBar::showError(this, QStringLiteral("Error: ") + errorText(e));
            setBusy(false);
            if (sheet)
                sheet->accept();
        });
    if (!started)
        setBusy(m_tasks->isBusy());
}

void PartnerFormPage::_deleteAddress(const ContactAddress &address)
{
    setBusy(true);
    m_tasks->latest(
        AddressDelete, api::crm::deleteRecord(json::from(address.id), QStringLiteral("Failed to delete address")),
        [this, address] {
            m_draft.removeAddress(address);
            setBusy(false);
            m_details->refresh(_isEditing);
            MessageBar::show(this, QStringLiteral("Address deleted successfully"));
        },
        [this](const std::exception &e) {
            MessageBar::showError(this, QStringLiteral("Error deleting address: ") + errorText(e));
            setBusy(false);
        });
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

