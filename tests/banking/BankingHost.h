/*
 * Answers the session, chart and banking requests of a page under test from replies held in
 * memory, so a test can change what the host says between two steps. install() fills in the
 * default replies and registers handlers on a FakeApiHost; each handler reads its reply only when
 * a request arrives, so an entry replaced later counts from the next request on. The handlers keep
 * the address of the BankingHost they were installed from, which must therefore stay in place
 * while that FakeApiHost serves requests. After the page has acted, sent() picks the recorded
 * bodies of one action, in the order they were recorded.
 */
#pragma once
// The banking requests as the fake host answers them in the page tests: one reply per "action"
// (the chart of accounts and the session refresh by path), changed by a test as it needs.
#include <QHash>
#include <functional>
#include "testkit/FakeApiHost.h"
#include "testkit/JsonText.h"

namespace bankingtest {

// A copy of an installed host is not connected to anything: the handlers go on reading the object
// install() ran on.
struct BankingHost {
    // Keyed by the "action" text in the request's JSON body; an action without an entry is
    // answered with 404.
    QHash<QString, testkit::ScriptedReply> actions;
    // chart goes out as it stands, while the body of link may be completed with a user first.
    testkit::ScriptedReply link, chart;
    // Runs as a request arrives, before it is answered: a write the host books changes what the
    // next reads answer.
    std::function<void(const QString &action)> arrived;

