#pragma once
// The invoice editor's sections that hold no state of their own: the customer card, the totals
// with the comments field, the advanced account choices and the partner sheet. The page fills
// them from its state and listens to their signals.
#include <QFrame>
#include <functional>
#include <optional>
#include "core/Json.h"
#include "core/invoicing/EditorRules.h"
#include "core/invoicing/InvoiceTotals.h"
#include "core/Translations.h"
#include "screens/partials/BottomSheet.h"

class PartnerSelector;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// A card with a title row; the sections below put their content in body().
class SectionCard : public QFrame {
    Q_OBJECT
public:
    SectionCard(char32_t glyph, const QString &title, const char *name, QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_body; }

private:
    QVBoxLayout *m_body;
};

// What the customer card and the partner sheet say: the invoice editor's translated words, or
// the quotation editor's fixed ones.
struct CustomerCardWords {
    QString title, select, change, edit, newPartner, maps, whatsapp, call, email;
    // An empty partner map still counts as the document's partner (its name is then empty).
    bool emptyIsPartner = false;
    static CustomerCardWords invoice(const Translations &texts);
    static CustomerCardWords quotation();
};

class InvoiceCustomerSection : public SectionCard {
    Q_OBJECT
public:
    InvoiceCustomerSection(const Translations &texts, QWidget *parent = nullptr);
    InvoiceCustomerSection(CustomerCardWords words, QWidget *parent = nullptr);
    // The partner map (null or an empty map for none) and whether it may be changed here.
    void fill(const Json &partner, bool editable);

signals:
    void pickRequested();
    void editRequested();

private:
    CustomerCardWords m_words;
    QLabel *m_name;
    QVBoxLayout *m_lines;
    QHBoxLayout *m_contacts;
    QPushButton *m_edit;
    QPushButton *m_pick;
};

class InvoiceTotalsSection : public QWidget {
    Q_OBJECT
public:
    // The comments card's title and hint are the document's own words.
    InvoiceTotalsSection(const QString &commentsTitle, const QString &commentsHint, QWidget *parent = nullptr);
    void fill(const invoicing::Totals &totals, const QString &currency);
    QPlainTextEdit *comments() const { return m_comments; }

private:
    QLabel *m_subtotal;
    QLabel *m_tax;
    QLabel *m_total;
    QLabel *m_flagged;
    QPlainTextEdit *m_comments;
};

class InvoiceAdvancedSection : public QFrame {
    Q_OBJECT
public:
    InvoiceAdvancedSection(const Translations &texts, QWidget *parent = nullptr);
    void fill(const invoicing::AdvancedLists &lists, const invoicing::AdvancedChoices &choices, bool enabled);
    QComboBox *account() const { return m_account; }
    QComboBox *journal() const { return m_journal; }
    QComboBox *tradeAccount() const { return m_trade; }

signals:
    void choicesChanged(const invoicing::AdvancedChoices &choices);

private:
    invoicing::AdvancedChoices current() const;
    QToolButton *m_toggle;
    QWidget *m_fields;
    QComboBox *m_account;
    QComboBox *m_journal;
    QComboBox *m_trade;
    invoicing::AdvancedChoices m_choices;
    bool m_filling = false;
};

// The partner picker laid over the page: a dimmed layer with a sheet of 90 % of its height.
// Escape, the close button and a click on the dimmed part close it; `closed` says so once.
class PartnerSheet : public BottomSheet {
    Q_OBJECT
public:
    PartnerSheet(const Translations &texts, const QString &type, std::function<void(const Json &)> picked,
                 QWidget *page);
    PartnerSheet(const CustomerCardWords &words, const QString &type, std::function<void(const Json &)> picked,
                 QWidget *page);
    PartnerSelector *selector() const { return m_selector; }
    QPushButton *newPartnerButton() const { return m_newPartner; }

signals:
    void newPartnerRequested();

private:
    PartnerSelector *m_selector;
    QPushButton *m_newPartner;
};
