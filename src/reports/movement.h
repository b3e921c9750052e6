#pragma once
// The item movement reports: the lines of the documents of a period for one
// tax mode, grouped by document, with the totals of amount, discount and
// tax, four printed layouts and a CSV export. Three reports share it: drug
// use (the visits' lines, DrugUseReportScreen), purchases (goods received) and sales
// (one window class, PurchasesOrSalesScreen, in the mode the menu sets). Each is a
// PeriodReport (periodreport.h).

#include "reports/periodreport.h"

class QLabel;
class QRadioButton;

enum class MovementKind { DrugUse, Purchases, Sales };

// The tax choice: the two options of the report's filter.
QString LumpSumTaxText();    // "ภาษีเหมาจ่าย"
QString ValueAddedTaxText(); // "ภาษีมูลค่าเพิ่ม"
bool IsValueAdded(const PeriodFilter& filter);
PeriodFilter MovementTaxFilter(bool valueAdded);

// The columns of a kind's rows (names as its statement gives them).
struct MovementColumns {
    QString number, date, party, code, name, qty, unit, unitPrice, disc, amount, tax, total;
    QString extended; // the export's quantity × price per unit (empty: the price per unit)
};
MovementColumns MovementColumnsOf(MovementKind kind);

QString MovementCaption(MovementKind kind);
// The report of a kind: its lines in document and line order; totals
// 0 the lines' net amounts, 1 their taxes, 2 the documents' discounts (one
// per document, documents without lines included).
PeriodReport MovementReport(MovementKind kind);

// The amounts of a run, as the footer and the reports' summaries show them.
struct MovementTotals {
    double net = 0;      // sum of the lines' net amounts
    double tax = 0;      // sum of the lines' taxes
    double discount = 0; // sum of the documents' discounts
    double beforeTax() const;     // "รวม": net - tax
    double afterDiscount() const; // "หลังหักส่วนลดรวม" and "รวมสุทธิ": net - discount
};
MovementTotals MovementTotalsOf(const PeriodRows& rows);

// One row per document of the lines, in their order: the number, date and
// party columns of the kind and the document's sums of quantity, price per
// unit, amount, tax and net (the summary layouts' rows).
PeriodRows MovementDocuments(MovementKind kind, const PeriodRows& rows);

// The printouts: layout 1 portrait, layout 2 landscape with the party
// column; detail (every line) or summary (one line per document).
PageDocument MovementDocument(MovementKind kind, const PeriodRows& rows, const PeriodPrintContext& context,
                              bool landscape, bool summary);

// The export: banner, title, an empty line, the heading, one line per row
// (twelve values, each in double quotes, a double quote inside doubled),
// two lines of a single space.
QStringList MovementExportLines(MovementKind kind, const PeriodRows& rows);
QString MovementExportName(MovementKind kind); // "Report_Use.csv", "Report_Buy.csv", "Report_Sale.csv"
QString MovementExportFile(MovementKind kind); // in the data folder
// The spreadsheet of the same rows: the export's twelve columns under its
// headings, one header row, numbers typed (the report's PeriodSheet), and
// its file beside the text export ("Report_Use.xlsx", ...).
SheetTable MovementSheet(MovementKind kind, const PeriodRows& rows);
QString MovementSheetFile(MovementKind kind);

// The purchases or sales, by the shared state's BuySaleReportKind ("1" sales).
MovementKind BuySaleReportMovement();

// The screen of a movement report: the period, the tax choice, the grid,
// the five amounts under it and the commands.
class MovementScreen : public PeriodReportScreen {
    Q_OBJECT
public:
    MovementKind kind() const { return kind_; }
    MovementTotals totals() const;
    // "Export": true when the file was written.
    bool exportCsv();
    // "Excel (.xlsx)": true when the spreadsheet was written.
    bool exportSheet();

protected:
    MovementScreen(MovementKind kind, QWidget* parent);
    void rowsChanged() override;

private:
    void showTaxMode();

    MovementKind kind_;
    QPushButton* export_ = nullptr;
    QPushButton* exportSheet_ = nullptr;
    QRadioButton* valueAdded_ = nullptr;
    struct Amount {
        QLabel* caption = nullptr;
        QLabel* value = nullptr;
    };
    Amount sum_, discount_, afterDiscount_, tax_, net_;
};

class DrugUseReportScreen : public MovementScreen {
    Q_OBJECT
public:
    explicit DrugUseReportScreen(QWidget* parent = nullptr);
};

// Purchases or sales, by the mode the menu set before opening it.
class PurchasesOrSalesScreen : public MovementScreen {
    Q_OBJECT
public:
    explicit PurchasesOrSalesScreen(QWidget* parent = nullptr);
};
