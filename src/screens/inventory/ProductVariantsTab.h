#pragma once
// The product editor's "Variants" tab: the product's attributes with their values, and its
// variants, each opening in an editor page of its own. In edit mode attributes and values are
// added and removed at once on the API host; the page reloads after each accepted change.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/inventory/ProductDetail.h"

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
    };
    void setData(Data data);
    const Data &data() const { return m_data; }
    QStandardItemModel *variantModel() const { return m_variants; }

    // The variant's subtitle: "Stock: 4 - Price: KES 12.0".
    QString variantSubtitle(const Product &variant) const;

    void _showAttributeDialog();
    QCoro::Task<void> _createAttribute(QString name);
    QCoro::Task<void> _showValueDialog(inventory::ProductAttribute attribute);
    QCoro::Task<void> _deleteAttribute(QString attributeId, QString value);
    void openVariant(int row);

signals:
    void enableVariantsRequested();
    // An attribute change was accepted: the page reloads.
    void changed();
    void busyChanged(bool busy);

private:
    QCoro::Task<void> send(Json body);
    void rebuild();

    Data m_data;
    QPointer<QDialog> m_attributeDialog;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_body = nullptr;
    QStandardItemModel *m_variants = nullptr;
    QListView *m_variantList = nullptr;
    PictureCache *m_pictures = nullptr;
};
