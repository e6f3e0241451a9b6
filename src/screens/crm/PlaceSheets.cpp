/*
 * Builds the country and city pickers as window-modal dialogs and hands the choice back through a
 * callback. An opener creates the sheet, connects its signal to the callback and then calls
 * openSheet, which returns at once, so the result only arrives by signal. The city sheet accepts
 * itself after reporting a choice, while the country sheet only reports and is closed by its
 * opener. ChooserField is a read-only line edit that turns presses and keys into one signal.
 */
#include "screens/crm/PlaceSheets.h"
#include "core/CountryData.h"
#include "screens/partials/list/RowActivation.h"
#include "screens/partials/FieldIcons.h"
#include "screens/partials/PlainWidgets.h"

#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
QLabel *heading(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(13);
    label->setFont(f);
    return label;
}
} // namespace

// Ends with filter(QString()) to fill the list. That call touches the search, list and empty
// label, so it must come after all three are made.
CountrySheet::CountrySheet(std::vector<Json> countries, QWidget *parent)
    : QDialog(parent), m_countries(std::move(countries))
{
    setObjectName(QStringLiteral("countrySheet"));
    setWindowTitle(QStringLiteral("Select Country"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Select Country"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("countrySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search country..."));
    m_search->setAccessibleName(QStringLiteral("Search country"));
    clearableField(m_search);
    layout->addWidget(m_search);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("countryList"));
    m_list->setAccessibleName(QStringLiteral("Countries"));
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list, 1);
    m_none = plainLabel(QStringLiteral("No countries found"), this);
    m_none->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_none);
    connect(m_search, &QLineEdit::textChanged, this, &CountrySheet::filter);
    onRowActivated(m_list, [this](const QModelIndex &index) { choose(m_list->item(index.row())); });
    filter(QString());
    m_search->setFocus();
}

// Rebuilds m_shown and the list together, in the same order, so that row n of the list is
// m_shown[n]; choose() relies on this.
void CountrySheet::filter(const QString &text)
{
    m_shown = text.isEmpty() ? m_countries : CountryData::matching(m_countries, text);
    m_list->clear();
    for (const Json &c : m_shown) {
        // Flag and name, and the two-letter code below in capitals.
        auto *item = new QListWidgetItem(CountryData::flagOf(c) + QStringLiteral("  ") + json::str(c, "name")
                                         + u'\n' + json::str(c, "iso2").toUpper());
        m_list->addItem(item);
    }
    m_none->setVisible(m_shown.empty());
    m_list->setVisible(!m_shown.empty());
}

void CountrySheet::choose(QListWidgetItem *item)
{
    const int row = m_list->row(item);
    // An item that is not in the list gives row -1, which is turned away before the cast to an
    // unsigned index.
    if (row < 0 || size_t(row) >= m_shown.size())
        return;
    emit countryChosen(m_shown[size_t(row)]);
}

CitySheet::CitySheet(const QStringList &cities, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("citySheet"));
    setWindowTitle(QStringLiteral("Select City"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Select City"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("cityList"));
    m_list->setAccessibleName(QStringLiteral("Cities"));
    m_list->setUniformItemSizes(true);
    m_list->addItems(cities);
    layout->addWidget(m_list, 1);
    onRowActivated(m_list, [this](const QModelIndex &index) {
        emit cityChosen(m_list->item(index.row())->text());
        accept();
    });
}

// Sizes the sheet to its parent's window: 600 wide at most and never taller than the window. With
// height 500, a 1000 x 400 window gives 600 x 400. A sheet without a parent keeps its own size.
void openSheet(QDialog *sheet, int height)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    if (QWidget *window = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr)
        sheet->resize(qMin(window->width(), 600), qMin(height, window->height()));
    sheet->open();
}

// The callback may destroy the sheet, so it is held by a QPointer and accepted only if it still
// exists. With `owner` as context, the connection ends when that widget goes. A window 900 high
// asks for a sheet of 720.
void openCountrySheet(QWidget *owner, std::vector<Json> countries, std::function<void(const Json &)> chosen)
{
    auto *sheet = new CountrySheet(std::move(countries), owner);
    QPointer<CountrySheet> guard(sheet);
    QObject::connect(sheet, &CountrySheet::countryChosen, owner, [guard, chosen = std::move(chosen)](const Json &country) {
        chosen(country);
        if (guard)
            guard->accept();
    });
    openSheet(sheet, int(owner->window()->height() * 0.8));
}

void openCitySheet(QWidget *owner, const QStringList &cities, std::function<void(const QString &)> chosen)
{
    if (cities.isEmpty())
        return;
    auto *sheet = new CitySheet(cities, owner);
    QObject::connect(sheet, &CitySheet::cityChosen, owner, std::move(chosen));
    openSheet(sheet, 500);
}

ChooserField::ChooserField(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setProperty("formChoice", true);  // a choice, not a text: locked forms disable it
    setCursor(Qt::PointingHandCursor);
}

void ChooserField::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    emit activated();
}

// Return, keypad Enter and Space stop here: the event stays accepted, so a surrounding dialog does
// not also take Enter for its default button.
void ChooserField::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        emit activated();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
