#pragma once
// The readers of QIF and OFX statement files. Each turns the whole text into the statement
// transfer record the API host books ("batch_statement_create"), as JSON text:
//
//     {"meta": {...}, "transactions": [{...}, ...]}
//
// QIF gives "meta" "type" "QIF", "DTSTART" and "DTEND" (the earliest and latest dates, yyyy-MM-dd,
// null without any) and "BALAMT" (the sum of the amounts); each transaction holds the fields its
// lines gave (DTPOSTED, TRNAMT, NAME, MEMO, CHECKNUM, STATUS, CATEGORY, SPLITS, SPLITMEMOS,
// SPLITAMOUNTS) in the order they first came, then FITID and TRNTYPE. Amounts are JSON numbers,
// written from their cents: exact to the top of the range (99999999999999.99).
//
// OFX gives the statement's BANKID, ACCTID, ACCTTYPE, BALAMT, DTASOF, DTSTART and DTEND that the
// file has, and per transaction its TRNTYPE, DTPOSTED, TRNAMT, FITID, NAME and MEMO, as texts
// as the bank wrote them, but for amounts (TRNAMT, BALAMT), which are written again from their
// cents in the program's form ("-6,60", "+6.6" and ".5" go on as "-6.60", "6.60", "0.50"); a
// DTPOSTED of eight digits is written yyyy-MM-dd; a value left empty is none (an empty ledger
// balance is no balance: the available one never stands in for it). OFX 1.x (SGML, values without
// closing tags) and OFX 2.x (XML) give the same record. One account's statements over several
// periods are read as one statement, as QIF reads one account's lists: from the earliest start to
// the latest end, with the balance of the statement that closes last.
//
// A statement moves money, so nothing in it is guessed: a date that is not a real date, an amount
// (or a balance) that is not a number, a transaction without its date or amount, or one with two
// dates or two amounts (two transactions run together where the end of one went missing) stops
// the reading with a StatementError naming the line; a file without transactions is refused too, as
// is a file holding the statements of more than one account (never merged into one: OFX statements
// of other accounts, an account being its bank, number and type, a card's or an investment
// account's never a bank account's; QIF "!Account" blocks or lists of several kinds), an
// investment account's file (OFX INVSTMTRS, QIF "!Type:Invst"), and an OFX file whose bank status
// is an error (with the bank's own message). Both readers run in one pass over the UTF-8 bytes (the QIF reader
// in two: dates first), linear in their size, and write the record's text as they go: no copy of
// the whole text, and no JSON value per field.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include "core/AppError.h"
#include "core/Json.h"

namespace accounting {

class StatementError : public AppError {
public:
    // "Line 12: …"; a line of 0 names no line.
    StatementError(int line, const QString &problem);
    int line() const { return m_line; }

private:
    int m_line;
};

// How far the reading has come, 0 to 100; called now and then, from the reading's thread.
using ReadProgress = std::function<void(int percent)>;

// The transfer record's text, appended to `out` (the start of a request body, or nothing).
QByteArray readQifUtf8(QByteArrayView text, const ReadProgress &progress = {}, QByteArray out = {});
QByteArray readOfxUtf8(QByteArrayView text, const ReadProgress &progress = {}, QByteArray out = {});
// The record of a text, decoded (its amounts as doubles): for looking at what a small text gives.
Json readQif(const QString &text);
Json readOfx(const QString &text);

// The refusal of a file holding the statements of several accounts, named where the file names
// them; `line` is where the second account's statement starts.
StatementError accountsRefused(int line, int accounts, const QStringList &named);

} // namespace accounting
