#pragma once
// Quick actions: the user's shortcuts on the home dashboard. Each is a string-keyed record
// with "label" (a translation key or plain text) or "custom_label", an "icon" (a Font Awesome
// code point) and one target: "route", "action" or "custom_route". The preference
// "quick_actions" holds them as a list of compact JSON texts, one per record, in display order;
// the API host keeps the same list with the user's settings.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include "core/Json.h"

struct QuickAction {
    Json record = Json::object();
    // The style of the icon while in memory. A stored code point always reads back as solid,
    // so only the built-in records ever carry the regular style.
    bool regularIcon = false;

    // The code point when "icon" is a whole number that names a character; nothing otherwise
    // (missing, text, or a real such as 62832.0), which shows as the plain circle.
    std::optional<char32_t> iconCodePoint() const;
    // Two records with the same identity are the same action: "label", else "custom_label".
    QString identity() const;
    bool has(const char *key) const { return record.is_object() && record.contains(key); }
    QString value(const char *key) const { return json::str(record, key); }
};

namespace QuickActions {

inline constexpr char32_t circleIcon = 0xF111;
inline constexpr const char *preferenceKey = "quick_actions";
inline constexpr const char *meetingFormAction = "_openMeetingForm";

// The four shortcuts shown when the user has none: invoice, quotation, customer, appointment.
QList<QuickAction> defaults();
// Everything the editor offers, in order; the first four are the defaults.
QList<QuickAction> catalogue();

// The stored form of one record: compact JSON with the icon as its integer code point.
QString encode(const QuickAction &action);
QStringList encodeAll(const QList<QuickAction> &actions);

// The dashboard's reading of the stored texts. Unreadable texts are skipped (with a debug
// line); when nothing is left, the defaults. Never empty.
QList<QuickAction> readForDashboard(const QStringList &texts);
// One stored text as the dashboard reads it; nothing when it is not a record. Also accepts
// the record wrapped in a JSON string (quotes around it, inner quotes escaped).
std::optional<QuickAction> decodeForDashboard(const QString &text, QString *error = nullptr);

// The editor's reading: texts that decode into a record, and bare labels of catalogue records
// (the form older lists were stored in). May be empty.
QList<QuickAction> readForEditor(const QStringList &texts);

// What tapping a record does; the first target present wins.
struct Target {
    enum Kind { None, Route, Action, CustomRoute } kind = None;
    QString name;
};
Target targetOf(const QuickAction &action);

// Moves the record at oldIndex so that it lands before the record that was at newIndex
// (newIndex may be the list's length: the end). Out-of-range positions change nothing.
bool reorder(QList<QuickAction> &actions, int oldIndex, int newIndex);

// A custom action as the user types it: trimmed label and route, the circle icon.
QuickAction custom(const QString &label, const QString &route);

} // namespace QuickActions

// The editor's two lists: what the chips offer and what the user chose, in order. Every change
// of the chosen list is written to the preference at once.
class QuickActionSelection : public QObject {
    Q_OBJECT
public:
    explicit QuickActionSelection(QObject *parent = nullptr);

    const QList<QuickAction> &available() const { return m_available; }
    const QList<QuickAction> &selected() const { return m_selected; }

    // Offers the catalogue and loads the stored list (writing the defaults when nothing loads).
    void initActions();
    void loadPreferences();
    bool savePreferences() const;

    void addAction(const QuickAction &action);
    void removeActionAt(int index);
    void reorderSelected(int oldIndex, int newIndex);
    void resetToDefault();
    void addCustom(const QuickAction &action);

    // Whether an action of the same identity is chosen.
    bool isSelected(const QuickAction &action) const;
    // A chip of the offered list turned on or off.
    void setOfferedSelected(int availableIndex, bool on);

signals:
    void changed();

private:
    void offerMissing();
    QList<QuickAction> m_available;
    QList<QuickAction> m_selected;
};
