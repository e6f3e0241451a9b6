#pragma once
// Finding products on the till: the product grid's filter (typed text, or a category with all
// the categories below it), and the look-up of a scanned or typed code.
//
//     pos::ProductSearch search;
//     search.setCatalogue(data.products, data.categories);
//     connect(field, &QLineEdit::textChanged, &search, &pos::ProductSearch::setText);
//     connect(&search, &pos::ProductSearch::resultsChanged, grid, [&] { show(search.results()); });
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>
#include "core/Id.h"
#include "core/pos/PosRecords.h"

namespace pos {

// The categories without a parent, in list order.
QList<PosCategory> topLevelCategories(const QList<PosCategory> &categories);
// The categories whose parent is the given one, in list order.
QList<PosCategory> childCategories(const QList<PosCategory> &categories, const Id &parent);
// The id, then depth first the ids of every category below it. A category met again (a parent
// cycle in the data) is not walked twice.
QList<Id> categorySubtree(const QList<PosCategory> &categories, const Id &id);

// The first product, in load order, whose barcode or SKU is exactly the code (letter case
// counts; 6001 as a number matches "6001").
std::optional<int> findByCode(const QList<PosProduct> &products, const QString &code);
// "Product not found for barcode: " and the code.
QString productNotFoundText(const QString &code);

// The product grid's filter. A text searches every product's name, barcode and SKU, in any
// letter case, whatever category is chosen; with no text, the chosen subcategory (else the
// chosen category) shows its products and those of every category below it; with neither,
// every product. Changes are filtered once typing pauses for 150 ms.
class ProductSearch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pause{150};

    explicit ProductSearch(QObject *parent = nullptr);

    // New data: every product is shown at once, whatever text or category is set, until the
    // next change (a refresh shows the whole catalogue).
    void setCatalogue(QList<PosProduct> products, QList<PosCategory> categories);
    const QList<PosProduct> &products() const { return m_products; }
    const QList<PosCategory> &categories() const { return m_categories; }

    QString text() const { return m_text; }
    // A top-level category, or none for all; the subcategory is cleared.
    std::optional<Id> category() const { return m_category; }
    std::optional<Id> subcategory() const { return m_subcategory; }

    // The products shown, as positions in products(), in load order.
    const QList<int> &results() const { return m_results; }

    void setText(const QString &text);
    void chooseCategory(std::optional<Id> category);
    void chooseSubcategory(std::optional<Id> subcategory);
    // Filters now rather than after the pause (tests, and a search field's Enter).
    void filterNow();

signals:
    void resultsChanged();

private:
    void schedule();
    QList<PosProduct> m_products;
    QList<PosCategory> m_categories;
    QStringList m_haystacks;  // name, barcode and SKU of each product, in lower case
    QString m_text;
    std::optional<Id> m_category;
    std::optional<Id> m_subcategory;
    QList<int> m_results;
    QTimer m_timer;
};

// The keys a barcode scanner types, gathered into one code. A scanner types a burst of
// characters and ends it with Enter; keys more than 700 ms apart belong to different codes, so
// a pause empties the buffer.
class BarcodeBuffer : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds gap{700};

    explicit BarcodeBuffer(QObject *parent = nullptr);

    void add(const QString &characters);
    bool isEmpty() const { return m_text.isEmpty(); }
    // The code gathered, without surrounding blanks; the buffer is emptied.
    QString take();
    void clear();

private:
    QString m_text;
    QTimer m_timer;
};

} // namespace pos
