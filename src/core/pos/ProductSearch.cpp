/*
 * Filters the till's products and gathers scanner keys into codes, both driven by single-shot
 * timers. A change of text or category in ProductSearch only restarts its timer; filterNow then
 * rebuilds the results as positions in the product list and signals them. New catalogue data skips
 * the filter and shows everything. BarcodeBuffer collects characters until they are taken or its
 * timer clears them.
 */
#include "core/pos/ProductSearch.h"

#include <QSet>

namespace pos {

QList<PosCategory> topLevelCategories(const QList<PosCategory> &categories)
{
    QList<PosCategory> top;
    for (const PosCategory &category : categories)
        if (category.isTopLevel())
            top << category;
    return top;
}

QList<PosCategory> childCategories(const QList<PosCategory> &categories, const Id &parent)
{
    QList<PosCategory> children;
    // Without this, an empty parent would be compared with the empty parent of top-level
    // categories.
    if (parent.isEmpty())
        return children;
    for (const PosCategory &category : categories)
        if (category.parentId == parent)
            children << category;
    return children;
}

namespace {
void collectSubtree(const QList<PosCategory> &categories, const Id &id, QList<Id> &ids, QSet<QString> &seen)
{
    for (const PosCategory &child : childCategories(categories, id)) {
        if (seen.contains(child.id.text()))
            continue;
        seen.insert(child.id.text());
        ids << child.id;
        collectSubtree(categories, child.id, ids, seen);
    }
}
} // namespace

QList<Id> categorySubtree(const QList<PosCategory> &categories, const Id &id)
{
    QList<Id> ids{id};
    // The start counts as seen, so a cycle leading back to it does not list it twice: with A above
    // B and B above A, the walk from A gives A, B.
    QSet<QString> seen{id.text()};
    collectSubtree(categories, id, ids, seen);
    return ids;
}

std::optional<int> findByCode(const QList<PosProduct> &products, const QString &code)
{
    // An empty code would otherwise find the first product that lacks a barcode or SKU.
    if (code.isEmpty())
        return std::nullopt;
    for (int i = 0; i < products.size(); ++i)
        if (products.at(i).barcode == code || products.at(i).sku == code)
            return i;
    return std::nullopt;
}

QString productNotFoundText(const QString &code) { return QStringLiteral("Product not found for barcode: ") + code; }

ProductSearch::ProductSearch(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(pause);
    connect(&m_timer, &QTimer::timeout, this, &ProductSearch::filterNow);
}

void ProductSearch::setCatalogue(QList<PosProduct> products, QList<PosCategory> categories)
{
    // A filter still pending would narrow the full list shown below.
    m_timer.stop();
    m_products = std::move(products);
    m_categories = std::move(categories);
    m_haystacks.clear();
    m_results.clear();
    for (int i = 0; i < m_products.size(); ++i) {
        const PosProduct &p = m_products.at(i);
        // Entry i belongs to product i, which filterNow relies on. The line breaks keep a search
        // from matching across two fields: "a6" does not find name "Tea" with barcode "600".
        m_haystacks << (p.name + u'\n' + p.barcode + u'\n' + p.sku).toLower();
        m_results << i;
    }
    emit resultsChanged();
}

void ProductSearch::setText(const QString &text)
{
    m_text = text;
    schedule();
}

void ProductSearch::chooseCategory(std::optional<Id> category)
{
    m_category = std::move(category);
    // filterNow prefers the subcategory, so one left from the earlier category would win over the
    // new choice.
    m_subcategory.reset();
    schedule();
}

void ProductSearch::chooseSubcategory(std::optional<Id> subcategory)
{
    m_subcategory = std::move(subcategory);
    schedule();
}

// Starting a running timer begins its pause again, so a burst of changes ends in one filter run.
void ProductSearch::schedule() { m_timer.start(); }

void ProductSearch::filterNow()
{
    m_timer.stop();
    m_results.clear();
    if (!m_text.isEmpty()) {
        const QString wanted = m_text.toLower();
        for (int i = 0; i < m_products.size(); ++i)
            if (m_haystacks.at(i).contains(wanted))
                m_results << i;
    } else if (const std::optional<Id> &within = m_subcategory ? m_subcategory : m_category) {
        QSet<QString> ids;
        for (const Id &id : categorySubtree(m_categories, *within))
            ids.insert(id.text());
        for (int i = 0; i < m_products.size(); ++i)
            if (!m_products.at(i).categoryId.isEmpty() && ids.contains(m_products.at(i).categoryId.text()))
                m_results << i;
    } else {
        for (int i = 0; i < m_products.size(); ++i)
            m_results << i;
    }
    emit resultsChanged();
}

BarcodeBuffer::BarcodeBuffer(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(gap);
    connect(&m_timer, &QTimer::timeout, this, &BarcodeBuffer::clear);
}

void BarcodeBuffer::add(const QString &characters)
{
    m_text += characters;
    // The gap counts from the latest characters, not from the first.
    m_timer.start();
}

QString BarcodeBuffer::take()
{
    const QString code = m_text.trimmed();
    clear();
    return code;
}

void BarcodeBuffer::clear()
{
    m_timer.stop();
    m_text.clear();
}

} // namespace pos
