#pragma once
// Small widgets and colours the home dashboard's sections share.
#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVariantAnimation>
#include <functional>
#include "screens/partials/Icons.h"

namespace homeui {

QColor primaryColor();
QColor errorColor();
QString rgba(QColor c, double alpha);
QLabel *iconLabel(char32_t codePoint, int size, const QColor &color, Icons::Style style = Icons::Style::Solid,
                  QWidget *parent = nullptr);

// A bouncing ball while the page waits for its data.
class BouncingBall : public QWidget {
public:
    explicit BouncingBall(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *) override { m_animation.start(); }
    void hideEvent(QHideEvent *) override { m_animation.stop(); }
    void paintEvent(QPaintEvent *) override;

private:
    QVariantAnimation m_animation;
};

// A push button that lays out an icon, a title and a subtitle like a list row.
class RowButton : public QPushButton {
public:
    RowButton(char32_t leading, const QString &title, const QString &subtitle, char32_t trailing, QWidget *parent);
    void setTitle(const QString &title);
    QLabel *titleLabel() const { return m_title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QLabel *m_title;
};

// The organisation prompt may not be closed without its one action.
class NonDismissableDialog : public QDialog {
public:
    using QDialog::QDialog;
    void closeForAction();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_allowClose = false;
};

// Calls back whenever the watched widget changes size.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QWidget *watched, std::function<void(const QSize &)> onResize);

protected:
    bool eventFilter(QObject *, QEvent *event) override;

private:
    std::function<void(const QSize &)> m_onResize;
};

} // namespace homeui
