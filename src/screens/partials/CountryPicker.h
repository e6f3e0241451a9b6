#pragma once
// The country chooser of telephone fields: a searchable list of countries with their flags and
// calling codes, favourites first.
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <optional>
#include "core/CountryCodes.h"

class CountryPicker : public QDialog {
    Q_OBJECT
public:
    CountryPicker(const QStringList &favourites, const QString &title, const QString &searchHint,
                  QWidget *parent = nullptr);

    // Shows the picker; the chosen country, or nothing when it was dismissed.
    static std::optional<Country> pick(QWidget *parent, const QStringList &favourites, const QString &title,
                                       const QString &searchHint);

    std::optional<Country> chosen() const { return m_chosen; }
    void filter(const QString &text);
    QListWidget *list() const { return m_list; }

private:
    void choose(QListWidgetItem *item);
    QList<Country> m_countries;
    QLineEdit *m_search;
    QListWidget *m_list;
    std::optional<Country> m_chosen;
};
