#pragma once
// Driving a document screen (a visit, a trade document, a product set)
// through its widgets, as its tests share it.

#include <QString>
#include <QStringList>

class QWidget;

// The open line panel filled as a user does: the item code typed in the
// search and Enter, then the quantity, the price (when given) and the
// discount (when the panel has one) typed; the panel's save is not pressed.
void FillLinePanel(QWidget* screen, const QString& code, const QString& quantity, const QString& price = QString(),
                   const QString& discount = QStringLiteral("0"));

// The names among those of the buttons that are enabled, in their order,
// one blank between two.
QString EnabledCommands(const QWidget* screen, const QStringList& names);

// The texts of a column of a grid (a QTableView or QTableWidget).
QStringList GridColumn(const QWidget* screen, const char* grid, int column = 0);
