#pragma once
// A search bar over the partner list handed to a form: its suggestions are the partners whose
// "partnername" holds the typed text (letter case aside), all of them while it is empty, each
// with its e-mail address under the name. Choosing one reports the partner's id as an integer
// (a text id is read as one; a partner without a whole-number id reports nothing).
#include <QLineEdit>
#include <QList>
#include <optional>
#include "core/Json.h"

class QCompleter;
class QStandardItemModel;

class PartnerSearchField : public QLineEdit {
    Q_OBJECT
public:
    PartnerSearchField(const QList<Json> &partners, const QString &hint, QWidget *parent = nullptr);

    QCompleter *suggestions() const { return m_completer; }
    // Shows every partner whose name holds the current text.
    void showSuggestions();

    // The integer a partner map's "id" stands for, as the forms keep it.
    static std::optional<qint64> partnerId(const Json &id);
    // The "partnername" of the first partner whose id has the entry's text form; "Unknown" when
    // none has it, or it has no name.
    static QString partnerName(const QList<Json> &partners, const Json &entry);

signals:
    void partnerChosen(qint64 id, const QString &name);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QStandardItemModel *m_model;
    QCompleter *m_completer;
};
