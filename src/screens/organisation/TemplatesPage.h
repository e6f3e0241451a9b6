#pragma once
// The organisation's document templates, money and date formats, default notes and message
// templates. The cards show at once and fill in when the organisation arrives; the save icon
// sends all nine settings back. While a save runs, the page shows only its progress indicator.
#include <QHash>
#include <QWidget>
#include <optional>
#include "api/organisation/Templates.h"

class CustomRichTextEditor;
class PageTasks;
class QDialog;
class QLabel;
class LoadFailedView;
class QStackedWidget;
class QTextDocument;

class TemplatesPage : public QWidget {
    Q_OBJECT
public:
    explicit TemplatesPage(QWidget *parent = nullptr);

    // The session refresh, then the template catalogue.
    void _loadData();
    void _fetchTemplates();
    // The template dialog of a category ("sales" or "invoicing") marking the name chosen so far.
    QDialog *_showTemplateDialog(const QString &category, const QString &currentName);
    // A layout chosen in the dialog: "sales" fills the sales template, "invoicing" the invoice
    // template (the type compared in lower case); the dialog closes either way.
    void _selectTemplate(const QString &type, const QString &name);
    // Opens a layout's sample document (http and https addresses only).
    void _openPDF(const QString &address);
    QDialog *_showCurrencyFormats();
    QDialog *_showDateFormats();
    void _submitTemplateSettings();

    // The current text of a setting, by the key it is sent under.
    QString setting(const QString &key) const;
    void setSetting(const QString &key, const QString &text);
    CustomRichTextEditor *editor(const QString &key) const { return _editors.value(key); }
    const std::optional<Json> &organisation() const { return _organisation; }
    const api::organisation::TemplateCatalogue &catalogue() const { return _catalogue; }
    const QList<api::organisation::FormatChoice> &moneyFormats() const { return _moneyFormats; }
    bool isLoading() const { return _loading; }
    bool isFetching() const;

private:
    QWidget *_buildContent();
    QWidget *_buildTemplatesCard();
    QWidget *_buildFormattingCard();
    QWidget *_buildNotesCard();
    QWidget *_buildTemplatingCard();
    QWidget *_editorBlock(const QString &key, const QString &title, int height, bool variables, QWidget *parent);
    void _fill(const Json &organisation);
    void _showFormats();
    void _setLoading(bool loading);

    enum Request { Load, Fetch, Save };
    PageTasks *_tasks = nullptr;
    class CheckedWrites *_writes = nullptr;
    bool _loading = false;
    class QToolButton *_saveButton = nullptr;
    bool _saveUnresolved() const;
    void _offerSave();
    void _showUnresolvedSave();
    std::optional<Json> _organisation;
    // The four chosen settings; the five texts live in their editors' documents.
    QHash<QString, QString> _choices;
    QHash<QString, QTextDocument *> _texts;
    // Each text as it came from the host, and as its text box shows it.
    struct LoadedText {
        QString stored;
        QString shown;
    };
    QHash<QString, LoadedText> _loadedTexts;
    QHash<QString, CustomRichTextEditor *> _editors;
    QString _currencyCode;
    QList<api::organisation::FormatChoice> _moneyFormats;
    api::organisation::TemplateCatalogue _catalogue;
    QDialog *_templateDialog = nullptr;

    QStackedWidget *_states = nullptr;
    QWidget *_body = nullptr;
    LoadFailedView *_failed = nullptr;
    QLabel *_currencySubtitle = nullptr;
    QLabel *_dateSubtitle = nullptr;
};
