#pragma once
// The medical certificates of a visit: a sickness certificate (form 1) and
// a fitness certificate (form 2).

#include "data/attempt.h"
#include "data/connection.h"
#include "platform/print/pagemodel.h"

#include <QWidget>

// The certificate of the visit; refused with words of its own for a visit
// that is not there or a form that does not exist, and with the failure
// when a read fails (a certificate is never printed with blanks for rows it
// could not read).
Attempt<PageDocument> CertificateDocument(const Connection& c, const QString& visitNumber, int form);

class CertificateScreen : public QWidget {
    Q_OBJECT
public:
    explicit CertificateScreen(const QString& visitNumber, QWidget* parent = nullptr);
    void print(int form);

private:
    Connection db_;
    QString visit_;
};
