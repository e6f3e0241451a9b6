#pragma once
// What the invoice and quotation lists' row painters share: tiles on wide lists or cards on
// narrow ones, the selection ticks, the partner pictures, and the parts of a row a tap can hit
// (its selection box, share, PDF, copy-link and menu buttons), which the list reads to tell a tap
// on a button from a tap on the row.
#include "core/Json.h"

#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>

class PictureCache;

class DocumentRowDelegate : public QStyledItemDelegate {
public:
    enum class Part { Row, SelectBox, Share, Pdf, CopyLink, Menu };

    using QStyledItemDelegate::QStyledItemDelegate;

    void setTiles(bool tiles) { m_tiles = tiles; }
    bool tiles() const { return m_tiles; }
    void setSelectionMode(bool on) { m_selectionMode = on; }
    void setSelectedIds(const QStringList &ids) { m_selected = QSet<QString>(ids.begin(), ids.end()); }
    // Partner pictures for the avatars ("imageUrl"); until one arrives, or without one, the
    // avatar shows the partner's initials.
    void setPictures(PictureCache *pictures) { m_pictures = pictures; }

    // The part of a row's rectangle under a point. The copy-link button is there only when the
    // row has a sharing link ("share_link").
    virtual Part hitPart(const QRect &item, const QPoint &point, const Json &row) const = 0;
    static bool hasShareLink(const Json &row) { return !json::str(row, "share_link").isEmpty(); }

protected:
    bool m_tiles = true;
    bool m_selectionMode = false;
    QSet<QString> m_selected;
    PictureCache *m_pictures = nullptr;
};
