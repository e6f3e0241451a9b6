#pragma once
// What a page shows while one of its writes is unresolved (sent, and its answer never came), under
// the text that says why. By what the last look found:
//   - nothing could be read: "Check again";
//   - nothing found yet: "Check again";
//   - records that may be the write's: those records (what each holds, when it was made) with
//     "This is it" for the one chosen, "None of these" and "Check again";
//   - a save that reads neither as sent nor as before: what the host holds, and "Check again";
//   - a write no read shows: nothing more.
// Every state also offers "Send again" and the user's own word that it was not done (a page may
// name it in its own words: "It was not imported"). The buttons only ask; the page's
// CheckedWrites decides.
#include <QFrame>
#include <vector>
#include "core/Json.h"

class QLabel;
class QListWidget;
class QPushButton;

// Where a page's floating buttons must end: above a write's check view while one shows at the
// page's foot, else at the page's own foot.
int floatingFoot(const QWidget *page);

class WriteCheckView : public QFrame {
    Q_OBJECT
public:
    // Differs: a save read again holds neither what was sent nor what was there before: shown with
    // what it holds now, "Check again" and "Send again". Booked: the host said it was done but not
    // what it made: "Check again" only.
    enum class Shows { Nothing, CheckAgain, NotFoundYet, Candidates, SendAgainOnly, Differs, Booked };

    explicit WriteCheckView(QWidget *parent = nullptr);

    // `texts`: how each candidate is shown, one per candidate. No candidate is chosen beforehand:
    // the user chooses.
    // `resend`: whether "Send again" and "It was not done" are offered (never for a write the host
    // said it did).
    void showState(Shows shows, const QString &text, const std::vector<Json> &candidates = {},
                   const QStringList &texts = {}, bool resend = true);
    void showNothing() { showState(Shows::Nothing, QString()); }
    // While a press is out, nothing more is asked.
    void setBusy(bool busy);
    // The words of the two choices, for a page that names what it looks for ("This is the sale").
    void setChoiceTexts(const QString &thisIsIt, const QString &noneOfThese);
    // The words of the user's word that the write was not done ("It was not imported"); empty:
    // "It was not done".
    void setNotDoneText(const QString &text);

    Shows shows() const { return m_shows; }
    const std::vector<Json> &candidates() const { return m_candidates; }
    QListWidget *candidateList() const { return m_list; }
    QString text() const;

signals:
    void checkAgainRequested();
    void sendAgainRequested();
    void chosen(const Json &record);
    void noneChosen();
    void notDoneSaid();

private:
    void refresh();

    Shows m_shows = Shows::Nothing;
    std::vector<Json> m_candidates;
    bool m_busy = false;
    QLabel *m_text = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_checkAgain = nullptr;
    QPushButton *m_sendAgain = nullptr;
    QPushButton *m_thisIsIt = nullptr;
    QPushButton *m_noneOfThese = nullptr;
    QPushButton *m_notDone = nullptr;
};
