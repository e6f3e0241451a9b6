/*
 * Prints a PDF held in memory, page by page, as images. The bytes are parsed before the dialog
 * opens, so unreadable ones fail without a question to the user. The dialog stores its choices in
 * the printer object, whose page range picks the pages to paint.
 */
#include "platform/DocumentPrinter.h"

#include "core/AppError.h"
#include "core/SignalWait.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

QCoro::Task<bool> DesktopDocumentPrinter::printPdf(QWidget *parent, QByteArray pdf, QString jobName)
{
    // The document reads through the buffer from the coroutine's own bytes, so both must live
    // until the last page is rendered.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0)
        throw PlatformError(QObject::tr("The document is not a readable PDF"));

    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setFromTo(1, document.pageCount());
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), parent);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog->open();
    const int result = (co_await signalOrGone(dialog.data(), &QPrintDialog::finished)).value_or(QDialog::Rejected);
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;

    // The dialog counts pages from 1, the document from 0: of 10 pages, a range of 3 to 20 gives
    // first 2 and last 9.
    int first = 0;
    int last = document.pageCount() - 1;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = std::clamp(printer->fromPage() - 1, 0, last);
        last = std::clamp(printer->toPage() - 1, first, last);
    }
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw PlatformError(QObject::tr("The printer could not be started"));
    const QRectF area = printer->pageRect(QPrinter::DevicePixel);
    for (int page = first; page <= last; ++page) {
        // begin() already opened the first page; another one here would print a blank sheet.
        if (page > first)
            printer->newPage();
        // Rendered at the printer's resolution, then fitted to the printable area whole.
        const QSizeF points = document.pagePointSize(page);
        // The smaller ratio keeps the page whole: 600 × 800 points on 4800 × 6000 pixels gives
        // min(8, 7.5), so 4500 × 6000.
        const qreal scale = std::min(area.width() / points.width(), area.height() / points.height());
        const QSize pixels = (points * scale).toSize();
        const QImage image = document.render(page, pixels);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), image);
    }
    painter.end();
    co_return true;
}
