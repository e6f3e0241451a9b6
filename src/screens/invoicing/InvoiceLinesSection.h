#pragma once
// The invoice editor's line items: the card listing the document's lines, the product sheet lines
// are added from, and the requests that add, change, resend and remove one line at a time.
//
// Line requests never overlap. What the user types while one runs is not turned away: it waits,
// merged per line under a key that stays with the line however the list moves, and goes to the
// host once the running request is over, so the values left in the fields are the ones the host
// and the line end up with.
#include <QFrame>
#include <QHash>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>
#include "core/Json.h"
#include "core/Translations.h"
#include "screens/partials/BottomSheet.h"
#include "core/invoicing/LineEdits.h"
#include "models/Product.h"
#include "screens/invoicing/InvoiceLineRow.h"
#include "screens/invoicing/LineEditorHost.h"

class CheckedWrites;
class PageTasks;
class ProductSelector;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The product picker laid over the page: a dimmed layer with a sheet of 90 % of its height.
class ProductSheet : public BottomSheet {
    Q_OBJECT
public:
    ProductSheet(const Translations &texts, const QString &currency, const Json &taxes, const QString &type,
                 std::function<void(const Product &, const Json &)> picked, QWidget *page);
    ProductSelector *selector() const { return m_selector; }

signals:
    void refreshRequested();

private:
    ProductSelector *m_selector;
};

// The card of an editor's lines (invoice or quotation), talking to its editor through
// LineEditorHost.
class InvoiceLinesSection : public QFrame {
    Q_OBJECT
public:
    // The wait before the narrow row's quantity is sent; the wide row's comes from the editor.
    static constexpr std::chrono::milliseconds narrowQuantityDelay{500};

    InvoiceLinesSection(LineEditorHost *host, const Translations &texts);

    // Follows the page's lines; rows of lines still shown keep their fields.
    void sync(const std::vector<invoicing::InvoiceLine> &items, bool editable, const QString &currency);
    // Opens the product sheet.
    void _addLineItem();
    // Adds the line the quantity dialog returned for the product.
    void _handleProductSelection(const Product &product, const Json &line);
    void _removeLineItem(int position);
    // Resends the line as stored, with anything the user typed that has not reached the host.
    void resendLine(int position);

    QList<InvoiceLineRow *> rows() const;
    bool hasWaitingWork() const;
    // A line added earlier is not known to be added yet: no other line is added until it is.
    bool addWithheld() const;
    // Sends every value still waiting its delay now, in turn (a save waits for them).
    void sendWaitingNow();
    // The editor goes: the values still waiting go to the host on their own, one after the
    // other, without the page (whose lines no longer matter).
    void sendWaitingOnLeave();

private:
    struct Job {
        enum class Kind { Add, Remove } kind;
        quint64 key = 0;
        Product product;
        Json line;
    };
    void onEdited(InvoiceLineRow *row, InvoiceLineRow::Field field, const QString &text);
    void schedule(quint64 key, std::chrono::milliseconds wait);
    void dispatchSoon();
    void dispatch();
    void runAdd(Job job);
    void runChange(quint64 key, invoicing::LineEdit edit);
    void runRemove(quint64 key);
    // A line write left unresolved (the editor opened again) shows as it was left.
    void showUnresolved(const std::vector<invoicing::InvoiceLine> &lines);
    static QString lineKeyOf(const invoicing::InvoiceLine &line);
    // A line write found done on a page opened again: the lines as the host holds them now.
    QCoro::Task<void> showLinesAsHeld();
    void begin();
    void end();
    std::vector<invoicing::InvoiceLine> items() const;

    LineEditorHost *m_host;
    QWidget *m_page;
    const Translations &m_texts;
    QToolButton *m_add;
    QVBoxLayout *m_rowsLayout;
    std::map<quint64, InvoiceLineRow *> m_rows;
    invoicing::LineKeys m_keys;
    invoicing::PendingLineEdits m_pending;
    std::map<quint64, std::unique_ptr<QTimer>> m_waits;
    std::deque<Job> m_jobs;
    bool m_running = false;
    // A line write is unresolved: what waits for it goes once it is decided, or with the user's
    // next line action.
    bool m_held = false;
    enum Request { LineRequest = 1 };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    bool m_dispatchQueued = false;
    bool m_editable = false;
    QString m_currency;
};
