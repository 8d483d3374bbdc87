// The patient's record in the assessment window: birth date and record number, beside the body
// fields. Both are optional; the birth date, once known, gives the age on the visit's date.
#pragma once

#include "PatientRegister.h"
#include "patient_dates.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

class TPatientPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPatientPanel(QWidget* parent = nullptr);

    QLineEdit* BirthDateEdit() const { return FBirthDate; }
    QLineEdit* RecordNumberEdit() const { return FRecordNumber; }
    // The inputs in the order a record is read: the window's tab chain takes them so.
    QList<QWidget*> Inputs() const;

    // The record number as typed, without surrounding blanks; empty when none.
    QString RecordNumber() const;
    // Whether a birth date is typed at all.
    bool HasBirthDate() const;
    // The typed birth date when it is a date from 1900 up to `visitDate`; otherwise empty.
    std::optional<QDate> BirthDate(const QDate& visitDate) const;
    // What is wrong with the typed birth date for a visit on `visitDate`, as the message that tells
    // the user what to type; empty when the field is empty or holds a usable date.
    QString BirthDateProblem(const QDate& visitDate) const;

    // Shows a stored patient's record; an empty patient clears both fields.
    void ShowPatient(const TPatient& patient);
    void Clear();

signals:
    // The birth date field's text changed, by the user or by the window.
    void BirthDateChanged();

private:
    QLabel* FBirthDateLabel;
    QLineEdit* FBirthDate;
    QLabel* FRecordNumberLabel;
    QLineEdit* FRecordNumber;
};
