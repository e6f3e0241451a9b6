#pragma once
// The product editor's "Details" tab: the picture, the product's texts and prices, and the
// advanced settings (unit, category, type, taxes and accounts). It holds what the user typed as a
// ProductForm and checks it only when the page saves. Picking a picture, scanning the barcode and
// creating a category happen here; the product itself is saved by the page.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include "api/inventory/ProductEditing.h"

class CheckedWrites;
class PageTasks;
class ChoiceBox;
class NetworkImage;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class SearchableDropdown;

class ProductDetailsForm : public QWidget {
    Q_OBJECT
public:
    // Pictures larger than this are refused when picked (4 MiB).
    static constexpr qint64 maximumImageBytes = 4 * 1024 * 1024;

    explicit ProductDetailsForm(QWidget *parent = nullptr);

    // The loaded choices.
    void setUnits(const QList<inventory::Unit> &units);
    void setCategories(const QList<Json> &categories);
    const QList<Json> &categories() const { return m_categories; }
    void setAccounts(const Json &coa, const Json &taxes);

    // The values shown; setting them replaces what was typed.
    void setValues(const inventory::ProductForm &values);
    inventory::ProductForm values() const;
    // The selections of a new product, from the organisation.
    void applyDefaults(const Json &organisation);

    // A variant's name comes from its parent: the name is fixed and the settings hidden.
    void setVariant(bool isVariant);
    void setHasVariants(bool hasVariants);
    // View mode: the form takes no input.
    void setEditable(bool editable);
    // A new product's form: takes up a category a form now gone left unresolved.
    void takeUpHeldCategory();

    // Runs the rules; the failing fields show their messages. True when all pass.
    bool validate();

    // The picture picked since the page opened (or since "Remove Image"), if any.
    std::optional<QString> pickedImage() const { return m_pickedImage; }
    // The picked picture as Base64, "" when none. Throws AppError when it cannot be read or has
    // grown past the limit since it was picked.
    QString pickedImageBase64() const;

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *barcodeField() const { return m_barcode; }
    QLineEdit *costField() const { return m_cost; }
    QLineEdit *sellingField() const { return m_selling; }
    SearchableDropdown *categoryField() const { return m_category; }

    // The picker's answer as if the user picked it (also what the upload button runs).
    QCoro::Task<void> pickImage();
    QCoro::Task<void> scanBarcode();
    // Asks for the new category's name and parent, then creates it.
    QCoro::Task<void> createNewCategory(QString name);
    // A new category of this form (or one it took up) whose outcome is not known yet: no other is
    // created from here until it is decided.
    bool categoryUnresolved() const;

signals:
    void hasVariantsChanged(bool hasVariants);

private:
    // Creates the category; without an answer the categories are read again and show whether
    // it was made.
    void sendCategory(const QString &name, const std::optional<QString> &parentId);
    std::function<void(std::optional<QList<Json>>)> categoryCreated();
    std::function<void(const std::exception &)> categoryFailed();
    void offerCategoryCreation();
    QWidget *buildImageSection();
    QWidget *buildAdvanced();
    void showPicture();
    void setFieldError(QLabel *label, const QString &text);

    enum Request { CategoryCreate = 1 };
    PageTasks *m_tasks = nullptr;
    CheckedWrites *m_writes = nullptr;
    QList<inventory::Unit> m_units;
    QList<Json> m_categories;
    std::optional<QString> m_pickedImage;
    QString m_imageUrl;
    QString m_stockQuantity = QStringLiteral("0");
    std::optional<QString> m_categoryId;
    QString m_uom = QStringLiteral("unit");
    bool m_hasVariants = false;
    bool m_isVariant = false;
    bool m_editable = true;

    QLabel *m_picture = nullptr;
    NetworkImage *m_remotePicture = nullptr;
    QPushButton *m_upload = nullptr;
    QPushButton *m_removeImage = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QLineEdit *m_sku = nullptr;
    QLineEdit *m_barcode = nullptr;
    QToolButton *m_scan = nullptr;
    QLineEdit *m_cost = nullptr;
    QLabel *m_costError = nullptr;
    QLineEdit *m_selling = nullptr;
    QLabel *m_sellingError = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QCheckBox *m_showAdvanced = nullptr;
    QWidget *m_advanced = nullptr;
    ChoiceBox *m_unit = nullptr;
    SearchableDropdown *m_category = nullptr;
    ChoiceBox *m_type = nullptr;
    QLabel *m_typeError = nullptr;
    ChoiceBox *m_salesTax = nullptr;
    ChoiceBox *m_purchaseTax = nullptr;
    ChoiceBox *m_income = nullptr;
    ChoiceBox *m_expense = nullptr;
    QCheckBox *m_hasVariantsSwitch = nullptr;
    QWidget *m_variantSettings = nullptr;
};
