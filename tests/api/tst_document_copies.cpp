// A document made by a write whose answer never came is told by its id: listed after the write
// and not before. A duplicate is a draft; a refund may come in any status.
#include "testkit/JsonText.h"
#include "testkit/TestRegistry.h"
#include "api/invoicing/DocumentCopies.h"

#include <QTest>

using testkit::js;

namespace {
QStringList ids(const std::vector<Json> &documents)
{
    QStringList found;
    for (const Json &document : documents)
        found << json::text(json::at(document, "id"));
    return found;
}
} // namespace

class DocumentCopiesTest : public QObject {
    Q_OBJECT

private slots:
    void documentsListedSince()
    {
        using api::invoicing::CopyOf;
        using api::invoicing::documentsSince;
        // 70 listed before as text is the same 70; a row without an id tells nothing.
        const std::vector<Json> before{js("{'id':'70','invoicestatus':'open'}")};
        const std::vector<Json> now{js("{'id':70,'invoicestatus':'open'}"), js("{'id':71,'invoicestatus':'Draft'}"),
                                    js("{'id':90,'invoicestatus':'open'}"), js("{'invoicestatus':'draft'}")};
        QCOMPARE(ids(documentsSince(before, now, CopyOf::Duplicate, false)), QStringList{"71"});
        QCOMPARE(ids(documentsSince(before, now, CopyOf::Refund, false)), (QStringList{"71", "90"}));
        const std::vector<Json> quotes{js("{'id':42,'quotestatus':'sent'}"), js("{'id':43,'quotestatus':'draft'}"),
                                       js("{'id':44,'invoicestatus':'draft'}")};
        const std::vector<Json> quotesBefore{js("{'id':42}")};
        QCOMPARE(ids(documentsSince(quotesBefore, quotes, CopyOf::Duplicate, true)), QStringList{"43"});
    }
};

TARVEL_TEST(DocumentCopiesTest)
#include "tst_document_copies.moc"
