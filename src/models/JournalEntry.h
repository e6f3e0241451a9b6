#pragma once
// A journal entry as the host lists it under "entries" of "/accounting/journals/entries", and one
// of its lines. Both are read strictly: a value of the wrong kind fails the whole record (the
// caller decides what a failed record means), except a line's two amounts, which are lenient.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include "core/Json.h"
#include "core/Money.h"

struct JournalItem {
    Money journalDebit;
    QString journalReference;
    QString journalAccountName;
    Money journalCredit;
    QString journalPartnerName;  // the host spells the key "journalpatnername"

    // Fails with AppError when a key has the wrong kind (see the .cpp for the checks).
    static JournalItem fromJson(const Json &map);
    // Absent, null, flags and unreadable text give 0; numbers and numeric text their value.
    static Money parseAmount(const Json &value);
};

struct JournalEntry {
    QString journalName;
    QString journalReference;
    QDateTime journalDate;
    QString journalStatus;
    Money debit;
    Money credit;
    qint64 id = 0;
    QList<JournalItem> journalItems;
    std::optional<QString> attachedInvoice;
    QList<Json> invoices;  // the maps as received

    // Fails with AppError on a missing or wrong-kind value, a line that fails, or an element of
    // "journalitems" or "invoices" that is not an object.
    static JournalEntry fromJson(const Json &map);

    // What the payment moved: the debit when there is one, else the credit.
    Money amount() const { return debit.isPositive() ? debit : credit; }
    // An invoice is attached: the entry can be unreconciled.
    bool hasAttachedInvoice() const { return attachedInvoice && !attachedInvoice->isEmpty(); }
};
