#pragma once
// The product editor: creates a product, or shows, edits, archives and deletes one. It loads the
// organisation, its accounts and taxes, the units and the stock locations side by side, then the
// product's detail, and shows them in three tabs: "Details" (the form), "Traceability" (stock
// and moves) and "Variants" (attributes and variants).
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/inventory/ProductEditing.h"
#include "api/accounting/ChartOfAccounts.h"
#include "api/inventory/Products.h"
#include "models/Product.h"

class CheckedWrites;
class PageTasks;
class ProductDetailsForm;
class ProductStockTab;
class ProductVariantsTab;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QToolButton;

class ProductEditPage : public QWidget {
    Q_OBJECT
public:
    explicit ProductEditPage(std::optional<Product> product = std::nullopt, QWidget *parent = nullptr);

    const std::optional<Product> &product() const { return m_product; }
    bool isEditing() const { return m_editing; }
    bool isLoading() const { return m_loading; }
    // An existing product can be edited only once its detail has loaded.
    bool canEdit() const { return !m_product || m_detailLoaded; }
    QString title() const;
    ProductDetailsForm *form() const { return m_form; }
    ProductStockTab *stockTab() const { return m_stockTab; }
    ProductVariantsTab *variantsTab() const { return m_variantsTab; }
    QTabWidget *tabs() const { return m_tabs; }

    // The whole load; runs when the page opens and after every accepted change.
    QCoro::Task<void> _initializeData();
    void _submitProduct();
    QCoro::Task<void> _deleteProduct();
    void _archiveProduct();
    QCoro::Task<void> openStockAdjustment();
    void setEditing(bool editing);
    // A new product's page takes up a draft left unresolved (opened again from the products list's
    // head row): its form holds what was sent, and the create's outcome is shown as it was left.
    void takeUpDraft(const QString &draft);

private:
    QWidget *buildAppBar();
    QWidget *buildLoadingView();
    void setLoading(bool loading);
    void updateActions();
    void applyDetail(const api::inventory::ProductDetail &detail);
    void showTabs();
    void showError(const QString &text);
    void closePage();
    // Back: closes the page, telling the opener to reload when a save went through here.
    void leave();
    std::function<void(api::inventory::SaveReply)> savedReply(const Json &sent, bool isNew);
    void saved(const api::inventory::SaveReply &reply, Json sent, bool isNew);
    std::function<void(const std::exception &)> failed();
    // Deletes or archives the product; the page closes once the host has done it.
    void removeProduct(bool archive);
    std::function<void(bool)> removed(bool archive);
    // A write of the product (its creation for a new one) whose outcome is not known yet.
    bool writeUnresolved() const;
    void showUnresolved();

    enum Request { Save = 1, Remove };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    bool m_saving = false;  // a save is out or unresolved: the page shows it busy until it is told

    std::optional<Product> m_product;
    bool m_editing;
    bool m_loading = false;
    bool m_detailLoaded = false;
    bool m_savedHere = false;  // a save was taken by the host while the page was open
    bool m_isVariant = false;
    int m_generation = 0;

    Json m_organisation = Json::object();
    inventory::OrgDefaults m_defaults;
    api::accounting::ChartOfAccounts m_accounts;
    QList<inventory::StockLocation> m_locations;
    std::optional<api::inventory::ProductDetail> m_detail;
    std::optional<inventory::ProductForm> m_takenUp;

    QLabel *m_title = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_editSave = nullptr;
    QToolButton *m_adjust = nullptr;
    QToolButton *m_archive = nullptr;
    QToolButton *m_delete = nullptr;
    QStackedWidget *m_body = nullptr;
    QTabWidget *m_tabs = nullptr;
    ProductDetailsForm *m_form = nullptr;
    ProductStockTab *m_stockTab = nullptr;
    ProductVariantsTab *m_variantsTab = nullptr;
};
