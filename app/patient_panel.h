// The patient's record in the assessment window: birth date and record number, beside the body
// fields. Both are optional; the birth date, once known, gives the age on the visit's date.
#pragma once

#include "PatientRegister.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// Whole years from `birth` to `on`: the birthday counts from its own day on (29 February from
// 1 March in years without it).
int AgeInYears(const QDate& birth, const QDate& on);

// A birth date as typed: day, month and four-digit year separated by "/", "-" or "."; one-digit
// days and months are taken too ("5/3/1980"). Null when the text is no such date.
QDate ParseBirthDate(const QString& text);

// The birth date as the window and its messages write it: "05/03/1980".
QString BirthDateText(const QDate& date);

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
