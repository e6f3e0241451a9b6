#pragma once
// The one dialog through which a document's stock movement is posted (invoices, bills, credit
// notes, quotations turned into invoices, stock counts and transfers). It loads the stock
// locations and each line's stock, proposes a source and a destination from the document type,
// lets the user change each line's quantity and bins, and posts one "invoice_moves" request.
// It is accepted only once the host has taken the movement; Cancel, closing it or any failure
// leave it rejected.
//
//     auto *dialog = new StockMoveDialog(document, lines, this);
//     dialog->setAttribute(Qt::WA_DeleteOnClose);
//     dialog->open();
//     const bool moved = co_await dialogResult(dialog) == QDialog::Accepted;
//
// The document map needs "invoicetype" and "invoicenumber"; each line map gives "product_id",
// "quantity", "description", "price" and "uom".
#include <QDialog>
#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/inventory/StockMovement.h"

class CheckedWrites;
class PageTasks;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

class StockMoveDialog : public QDialog {
    Q_OBJECT
public:
    // Ends a page has already chosen (a transfer's From and To, their bins, its memo); they
    // replace the ends the document type proposes.
    struct ChosenEnds {
        QString sourceLocationId;
        QString destinationLocationId;
        std::optional<QString> sourceBin;
        std::optional<QString> destinationBin;
        QString memo;
    };

    StockMoveDialog(Json document, QList<Json> lines, QWidget *parent = nullptr);
    StockMoveDialog(Json document, QList<Json> lines, ChosenEnds ends, QWidget *parent = nullptr);

    void _submitMovement();

    bool isLoading() const { return _loading; }
    const QList<inventory::StockLocation> &locations() const { return _locations; }
    const inventory::StockLocation *source() const;
    const inventory::StockLocation *destination() const;
    // Per line: what the table shows and holds.
    QString availableText(int line) const;
    QLineEdit *quantityField(int line) const;
    QComboBox *sourceBox(int line) const;
    QComboBox *destinationBox(int line) const;
    QCheckBox *backorderBox(int line) const;
    QString totalText() const;
    QTableWidget *table() const { return m_table; }
    QPushButton *moveButton() const { return m_move; }
    QToolButton *advancedToggle() const { return m_advanced; }

private:
    void build();
    std::function<void(bool)> moved();
    // The document's movement, to look for one left unresolved.
    api::Write<bool> documentMovement() const;
    void offerMove();
    QCoro::Task<void> _loadData();
    void _setDefaultLocations();
    void _initializeQuantityControllers();
    void _buildDetailedTable();
    void refreshRow(int line);
    void refreshTotal();
    void setLoading(bool loading);
    void fitToTable();
    void chooseEnd(int line, bool sourceEnd, const QString &value);

    inventory::MoveDocument m_document;
    QList<inventory::MoveLine> m_lines;
    std::optional<ChosenEnds> m_chosen;
    bool _loading = true;
    QList<inventory::StockLocation> _locations;
    inventory::MoveEnds m_ends;
    QList<std::optional<Json>> m_stocks;        // per line
    QList<inventory::LineChoice> m_choices;     // per line, once the quantities are set

    QStackedWidget *m_states = nullptr;
    QLabel *m_heading = nullptr;
    QTableWidget *m_table = nullptr;
    QToolButton *m_advanced = nullptr;
    QLabel *m_total = nullptr;
    QPushButton *m_move = nullptr;
    enum Request { Move = 1 };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    bool m_sending = false;  // a movement is out or being told: the dialog waits
};
