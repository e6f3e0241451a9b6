#pragma once
// The product editor's "Variants" tab: the product's attributes with their values, and its
// variants, each opening in an editor page of its own. In edit mode attributes and values are
// added and removed at once on the API host; the page reloads after each accepted change.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/inventory/ProductDetail.h"

class CheckedWrites;
class PageTasks;
class QStandardItemModel;
class PictureCache;
class QListView;
class QVBoxLayout;

class ProductVariantsTab : public QWidget {
    Q_OBJECT
public:
    explicit ProductVariantsTab(QWidget *parent = nullptr);

    struct Data {
        bool hasVariants = false;
        bool editing = false;
        std::optional<QString> productId;  // none for a new product
        QString imageUrl;
        QString currency;
        QList<inventory::ProductAttribute> attributes;
        QList<inventory::GlobalAttribute> globals;
        QList<Product> variants;
        // The product as read, which an attribute change is judged against when its answer is lost.
        Json product = Json::object();
    };
    void setData(Data data);
    const Data &data() const { return m_data; }
    QStandardItemModel *variantModel() const { return m_variants; }

    // The variant's subtitle: "Stock: 4 - Price: KES 12.0".
    QString variantSubtitle(const Product &variant) const;

    void _showAttributeDialog();
    void _createAttribute(QString name);
    QCoro::Task<void> _showValueDialog(inventory::ProductAttribute attribute);
    void _deleteAttribute(QString attributeId, QString value);
    void openVariant(int row);

signals:
    void enableVariantsRequested();
    // An attribute change was accepted (or found made after its answer was lost): the page reloads.
    void changed();
    void busyChanged(bool busy);

private:
    void send(Json body);
    // The key of the product's attribute changes.
    QString attributesKey() const;
    // The attribute change for the product shown, kept under attributesKey().
    api::Write<std::optional<QString>> attributeWrite(Json body) const;
    std::function<void(std::optional<QString>)> changeDone();
    std::function<void(const std::exception &)> changeFailed();
    void rebuild();

    enum Request { Change = 1 };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    Data m_data;
    bool m_sending = false;  // a change is out or being told: the page is busy
    QPointer<QDialog> m_attributeDialog;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_body = nullptr;
    QStandardItemModel *m_variants = nullptr;
    QListView *m_variantList = nullptr;
    PictureCache *m_pictures = nullptr;
};
