/*
 * Helpers that drive a document screen through the object names of its child widgets: they fill
 * the line panel, report which of the named buttons are enabled, and read a grid's column as text
 * through its model.
 */
#include "support/documentdriver.h"

#include "support/widgetdriver.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

void FillLinePanel(QWidget* screen, const QString& code, const QString& quantity, const QString& price,
                   const QString& discount)
{
    QLineEdit* search = lineEdit(screen, "edItemSearch");
    search->setText(code);
    // Enter is pressed on the search field before the quantity and price are set, as a user does
    // after typing the code; keyClick sends the key straight to that widget, whatever has focus.
    QTest::keyClick(search, Qt::Key_Return);
    lineEdit(screen, "edQty")->setText(quantity);
    if (!price.isEmpty()) lineEdit(screen, "edPrice")->setText(price);
    // findChild gives null when the panel has no edDisc, and the discount is then skipped.
    if (auto* d = screen->findChild<QLineEdit*>(QStringLiteral("edDisc"))) d->setText(discount);
}

QString EnabledCommands(const QWidget* screen, const QStringList& names)
{
    QStringList on;
    for (const QString& name : names)
        if (child<QPushButton>(screen, name)->isEnabled()) on << name;
    return on.join(QLatin1Char(' '));
}

QStringList GridColumn(const QWidget* screen, const char* grid, int column)
{
    auto* t = child<QTableView>(screen, grid);
    QStringList values;
    // The values come through the view's model, so a QTableView and a QTableWidget both give their
    // display texts; an empty model gives an empty list.
    for (int row = 0; row < t->model()->rowCount(); ++row) values << t->model()->index(row, column).data().toString();
    return values;
}
