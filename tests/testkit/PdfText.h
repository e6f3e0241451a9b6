#pragma once
// A PDF's page read back as text, blanks and line breaks collapsed: what a printed document says.
#include <QBuffer>
#include <QByteArray>
#include <QPdfDocument>
#include <QString>

namespace testkit {
inline QString pdfPageText(const QByteArray &pdf, int page = 0)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.getAllText(page).text().simplified();
}
} // namespace testkit
