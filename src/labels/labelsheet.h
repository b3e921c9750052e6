#pragma once
// A label sheet: paper, margins, a grid of positions (columns across, rows
// down), the printer's offsets, and a request saying which positions print
// and what each carries. Positions are numbered from 1 at the top left,
// then across the row, then the next row down. The drug-usage, barcode and
// address label sheets are configurations of it; the panel below shows a
// sheet's positions with their check boxes.

#include "platform/print/pagemodel.h"
#include "platform/print/reportdefinition.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QGridLayout;

// Where one label goes: its position number (1-based), its column and row
// (0-based), and the sheet (page) it is on (1-based).
struct LabelPlace {
    int position = 1;
    int column = 0;
    int row = 0;
    int sheet = 1;
};

struct LabelSheet {
    QString caption;                 // preview caption and PDF title
    ReportPaper paper = ReportPaper::letter();
    MarginsMm margins;
    // The request's top and left offsets become the top and left margins
    // (sheets whose printer needs them); otherwise the margins stay.
    bool offsetsAreMargins = false;
    int columns = 1;
    int rows = 1;
    FontSpec font;
    // How a run of labels fills a sheet: across each row first (the position
    // order), or down each column first. Only a run longer than one sheet
    // (address labels) goes on to further sheets.
    enum class Fill { Across, Down } fill = Fill::Across;

    int positions() const { return columns * rows; }
    // The place of position k (1-based) on a sheet.
    LabelPlace place(int position, int sheet = 1) const;
    // The place of the i-th label (0-based) of a run, in the fill order.
    LabelPlace placeOfRun(int index) const;
};

// The request: the offsets (mm) and, per label, whether it prints and its
// payload. A sheet of fixed positions has one entry per position; a run of
// labels (one per customer) has as many as it needs, on as many sheets.
template <typename Payload> struct LabelRequest {
    double top = 0;
    double left = 0;
    QList<bool> printed;
    QList<Payload> payloads;

    bool isPrinted(int index) const { return index >= 0 && index < printed.size() && printed.at(index); }
};

// Draws one label into the sheet's band at its place; draws the fixed parts
// of a sheet (rules, a page heading) once per sheet.
using LabelDrawer = std::function<void(ReportBand& sheet, const LabelPlace& place, int index)>;
using SheetDrawer = std::function<void(ReportBand& sheet, int sheetNumber)>;

// Lays the labels of a request out: one page per sheet (at least one, so a
// request with nothing ticked gives a blank sheet). Each label that prints
// is drawn by drawLabel with its index in the request; drawSheet (when
// given) adds the fixed parts of every sheet.
PageDocument LayOutLabelSheet(const LabelSheet& sheet, double top, double left, const QList<bool>& printed,
                              const LabelDrawer& drawLabel, const SheetDrawer& drawSheet = {});

template <typename Payload>
PageDocument LayOutLabels(const LabelSheet& sheet, const LabelRequest<Payload>& request,
                          const std::function<void(ReportBand&, const LabelPlace&, const Payload&)>& drawLabel,
                          const SheetDrawer& drawSheet = {})
{
    return LayOutLabelSheet(
        sheet, request.top, request.left, request.printed,
        [&](ReportBand& band, const LabelPlace& place, int index) {
            drawLabel(band, place, index < request.payloads.size() ? request.payloads.at(index) : Payload());
        },
        drawSheet);
}

// The positions of a sheet laid out as on the paper (position 1 top left,
// then across), each with its check box "<boxPrefix><k>" captioned k and,
// when makeExtra is given, a widget of the caller's beside it.
class LabelSheetPanel : public QWidget {
    Q_OBJECT
public:
    LabelSheetPanel(int columns, int rows, const QString& boxPrefix, QWidget* parent = nullptr,
                    const std::function<QWidget*(int position, QWidget* parent)>& makeExtra = {});

    int positions() const { return int(boxes_.size()); }
    QCheckBox* box(int position) const;     // 1-based; nullptr when out of range
    bool isTicked(int position) const;
    void setTicked(int position, bool on);
    void setAllTicked(bool on);
    // Whether each position is ticked, position 1 first.
    QList<bool> ticked() const;

Q_SIGNALS:
    // A box the user clicked.
    void clicked(int position, bool on);

private:
    QList<QCheckBox*> boxes_;
};
