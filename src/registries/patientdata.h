#pragma once
// Everything stored about one patient, for the patient's right of access:
// one JSON file (UTF-8, one object: a key per table, its rows as objects
// column -> value, the pictures inside as base64) and one PDF of Thai pages
// with the same content. Written by the patient registry's button
// "ข้อมูลผู้ป่วยทั้งหมด" and by "velinka export patient"; each export is
// recorded in the audit trail.
//
// The rows: the registry row (customer); the visits (service) with their
// lines (service1) and laboratory results (lap); the appointments, which are
// the visits' APP_DATE, APP_TIME and APP_FOR (listed again on their own);
// the quotation visits (quo_serv, quo_serv1); the sales documents, quotations
// and held documents to the patient (invoice, quotation, tmpord and their
// lines); the payments of the patient's visit bills (bill_pay); and the
// trail's rows about the patient. A medical certificate stores nothing of
// its own: it is printed from the visit's row.

#include "data/attempt.h"
#include "data/connection.h"
#include "platform/print/pagemodel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct PatientTable {
    QString name;    // the table ("service"), or "appointments"
    QString label;   // its Thai name
    QStringList columns;
    QList<QVariantList> rows;
};

struct PatientPicture {
    int number = 0;
    QString file;     // its name in the pictures folder
    QByteArray bytes; // the file as stored
};

struct PatientData {
    QString customerNo;
    QString customerName;
    QString exportedAt; // dd/mm/yyyy HH:mm:ss, Buddhist era
    QList<PatientTable> tables;
    QList<PatientPicture> pictures;

    const PatientTable* table(const QString& name) const;
};

// The patient's number is in no registry row.
QString PatientNotFoundText(const QString& customerNo);

// Reads every row about the patient and the pictures of the pictures
// folder under dataFolder. Refused with PatientNotFoundText for a number
// the registry does not hold, and with the failure of a read.
Attempt<PatientData> ReadPatientData(const Connection& c, const QString& customerNo, const QString& dataFolder);

// The JSON file's bytes.
QByteArray PatientDataJson(const PatientData& data);
// The PDF's pages.
PageDocument PatientDataDocument(const PatientData& data);

// Reads, writes the JSON file and, when pdfFile is not empty, the PDF (each
// to a temporary file renamed into place), and records the export in the
// trail. Refused, with nothing written, for an unknown patient or a failed
// read; refused with the reason when a file cannot be written. makeFolder:
// the JSON file's folder is made when missing (the program's own folder).
AttemptStatus ExportPatientData(const Connection& c, const QString& customerNo, const QString& dataFolder,
                                const QString& jsonFile, const QString& pdfFile, bool makeFolder = false);

// Where the registry's button writes: the folder "patient_data" of the data
// folder, named after the patient's number.
QString PatientDataFile(const QString& dataFolder, const QString& customerNo, const QString& suffix);

// "velinka export patient --customer NO [--pdf F.pdf] [--file F.json]".
void RegisterPatientDataExport();
