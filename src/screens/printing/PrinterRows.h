#pragma once
// Printers as rows on a card: an icon by connection kind, the name, a line below it, the status
// in its colour, then the row's action buttons and a radio mark at the right. A click on the row
// or its mark, Enter or Space asks to select it; a click on an action asks for that action. The
// actions are also in the row's context menu (the menu key), and Delete asks for "Remove"
// when the row has it. The list is as tall as its rows: it sits in a page that scrolls.
#include <QListView>
#include <functional>
#include "core/Json.h"
#include "screens/partials/list/CardDelegate.h"
#include "screens/partials/Icons.h"

class RecordTableModel;

struct PrinterRowAction {
    QString name;  // the tooltip and the menu entry, e.g. "Test Print"
    char32_t icon;
    QColor colour;
};

struct PrinterRowLook {
    char32_t icon = Icons::Print;
    Icons::Style iconStyle = Icons::Style::Solid;
    QColor iconColour;
    QString title;
    QString subtitle;
    QString status;
    QColor statusColour;
    QList<PrinterRowAction> actions;
};

class PrinterRows : public QListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 84;
    using Look = std::function<PrinterRowLook(const Json &row)>;

    explicit PrinterRows(Look look, QWidget *parent = nullptr);
    void setPrinters(std::vector<Json> rows);
    // The row with this id is tinted and its mark is on; an empty id marks none.
    void setSelectedId(const QString &id);
    QString selectedId() const { return m_selectedId; }
    int count() const;
    Json printerAt(int row) const;
    PrinterRowLook lookAt(int row) const { return m_look(printerAt(row)); }

    // Where an action button and the radio mark of a row sit, in viewport coordinates.
    QRect actionArea(int row, int action) const;
    QRect markArea(int row) const;

signals:
    void selectRequested(const Json &row);
    void actionRequested(const QString &action, const Json &row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void paintRow(const CardDelegate::Card &card) const;
    void clickedAt(const QModelIndex &index, const QPoint &position);
    void fitHeight();

    Look m_look;
    RecordTableModel *m_model;
    QString m_selectedId;
    QPoint m_releasedAt;
};

// A printer icon crossed out, for lists without printers.
QPixmap noPrinterPixmap(int size, const QColor &colour);
