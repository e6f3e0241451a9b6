/*
 * Turns the JSON objects of bank accounts, statements and transactions into typed structs, through
 * the shared json, Id and Money helpers. Each reader keeps the object whole in raw and fills the
 * other fields from the host's own keys. The readers share no state and do not call one another,
 * so they can run in any order.
 */
#include "api/accounting/BankRecords.h"

namespace api::accounting {

BankAccount BankAccount::fromJson(const Json &raw)
{
    BankAccount a;
    // Anything but an object becomes an empty one, so raw can be used as an object later. The
    // reads below still go to the argument.
    a.raw = raw.is_object() ? raw : Json::object();
    a.id = Id::fromJson(json::at(raw, "id"));
    a.name = json::str(raw, "account_name");
    a.number = json::str(raw, "account_number");
    a.type = json::str(raw, "type");
    a.accountType = json::str(raw, "account_type");
    a.currency = json::str(raw, "currency");
    a.bankName = json::str(raw, "bank_name");
    a.swift = json::str(raw, "swift");
    a.branchName = json::str(raw, "branch_name");
    a.branchCode = json::str(raw, "branch_code");
    a.status = json::str(raw, "account_status");
    a.bankJournal = Id::fromJson(json::at(raw, "bank_journal"));
    a.balance = Money::fromJson(json::at(raw, "balance"));
    a.showOnInvoices = json::isTrue(json::at(raw, "show_on_invoices"));
    a.showOnSales = json::isTrue(json::at(raw, "show_on_sales"));
    // Tested by type, not converted: false is kept as a real answer, while a text leaves the
    // optional empty.
    if (const Json &linked = json::at(raw, "plaid_linked"); linked.is_boolean())
        a.feedLinked = linked.get<bool>();
    return a;
}

BankStatement BankStatement::fromJson(const Json &raw)
{
    BankStatement s;
    s.raw = raw.is_object() ? raw : Json::object();
    s.id = Id::fromJson(json::at(raw, "id"));
    s.name = json::str(raw, "name");
    s.startDate = json::str(raw, "start_date");
    s.endDate = json::str(raw, "end_date");
    s.openingBalance = Money::fromJson(json::at(raw, "opening_balance"));
    s.closingBalance = Money::fromJson(json::at(raw, "closing_balance"));
    s.transactionCount = json::toInt(json::at(raw, "transaction_count"));
    s.status = json::str(raw, "statement_status");
    return s;
}

BankTransaction BankTransaction::fromJson(const Json &raw)
{
    BankTransaction t;
    t.raw = raw.is_object() ? raw : Json::object();
    t.id = Id::fromJson(json::at(raw, "id"));
    t.description = json::str(raw, "description");
    t.date = json::str(raw, "transaction_date");
    t.status = json::str(raw, "trans_status");
    // The test is on the text read, so a status sent as "" becomes "new" too.
    if (t.status.isEmpty())
        t.status = QStringLiteral("new");
    t.amount = Money::read(json::at(raw, "amount"));
    return t;
}

} // namespace api::accounting
