/*
 * Maps each label to its sheet, column and row, lays a whole request out as pages, and provides
 * the check-box panel that picks positions. LayOutLabelSheet builds one ReportDefinition per
 * sheet, gives its title band the printable height, and lets the callers draw labels and fixed
 * parts into that band. It then passes the band to layoutReport and joins every sheet's pages into
 * one document with running page numbers.
 */
#include "labels/labelsheet.h"

#include "platform/print/reportengine.h"

#include <QCheckBox>
#include <QGridLayout>

#include <algorithm>

LabelPlace LabelSheet::place(int position, int sheet) const
{
    // std::max(1, columns) avoids dividing by zero. For 2 columns, position 5 gives k = 4, column
    // 0, row 2.
    const int k = position - 1;
    const int across = std::max(1, columns);
    return {position, k % across, k / across, sheet};
}

LabelPlace LabelSheet::placeOfRun(int index) const
{
    // Down fill walks each column first but keeps across-numbered positions. With 2 columns and 6
    // rows, index 7 gives sheet 1, column 1, row 1 and position 1·2 + 1 + 1 = 4.
    const int per = std::max(1, positions());
    const int sheet = index / per + 1;
    const int k = index % per;
    if (fill == Fill::Across) return place(k + 1, sheet);
    const int down = std::max(1, rows);
    const int column = k / down;
    const int row = k % down;
    return {row * columns + column + 1, column, row, sheet};
}

PageDocument LayOutLabelSheet(const LabelSheet& sheet, double top, double left, const QList<bool>& printed,
                              const LabelDrawer& drawLabel, const SheetDrawer& drawSheet)
{
    ReportDefinition def;
    def.caption = sheet.caption;
    def.paper = sheet.paper;
    def.margins = sheet.margins;
    // The offsets replace the margins only for sheets configured that way; other sheets keep their
    // own margins.
    if (sheet.offsetsAreMargins) {
        def.margins.top = top;
        def.margins.left = left;
    }
    def.font = sheet.font;
    const double paperHeight = def.paper.size.size(QPageSize::Millimeter).height();
    // The band fills the space between the top and bottom margins less 0.1 mm, and is never below
    // 1 mm.
    const double bandHeight = std::max(1.0, paperHeight - def.margins.top - def.margins.bottom - 0.1);

    const int per = std::max(1, sheet.positions());
    // The sheet count is the rounded-up quotient, at least 1. For example, 13 entries at 12 per
    // sheet make 2 sheets, and an empty list makes one blank sheet.
    const int sheets = std::max(1, int((printed.size() + per - 1) / per));
    PageDocument doc;
    for (int s = 1; s <= sheets; ++s) {
        // Each sheet starts from a fresh copy of def, so nothing drawn on one sheet carries into
        // the next.
        ReportDefinition page = def;
        page.title.height = bandHeight;
        if (drawSheet) drawSheet(page.title, s);
        for (int k = 0; k < per; ++k) {
            const int index = (s - 1) * per + k;
            // The last sheet may be only partly filled, and unticked entries are skipped but still
            // keep their place.
            if (index >= printed.size()) break;
            if (!printed.at(index)) continue;
            drawLabel(page.title, sheet.placeOfRun(index), index);
        }
        PageDocument laid = layoutReport(page);
        // The first laid sheet supplies the document-level fields. Its pages are cleared and
        // re-added by the loop below, so every page is numbered consecutively across sheets.
        if (s == 1) {
            doc = laid;
            doc.pages.clear();
        }
        for (DocumentPage& p : laid.pages) {
            p.number = int(doc.pages.size()) + 1;
            doc.pages.append(p);
        }
    }
    return doc;
}

LabelSheetPanel::LabelSheetPanel(int columns, int rows, const QString& boxPrefix, QWidget* parent,
                                 const std::function<QWidget*(int, QWidget*)>& makeExtra)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    const int across = std::max(1, columns);
    // With an extra widget, each position takes two grid columns: the box, then the widget beside
    // it.
    const int step = makeExtra ? 2 : 1;
    for (int k = 0; k < across * std::max(1, rows); ++k) {
        const int position = k + 1;
        auto* box = new QCheckBox(QString::number(position), this);
        box->setObjectName(boxPrefix + QString::number(position));
        boxes_ << box;
        grid->addWidget(box, k / across, (k % across) * step);
        if (makeExtra) {
            if (QWidget* extra = makeExtra(position, this)) grid->addWidget(extra, k / across, (k % across) * step + 1);
        }
        // The signal carries the position and follows QCheckBox::clicked, so ticks set from code
        // through setTicked or setAllTicked do not emit it.
        connect(box, &QCheckBox::clicked, this, [this, position](bool on) { Q_EMIT clicked(position, on); });
    }
}

QCheckBox* LabelSheetPanel::box(int position) const
{
    // An out-of-range position gives nullptr, so isTicked answers false and setTicked does
    // nothing.
    return position >= 1 && position <= boxes_.size() ? boxes_.at(position - 1) : nullptr;
}

bool LabelSheetPanel::isTicked(int position) const
{
    const QCheckBox* b = box(position);
    return b && b->isChecked();
}

void LabelSheetPanel::setTicked(int position, bool on)
{
    if (QCheckBox* b = box(position)) b->setChecked(on);
}

void LabelSheetPanel::setAllTicked(bool on)
{
    for (QCheckBox* b : std::as_const(boxes_)) b->setChecked(on);
}

QList<bool> LabelSheetPanel::ticked() const
{
    QList<bool> out;
    for (const QCheckBox* b : boxes_) out << b->isChecked();
    return out;
}
