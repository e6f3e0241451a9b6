#pragma once
// What the line items card needs of the editor it sits in, so that the invoice and the quotation
// editors share one card: the lines the editor holds, where its line requests go, the taxes and
// document type the product picker offers, and the editor's "a line request runs" state (which
// covers the page and holds back its save).
#include <QString>
#include <chrono>
#include <vector>
#include <qcoro/qcorotask.h>
#include "api/invoicing/InvoiceLines.h"
#include "core/invoicing/DocumentTexts.h"
#include "core/invoicing/InvoiceLine.h"
#include "screens/partials/DecimalField.h"

class QWidget;

class LineEditorHost {
public:
    virtual ~LineEditorHost() = default;
    // The page the card's sheets and messages are shown over.
    virtual QWidget *linePage() = 0;
    virtual std::vector<invoicing::InvoiceLine> lines() const = 0;
    // The lines after a line request changed them.
    virtual void setLines(std::vector<invoicing::InvoiceLine> lines) = 0;
    virtual bool isUpdatingLines() const = 0;
    virtual void setUpdatingLines(bool updating) = 0;
    // The document the lines belong to, as it is named at the moment of a request.
    virtual api::invoicing::LineTarget lineTarget() const = 0;
    // The document's lines as the host holds them now: what shows whether a line request that
    // went unanswered was done.
    virtual QCoro::Task<std::vector<invoicing::InvoiceLine>> readLines() const = 0;
    virtual const Json &taxes() const = 0;
    // The document type the product picker works for ("" for the sales side without a type).
    virtual QString pickerType() const = 0;
    // The card's own add button: the editor decides how a line is added.
    virtual void _addLineItem() = 0;
    // How long a value typed in the wide row waits before it is sent.
    virtual std::chrono::milliseconds wideLineDelay() const = 0;
    // The rule a line's price field applies as it is typed; none keeps the field's own filter.
    virtual inventory::DecimalRule linePriceRule() const { return nullptr; }
    // The document the lines belong to: the quotation's lines speak the quotation editor's words.
    virtual invoicing::DocumentKind documentKind() const { return invoicing::DocumentKind::Invoice; }
    // The host refused a line's change (what was typed waits for the line's next change).
    virtual void lineChangeRefused() {}
};