    // The organisation the session refresh names, and the replies of a small organisation.
    void install(testkit::FakeApiHost &api, const char *organisation = "{'country': 'south africa', 'currency': 'ZAR'}")
    {
        using testkit::js;
        using testkit::ScriptedReply;
        // The organisation is written in the single-quoted form that js() reads, and becomes the
        // "organisation" member of the session reply.
        Json user = Json::object();
        user["organisation"] = js(organisation);
        link = ScriptedReply::json(200, user);
        // Two of the four journals have the type "Bank"; the others are "Sale" and a lower-case
        // "bank". The details page test expects exactly two entries in its journal box, so another
        // "Bank" journal here changes that count.
        chart = ScriptedReply::json(200, js("{'coa': [{'name': 'Chart', 'tree': [{'id': 10, 'code': '4000', 'name': 'Sales'}]}],"
                                              " 'journals': [{'name': 'Journals', 'tree': [{'id': 1, 'name': 'Customer invoices', 'type': 'Sale'},"
                                              " {'id': '4', 'name': 'FNB Cheque', 'type': 'Bank'}, {'id': 5, 'name': 'Petty cash', 'type': 'Bank'},"
                                              " {'id': 6, 'name': 'Old', 'type': 'bank'}]}],"
                                              " 'taxes': [{'name': 'Taxes', 'tree': [{'id': 2, 'name': 'VAT', 'amount': 15}]}]}"));
        // The session refresh answers with the user the request names, in the organisation it is in.
        api.handle(QStringLiteral("/users/link/"), [this](const testkit::RecordedRequest &r) {
            std::optional<Json> reply = json::parse(link.body);
            // A scripted failure, a body that is no JSON object, or one that already names a user
            // goes out untouched. Otherwise the user is added: a request with org_id "9" gets
            // {"user": {"org_id": "9"}} beside the organisation.
            if (link.status != 200 || !reply || !reply->is_object() || reply->contains("user"))
                return link;
            (*reply)["user"] = Json{{"org_id", json::at(r.json.value_or(Json::object()), "org_id")}};
            return ScriptedReply::json(200, *reply);
        });
        api.handle(QStringLiteral("/accounting/coa"), [this](const testkit::RecordedRequest &) { return chart; });
        // The shapes vary: one balance is a number and the other is text, and transaction 102 has
        // neither a date nor a numeric amount.
        actions[QStringLiteral("list_accounts")] = ScriptedReply::json(200, js(
            "{'message': 'Loaded', 'data': {"
            "'accounts': [{'id': 1, 'account_name': 'FNB Cheque', 'account_number': '6284', 'type': 'checking', 'balance': 0, 'currency': 'ZAR'},"
            "             {'id': 2, 'account_name': 'Card', 'type': 'credit', 'balance': '-12.5', 'currency': 'ZAR'}],"
            "'transactions': [{'id': 101, 'description': 'Fee', 'transaction_date': '2024-03-05', 'amount': -85},"
            "                 {'id': 102, 'description': 'Pending', 'amount': 'x', 'trans_status': 'pending'}],"
            "'statements': [{'id': 12, 'name': 'March', 'start_date': '2024-03-01', 'end_date': '2024-03-31', 'closing_balance': 10}]}}"));
        actions[QStringLiteral("get_banks")] = ScriptedReply::json(200, js(
            "{'data': {'institutions': [{'institution_id': 'fnb_za', 'name': 'First National Bank', 'swift': 'FIRNZAJJ',"
            " 'branch_code': '250655'}, {'institution_id': 'absa_za', 'name': 'Absa Bank', 'swift': 'ABSAZAJJ'}]}}"));
        actions[QStringLiteral("create_account")] = ScriptedReply::json(200, js("{'message': 'Created'}"));
        actions[QStringLiteral("detailed_statement")] = ScriptedReply::json(200, js(
            "{'data': {'start_date': '2024-03-01', 'end_date': '2024-03-31', 'balance': 10,"
            " 'transactions': [{'id': 201, 'description': 'Deposit', 'amount': 10}]}}"));
        // Statement 11 is reconciled and 12 has no status, so the new transaction dialog offers
        // only 12. Tests also count these two statements and the single transaction.
        actions[QStringLiteral("detailed_bank")] = ScriptedReply::json(200, js(
            "{'data': {'account': {'id': 1, 'account_name': 'FNB Cheque', 'account_number': '6284', 'bank_name': 'FNB',"
            " 'account_type': 'cheque', 'account_status': 'active', 'show_on_invoices': true, 'show_on_sales': false,"
            " 'plaid_linked': false, 'country': 'ZA'},"
            " 'transactions': [{'id': 101, 'description': 'Fee', 'amount': -85}],"
            " 'statements': [{'id': 11, 'name': 'February', 'statement_status': 'reconciled'},"
            "                {'id': 12, 'name': 'March', 'start_date': '2024-03-01', 'end_date': '2024-03-31'}]}}"));
        // These writes share one reply, and its "Done" is the very text the deletion test expects
        // to be shown.
        for (const char *write : {"update_bank", "delete_account", "create_statement", "link_plaid"})
            actions[QString::fromLatin1(write)] = ScriptedReply::json(200, js("{'message': 'Done'}"));
        actions[QStringLiteral("create_transaction")] = ScriptedReply::json(200, js("{'data': {'transaction': {'id': 300}}}"));
        actions[QStringLiteral("batch_statement_create")] = ScriptedReply::json(200, js("{'message': 'Statement imported: 2 transactions'}"));
        const auto answer = [this](const testkit::RecordedRequest &r) {
            const QString action = json::str(r.json.value_or(Json::object()), "action");
            // Called before the lookup below, so a reply it puts into actions for this same action
            // is already the one sent.
            if (arrived)
                arrived(action);
            return actions.value(action, ScriptedReply::json(404, Json::object()));
        };
        api.handle(QStringLiteral("/accounting/banking"), answer);
        api.handle(QStringLiteral("/accounting/banking/"), answer);
    }
};

// The bodies of the banking requests with that action, in order.
inline QList<Json> sent(testkit::FakeApiHost &api, const QString &action)
{
    QList<Json> bodies;
    // Requests without a JSON body have no action to compare and are passed over. The bodies are
    // copied, so a test that waits for a request has to call this again rather than watch an
    // earlier list.
    for (const testkit::RecordedRequest &r : api.requests())
        if (r.json && json::str(*r.json, "action") == action)
            bodies << *r.json;
    return bodies;
}

} // namespace bankingtest
