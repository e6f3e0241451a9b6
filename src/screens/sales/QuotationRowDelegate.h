#pragma once
// Draws a quotation of the quotation list: a one-line tile on wide lists (number and customer,
// total and date, selection box, menu), a card on narrow ones (number and customer, amount and
// date, selection box, then share, download, copy link and menu buttons). Texts come from the
// model's cached column texts, so painting never parses a record. hitPart tells which button a
// tap lands on.
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>

class PictureCache;
namespace list { class RecordSet; }

class QuotationRowDelegate : public QStyledItemDelegate {
public:
    enum class Part { Row, SelectBox, Share, Download, CopyLink, Menu };

    explicit QuotationRowDelegate(QObject *parent = nullptr);

    void setTiles(bool tiles) { m_tiles = tiles; }
    bool tiles() const { return m_tiles; }
    void setSelectionMode(bool on) { m_selectionMode = on; }
    void setSelectedIds(const QStringList &ids) { m_selected = QSet<QString>(ids.begin(), ids.end()); }
    // Partner pictures ("imageUrl"); until one arrives, or without one, the avatar shows the
    // customer's initials on the status colour.
    void setPictures(PictureCache *pictures) { m_pictures = pictures; }

    // What a screen reader says for a record: number, customer, status, total and date.
    static QString spokenText(const list::RecordSet &records, int record);

    // The part of a row under a point; the copy-link button exists only for a quotation with a
    // sharing link.
    Part hitPart(const QRect &item, const QPoint &point, bool hasShareLink) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int tileHeight = 72;
    static constexpr int cardHeight = 176;

private:
    QRect partRect(const QRect &item, Part part) const;

    bool m_tiles = true;
    bool m_selectionMode = false;
    QSet<QString> m_selected;
    PictureCache *m_pictures = nullptr;
};
