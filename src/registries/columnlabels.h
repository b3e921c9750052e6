#pragma once
// Thai names of the tables and columns, for screens and printouts that show
// rows of any table (the audit trail, a patient's own data): the labels the
// registry windows give their fields, and the names the visit and trade
// screens give theirs. A column without one keeps its own name.

#include <QString>

// "ทะเบียนลูกค้า - คนไข้" for customer ...; the table's name when it has none.
QString TableLabel(const QString& table);
// The column's Thai name in that table (upper or lower case), or the
// column's name as given.
QString ColumnLabel(const QString& table, const QString& column);
