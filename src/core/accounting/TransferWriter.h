#pragma once
// The statement transfer record written as JSON text while its file is read, {"meta": {...},
// "transactions": [{...}, ...]}: no value is held as a JSON value on the way (a hundred thousand
// transactions would be millions of small allocations), and amounts are written from their cents,
// so that every amount the readers accept goes out exactly. Texts are UTF-8, as the readers read.
#include <QByteArray>
#include <QByteArrayView>
#include <vector>
#include "core/Money.h"

namespace accounting {

class TransferWriter {
public:
    // Room for the transactions' text, from the size of the file they come from.
    explicit TransferWriter(qsizetype expectedBytes);

    // A transaction's members, in the order they are written between open and close.
    void open();
    void text(const char *key, QByteArrayView value);
    void amount(const char *key, Money value);
    void texts(const char *key, const std::vector<QByteArrayView> &values);
    void amounts(const char *key, const std::vector<Money> &values);
    void close();
    qsizetype transactions() const { return m_count; }

    // The "meta" map's members, in the order they are written.
    void metaText(const char *key, QByteArrayView value);
    void metaAmount(const char *key, Money value);
    void metaNull(const char *key);

    // The whole record, appended to what `out` holds.
    QByteArray appendRecord(QByteArray out) const;

private:
    void member(QByteArray &to, bool &first, const char *key);

    QByteArray m_transactions;
    QByteArray m_meta;
    qsizetype m_count = 0;
    bool m_firstMember = true;
    bool m_firstMeta = true;
};

} // namespace accounting
