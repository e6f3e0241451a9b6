#pragma once
// Waits for an open dialog without a nested event loop.
#include <QObject>
#include <qcoro/qcorotask.h>

class QDialog;

// The dialog's result code once it finishes; QDialog::Rejected when the dialog (or its owner)
// is destroyed first, so a caller never waits forever.
QCoro::Task<int> dialogResult(QDialog *dialog);

namespace detail {
// Lives in the waiting coroutine's frame, so its answer arrives even when the dialog is gone.
class DialogWatch : public QObject {
    Q_OBJECT
public:
    // Only the first answer counts: a dialog that finishes and is then destroyed answers twice.
    void answer(int result)
    {
        if (m_answered)
            return;
        m_answered = true;
        emit answered(result);
    }
signals:
    void answered(int result);

private:
    bool m_answered = false;
};
} // namespace detail
