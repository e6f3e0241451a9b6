#pragma once
// The sheets that fill an address: "Select Country" (a searchable list of the country file's
// entries) and "Select City" (the cities of a chosen state). Each reports the choice and closes.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>
#include "core/Json.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QLabel;

class CountrySheet : public QDialog {
    Q_OBJECT
public:
    CountrySheet(std::vector<Json> countries, QWidget *parent);
    // Keeps the countries whose name contains the text (lower case), in file order.
    void filter(const QString &text);
    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }

signals:
    void countryChosen(const Json &country);

private:
    void choose(QListWidgetItem *item);
    std::vector<Json> m_countries;
    std::vector<Json> m_shown;
    QLineEdit *m_search;
    QListWidget *m_list;
    QLabel *m_none;
};

class CitySheet : public QDialog {
    Q_OBJECT
public:
    CitySheet(const QStringList &cities, QWidget *parent);
    QListWidget *list() const { return m_list; }

signals:
    void cityChosen(const QString &city);

private:
    QListWidget *m_list;
};

// Opens a sheet over the widget's window, deleted once closed.
void openSheet(QDialog *sheet, int height);

// The country sheet over `owner`: `chosen` runs with the picked country, then the sheet closes.
void openCountrySheet(QWidget *owner, std::vector<Json> countries, std::function<void(const Json &)> chosen);
// The city sheet of a state, opened only when there are cities to pick from.
void openCitySheet(QWidget *owner, const QStringList &cities, std::function<void(const QString &)> chosen);

#include <QLineEdit>

// A read-only field that opens a chooser when clicked or when Enter or Space is pressed on it.
class ChooserField : public QLineEdit {
    Q_OBJECT
public:
    explicit ChooserField(QWidget *parent = nullptr);
signals:
    void activated();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
