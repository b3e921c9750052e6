#pragma once
// The sheet of twelve drug-usage labels, and the request the visit screen
// hands to it.

#include "data/attempt.h"
#include "data/connection.h"
#include "data/dbresult.h"
#include "platform/print/pagemodel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct DrugLabelRequest {
    double top = 0;  // sevrsys.LABEL_TOP, mm
    double left = 0; // sevrsys.LABEL_LEFT, mm
    std::array<bool, 12> printed{};     // the positions ticked
    std::array<QString, 12> items{};    // the item code at each position
    // The quantity handed out at each position with its unit ("4 แผง",
    // DispensedQuantityText); empty when not known.
    std::array<QString, 12> quantities{};
    QString date;                          // the visit's date, dd/mm/yyyy (Buddhist era)
    QString customerNo, customerName, age; // age in completed years
};

// A line's quantity with its unit as a label prints it: "4 แผง", "2.5 ขวด".
QString DispensedQuantityText(double quantity, const QString& unit);
// The line under the five boxes of a label: the dispensing date and the
// quantity, either left out when empty.
QString DispensedLineText(const QString& date, const QString& quantity);

// The age a request carries for a birth date text: whole years, or empty
// when the birth date is missing or no real day.
QString LabelAgeForBirthDate(const QString& birthDate);

// Which dose text of an item fits an age in whole years: HOW_TO_1 under 7,
// HOW_TO_2 from 7 to 12, HOW_TO_3 from 13. An empty, unreadable or negative
// age has no group: the label then prints no dose at all.
QString DoseColumnForAge(const QString& ageText);

struct LabelSheet;
// The label sheet of the drug labels: 160 × 220 mm, two across and six
// down, the printer's offsets as its top and left margins.
LabelSheet DrugLabelSheet();

// The sheet of twelve labels (two columns of six) on its 160 × 220 mm paper,
// the positions not ticked left blank. The item texts are read from the
// registry; an unknown item prints the business and patient names only.
// A read of an item that fails gives its failure: the sheet is never laid
// out with blanks for items that could not be read.
DbResult<PageDocument> ReadDrugLabelDocument(const Connection& c, const DrugLabelRequest& request,
                                             const QString& businessName);
// The same for a caller that cannot stop: a read that fails gives a
// document without pages (the failure is in the log).
PageDocument DrugLabelDocument(const Connection& c, const DrugLabelRequest& request, const QString& businessName);

// The request for the patient of a visit as the headless print command
// builds it: positions 1..12 with their item codes (one code serves all
// positions), the visit's date, and the quantity the visit's lines of each
// item hand out (empty for an item the visit did not dispense); refused for
// an unknown visit or a bad position, and with the failure when a read
// fails.
Attempt<DrugLabelRequest> DrugLabelRequestForVisit(const Connection& c, const QString& visitNumber,
                                                   const QList<int>& positions, const QStringList& items);
