#pragma once
// Printed documents of a visit.

#include "data/attempt.h"
#include "data/connection.h"
#include "platform/print/pagemodel.h"

#include <QVariantMap>

struct DrugLabelRequest;

// The laboratory result of a visit, on one Letter page. The lap row may be
// missing: the frame then prints with empty laboratory fields.
PageDocument LabResultDocument(const QVariantMap& lab, const QString& patientName, const QString& visitNumber,
                               const QString& doctorName);
// The same, read from the database by visit number; refused when the visit
// is unknown, and with the failure when a read fails.
Attempt<PageDocument> LabResultDocument(const Connection& c, const QString& visitNumber);

// The business name printed on drug labels: the one kept from start-up, else the stored one.
DbResult<QString> LabelBusinessName(const Connection& c);
// The drug labels of a request under that name (ReadDrugLabelDocument).
DbResult<PageDocument> ReadVisitDrugLabelDocument(const Connection& c, const DrugLabelRequest& request);

// Registers the visit documents with the headless print command.
void RegisterVisitPrintables();
