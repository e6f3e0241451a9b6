#pragma once
// The templates page's choice dialogs: the grid of document layouts of one category, each with
// its preview picture, "Select" and "Preview PDF"; and the list of money or date formats with
// the current one ticked.
#include <QDialog>
#include <QListView>
#include <functional>
#include "api/organisation/Templates.h"

class PictureCache;
class RecordTableModel;

// The layouts as cards: one per row beside its picture below 600 wide, else three per row with
// the picture on top. A click on "Select", Enter or Space selects; a click on the PDF mark, the
// P key or the context menu previews.
class PictureViewer;

class TemplateCards : public QListView {
    Q_OBJECT
public:
    explicit TemplateCards(const QString &currentName, QWidget *parent = nullptr);
    void setTemplates(const QList<api::organisation::DocumentTemplate> &templates);
    int count() const;
    api::organisation::DocumentTemplate templateAt(int row) const;

    // The width below which the cards stand in one column.
    static constexpr int narrowWidth = 600;
    struct Parts {
        QRect picture, name, type, select, pdf;
    };
    // Where the parts of a card sit in its cell.
    static Parts partsOf(const QRect &cell, bool narrow);
    bool isNarrow() const;
    // The card's picture in a viewer that zooms and pans; none while the picture has not arrived.
    PictureViewer *viewPicture(int row);

signals:
    void selectRequested(const QString &type, const QString &name);
    void previewRequested(const QString &pdf);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void paintCard(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void updateGrid();
    RecordTableModel *m_model;
    PictureCache *m_pictures;
    QString m_currentName;
    QPoint m_pressedAt;
    friend class TemplateCardDelegate;
};

// "Select " + category + " Template": the category's layouts, or "No templates available".
// Closed by its close button, Escape or a selection.
QDialog *templateDialog(const QString &category, const QList<api::organisation::DocumentTemplate> &templates,
                        const QString &currentName, QWidget *parent);

// The formats by their samples, the current one ticked; `chosen` gets the format picked.
QDialog *formatDialog(const QString &title, const QList<api::organisation::FormatChoice> &choices, const QString &current,
                      std::function<void(const QString &)> chosen, QWidget *parent);
