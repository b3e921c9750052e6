/*
 * Adds the covers, print-date and print-time line to a report definition's page header. It first
 * scans the header for existing print date or time fields and, in the same pass, moves down every
 * element at or below y to make room. The header height grows by shift to match. Placement is
 * measured from the printable width of the paper.
 */
#include "platform/print/coverline.h"

#include "data/thaidate.h"

#include <QDate>
#include <QTime>

void AddCoverLine(ReportDefinition& def, const QString& covers, double y, double shift)
{
    ReportBand& h = def.pageHeader;
    bool hasDate = false;
    bool hasTime = false;
    for (ReportElement& e : h.elements) {
        if (e.kind == ReportElement::Kind::Special) {
            hasDate = hasDate || e.special == SpecialField::PrintDate;
            hasTime = hasTime || e.special == SpecialField::PrintTime;
        }
        // The 0.001 tolerance also moves elements whose top was meant to be exactly y but drifted
        // in floating point.
        if (shift != 0 && e.box.top() >= y - 0.001) e.box.translate(0, shift);
    }
    h.height += shift;
    // The printable width is the paper width in millimetres, swapped for landscape, minus the left
    // and right margins.
    QSizeF paper = def.paper.size.size(QPageSize::Millimeter);
    if (def.orientation == QPageLayout::Landscape) paper.transpose();
    const double width = paper.width() - def.margins.left - def.margins.right;
    // Centred between the room the date and time take at the right and as
    // much at the left.
    const double side = 60;
    if (!covers.isEmpty()) h.label(side, y, covers, width - 2 * side).centre().named(QStringLiteral("covers"));
    if (!hasTime)
        h.special(0, y, 22, SpecialField::PrintTime)
            .rightAt(width)
            .format([](const QVariant& v) { return QStringLiteral("เวลา %1 น.").arg(v.toTime().toString(QStringLiteral("hh:mm"))); })
            .named(QStringLiteral("madeTime"));
    if (!hasDate)
        h.special(0, y, 36, SpecialField::PrintDate)
            .rightAt(width - (hasTime ? 0 : 23))
            .format([](const QVariant& v) { return QStringLiteral("พิมพ์วันที่ %1").arg(DateToText(v.toDate())); })
            .named(QStringLiteral("madeDate"));
}
