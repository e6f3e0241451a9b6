/*
 * Turns a dialog's finished or destroyed signal, whichever comes first, into one awaited result
 * code, by way of a watch object local to the coroutine.
 */
#include "screens/partials/DialogResult.h"

#include <QDialog>
#include <qcoro/qcorosignal.h>

QCoro::Task<int> dialogResult(QDialog *dialog)
{
    detail::DialogWatch watch;
    QObject::connect(dialog, &QDialog::finished, &watch, &detail::DialogWatch::answer);
    QObject::connect(dialog, &QObject::destroyed, &watch, [&watch] { watch.answer(QDialog::Rejected); });
    const int result = co_await qCoro(&watch, &detail::DialogWatch::answered);
    co_return result;
}
