#pragma once
// Draws an invoice row of the invoice list: a one-line tile on wide lists, a card with its values
// and buttons on narrow ones. Amount and date texts come from the model's cached column texts,
// so painting never parses a row. The parts a tap can hit (selection box, share, PDF, row menu)
// are given by hitPart, so the page can tell a tap on them from a tap on the row.
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

class PictureCache;
namespace list { class RecordSet; }

class InvoiceRowDelegate : public QStyledItemDelegate {
public:
    enum class Part { Row, SelectBox, Share, Pdf, Menu };
    using Translate = std::function<QString(const QString &key)>;

    InvoiceRowDelegate(Translate translate, QObject *parent = nullptr);

    void setTiles(bool tiles) { m_tiles = tiles; }
    bool tiles() const { return m_tiles; }
    void setSelectionMode(bool on) { m_selectionMode = on; }
    void setSelectedIds(const QStringList &ids) { m_selected = QSet<QString>(ids.begin(), ids.end()); }

    // Partner pictures for the avatars ("imageUrl"); without them, or until one arrives, the
    // avatar shows the partner's initial.
    void setPictures(PictureCache *pictures) { m_pictures = pictures; }
    // What a screen reader says for a row: number, customer, status, total, amount due and date.
    QString spokenText(const list::RecordSet &records, int record) const;

    // The part of a row's rectangle under a point.
    Part hitPart(const QRect &item, const QPoint &point) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int tileHeight = 84;
    static constexpr int cardHeight = 190;

private:
    QRect cardRect(const QRect &item) const;
    QRect partRect(const QRect &item, Part part) const;

    Translate m_translate;
    bool m_tiles = true;
    bool m_selectionMode = false;
    QSet<QString> m_selected;
    PictureCache *m_pictures = nullptr;
};
