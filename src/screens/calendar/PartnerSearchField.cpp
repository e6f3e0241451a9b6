/*
 * A line edit that drives its own suggestion popup over a model filled once in the constructor.
 * Typing, a click and showSuggestions() all hand the field's text to the completer as its prefix
 * and open the list. Picking a row writes the name back into the field and then emits the id. The
 * two static helpers read ids and look up names without touching the field's state.
 */
#include "screens/calendar/PartnerSearchField.h"
#include "screens/partials/FieldIcons.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStandardItemModel>

namespace {
// The display text joins name and e-mail, so the name to match on and the id each need a role of
// their own.
enum Role { NameRole = Qt::UserRole + 1, IdRole };
}

PartnerSearchField::PartnerSearchField(const QList<Json> &partners, const QString &hint, QWidget *parent)
    : QLineEdit(parent), m_model(new QStandardItemModel(this)), m_completer(new QCompleter(this))
{
    setPlaceholderText(hint);
    setAccessibleName(hint);
    clearableField(this);
    for (const Json &partner : partners) {
        const QString name = json::str(partner, "partnername");
        const QString email = json::str(partner, "email");
        auto *row = new QStandardItem(email.isEmpty() ? name : name + QLatin1Char('\n') + email);
        row->setData(name, NameRole);
        row->setData(QVariant::fromValue(json::text(json::at(partner, "id"))), IdRole);
        row->setEditable(false);
        m_model->appendRow(row);
    }
    m_completer->setModel(m_model);
    m_completer->setCompletionRole(NameRole);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    // Unlike QLineEdit::setCompleter(), setWidget() leaves prefix and opening to the handlers
    // here, which lets a click open the list as well.
    m_completer->setWidget(this);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_completer->setCompletionPrefix(text);
        m_completer->complete();
    });
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this, [this](const QModelIndex &index) {
        const QString name = index.data(NameRole).toString();
        // IdRole holds text, so it is wrapped as a JSON string for partnerId() to parse: an id of
        // 42 is stored as "42" and emitted as 42.
        const std::optional<qint64> id = partnerId(Json(index.data(IdRole).toString().toStdString()));
        // setText() fires textChanged but not textEdited, so the popup does not open again.
        setText(name);
        if (id)
            emit partnerChosen(*id, name);
    });
}

void PartnerSearchField::showSuggestions()
{
    m_completer->setCompletionPrefix(text());
    m_completer->complete();
}

void PartnerSearchField::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (isEnabled() && m_model->rowCount() > 0)
        showSuggestions();
}

std::optional<qint64> PartnerSearchField::partnerId(const Json &id)
{
    if (id.is_number_integer())
        return id.get<qint64>();
    if (id.is_string())
        return json::parseWholeNumber(json::text(id));
    return std::nullopt;
}

QString PartnerSearchField::partnerName(const QList<Json> &partners, const Json &entry)
{
    const QString wanted = json::text(entry);
    // Ids are compared as text, so 7 matches "7"; the first match ends the search even when it has
    // no name.
    for (const Json &partner : partners) {
        if (json::text(json::at(partner, "id")) == wanted) {
            const QString name = json::str(partner, "partnername");
            return name.isEmpty() ? QStringLiteral("Unknown") : name;
        }
    }
    return QStringLiteral("Unknown");
}
