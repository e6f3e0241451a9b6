#pragma once
// The search dialog in which the user picks a time zone: a search field over the zone list,
// each zone with its offset, the current one marked. A picked row closes the dialog.
#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

class TimeZoneDialog : public QDialog {
    Q_OBJECT
public:
    TimeZoneDialog(const std::optional<QString> &current, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return _search; }
    QListWidget *zones() const { return _list; }
    // The zone picked, once the dialog was accepted.
    QString picked() const { return _picked; }

private:
    void _rebuild();
    std::optional<QString> _current;
    QString _picked;
    QLineEdit *_search = nullptr;
    QListWidget *_list = nullptr;
    QLabel *_noResults = nullptr;
    QHash<QString, QString> _labels;  // zone → its label, worked out once per dialog
};
