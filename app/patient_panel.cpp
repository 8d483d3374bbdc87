/*
 * Holds the birth date and record number fields and converts between their text and a TPatient's
 * values. The panel keeps no copy of either value: each reader works from the text on screen at
 * the moment of the call. Whether a birth date is usable depends on the visit's date, so the
 * caller passes that date every time.
 */
#include "patient_panel.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

TPatientPanel::TPatientPanel(QWidget* parent)
    : QWidget(parent),
      FBirthDateLabel(new QLabel(u"&Fecha de\nnacimiento:"_s, this)),
      FBirthDate(new QLineEdit(this)),
      FRecordNumberLabel(new QLabel(u"E&xpediente:"_s, this)),
      FRecordNumber(new QLineEdit(this))
{
    setObjectName(u"PatientPanel"_s);
    // Room around each field for the invalid-field marker, which frames a field a few pixels out.
    resize(128, 66);
    FBirthDateLabel->setObjectName(u"BirthDateLabel"_s);
    FBirthDateLabel->setGeometry(0, 1, 58, 28);
    FBirthDateLabel->setBuddy(FBirthDate);
    FBirthDate->setObjectName(u"BirthDateEdit"_s);
    FBirthDate->setGeometry(60, 4, 64, 21);
    FBirthDate->setPlaceholderText(u"dd/mm/aaaa"_s);
    FBirthDate->setAccessibleName(u"Fecha de nacimiento"_s);
    FBirthDate->setToolTip(u"Fecha de nacimiento (dd/mm/aaaa), si se conoce: la edad se calcula con ella."_s);

    FRecordNumberLabel->setObjectName(u"RecordNumberLabel"_s);
    FRecordNumberLabel->setGeometry(0, 42, 58, 13);
    FRecordNumberLabel->setBuddy(FRecordNumber);
    FRecordNumber->setObjectName(u"RecordNumberEdit"_s);
    FRecordNumber->setGeometry(60, 38, 64, 21);
    FRecordNumber->setMaxLength(64);
    FRecordNumber->setAccessibleName(u"Expediente"_s);
    FRecordNumber->setToolTip(u"Número de expediente del paciente, si tiene."_s);

    // textChanged also fires for text set by code, so ShowPatient and Clear announce a new date
    // just as typing does.
    connect(FBirthDate, &QLineEdit::textChanged, this, &TPatientPanel::BirthDateChanged);
}

QList<QWidget*> TPatientPanel::Inputs() const
{
    return {FBirthDate, FRecordNumber};
}

QString TPatientPanel::RecordNumber() const
{
    // Inner runs of blanks shrink to one space too: " 12   34 " reads as "12 34".
    return FRecordNumber->text().simplified();
}

bool TPatientPanel::HasBirthDate() const
{
    return !FBirthDate->text().trimmed().isEmpty();
}

std::optional<QDate> TPatientPanel::BirthDate(const QDate& visitDate) const
{
    return UsableBirthDate(FBirthDate->text(), visitDate);
}

QString TPatientPanel::BirthDateProblem(const QDate& visitDate) const
{
    // The leading :: reaches the free function; without it the name finds this one-argument member
    // and the call does not compile.
    return ::BirthDateProblem(FBirthDate->text(), visitDate);
}

void TPatientPanel::ShowPatient(const TPatient& patient)
{
    // BirthDateChanged goes out during this line, while the record number field still holds its
    // previous text.
    FBirthDate->setText(patient.BirthDate.isValid() ? BirthDateText(patient.BirthDate) : QString());
    FRecordNumber->setText(patient.RecordNumber);
}

void TPatientPanel::Clear()
{
    FBirthDate->clear();
    FRecordNumber->clear();
}
