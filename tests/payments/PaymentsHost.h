/*
 * Keeps the scripted replies as members, and its handlers read them at the moment a request
 * arrives. A test can therefore assign a new reply after install() and the next request gets it.
 * The handlers hold the struct's address, so it has to stay in place for as long as the fake host
 * may answer. A call to install() sets each default again, so a test's own replies go in after it.
 */
#pragma once
// The payment requests as the fake host answers them in the page tests: the session refresh, a
// chart with bank, cash and other journals, and "/accounting/registerpayment" by what the body
// asks for (history, registration, allocation, unreconcile), changed by a test as it needs.
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"

#include <QHash>

namespace paymentstest {

struct PaymentsHost {
    // "pay" is no member of a request body: it is the reply for a body that has none of the other
    // three keys.
    QHash<QString, testkit::ScriptedReply> register_;  // by "get_history", "pay", "allocate_payment", "unreconcile"
    testkit::ScriptedReply link, chart, entries;

    void install(testkit::FakeApiHost &api)
    {
        using testkit::js;
        using testkit::ScriptedReply;
        link = ScriptedReply::json(200, js("{'user': {'org_id': '9'}, 'organisation': {'name': 'Acme', 'currency': 'ZAR'}}"));
        // The ids are numbers and text, the types differ in case, journal 1 is of a kind the
        // payment form leaves out, and journal 7 has a code but no name.
        chart = ScriptedReply::json(200, js("{'coa': [{'name': 'Chart', 'tree': []}], 'journals': [{'name': 'Journals', 'tree': ["
                                            "{'id': 1, 'name': 'Customer invoices', 'type': 'Sale'},"
                                            "{'id': '4', 'name': 'FNB Cheque', 'type': 'Bank'},"
                                            "{'id': 6, 'name': 'Petty cash', 'type': 'CASH'},"
                                            "{'id': 7, 'code': 'BNK3', 'type': 'bank'}]}], 'taxes': [{'name': 'Taxes', 'tree': []}]}"));
        // Payment 31 has a journal entry to unreconcile by, 55, and payment 32 has none. Tests
        // count on this order in the history list.
        register_[QStringLiteral("get_history")] = ScriptedReply::json(200, js(
            "{'unattachedpayments': [{'id': 30, 'journalname': 'FNB Cheque', 'journallabel': 'Deposit', 'journaldate': '2024-03-01',"
            " 'journaltype': 'Bank', 'journalcredit': 0, 'journaldebit': 40}],"
            " 'attachedpayments': [{'id': 31, 'journalentry': 55, 'journalname': 'FNB Cheque', 'journalreference': 'INV-12',"
            " 'journaldate': '2024-03-02', 'journalcredit': 20, 'journaldebit': 0},"
            " {'id': 32, 'journalname': 'Old', 'journalcredit': 5}]}"));
        register_[QStringLiteral("pay")] = ScriptedReply::json(200, js("{}"));
        register_[QStringLiteral("allocate_payment")] = ScriptedReply::json(200, js("{}"));
        register_[QStringLiteral("unreconcile")] = ScriptedReply::json(200, js("{}"));
        // Entry 901 is attached to an invoice and has a line naming its partner. Entry 902 has an
        // empty attached invoice, no lines, its id as text and its amount as a debit.
        entries = ScriptedReply::json(200, js(
            "{'entries': [{'journalname': 'Bank', 'journalreference': 'PAY-1', 'journaldate': '2024-03-05', 'journalstatus': 'posted',"
            " 'id': 901, 'debit': 0, 'credit': 80, 'attached_invoice': 'INV-12',"
            " 'invoices': [{'id': 12, 'invoicenumber': 'INV-12', 'invoicestatus': 'paid', 'invoicetotal': 80,"
            " 'invoicedue': '2024-03-31', 'invoicetype': 'invoicein'}],"
            " 'journalitems': [{'journalposition': 1, 'journalentry': 901, 'journalid': 4, 'journalaccount': 3, 'journalquantity': 1,"
            " 'journalpartner': 5, 'userid': 1, 'orgid': 9, 'id': 1, 'journaldate': '2024-03-05', 'journaldebit': 12.5,"
            " 'journalcredit': 0, 'journalreference': 'INV-12', 'journalaccountname': 'FNB Cheque', 'journalpatnername': 'Karoo'}]},"
            " {'journalname': 'Petty Cash', 'journalreference': 'PAY-2', 'journaldate': '2024-03-06', 'id': '902', 'debit': 25.5,"
            " 'credit': 0, 'attached_invoice': ''}]}"));
        api.handle(QStringLiteral("/users/link/"), [this](const testkit::RecordedRequest &) { return link; });
        api.handle(QStringLiteral("/accounting/coa"), [this](const testkit::RecordedRequest &) { return chart; });
        api.handle(QStringLiteral("/accounting/journals/entries"), [this](const testkit::RecordedRequest &) { return entries; });
        api.handle(QStringLiteral("/accounting/registerpayment"), [this](const testkit::RecordedRequest &r) {
            // A request without a JSON body counts as an empty object and so gets the "pay" reply.
            const Json body = r.json.value_or(Json::object());
            // The first key present decides, whatever its value.
            for (const char *key : {"get_history", "allocate_payment", "unreconcile"})
                if (body.contains(key))
                    return register_.value(QString::fromLatin1(key));
            return register_.value(QStringLiteral("pay"));
        });
    }
};

} // namespace paymentstest
