#include "patient_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QDate kEarliestBirth(1900, 1, 1);

} // namespace

int AgeInYears(const QDate& birth, const QDate& on)
{
    int years = on.year() - birth.year();
    if (on.month() < birth.month() || (on.month() == birth.month() && on.day() < birth.day()))
        --years;
    return years;
}

QDate ParseBirthDate(const QString& text)
{
    static const QRegularExpression form(uR"(^\s*(\d{1,2})\s*[/.-]\s*(\d{1,2})\s*[/.-]\s*(\d{4})\s*$)"_s);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QString BirthDateText(const QDate& date)
{
    return date.toString(u"dd/MM/yyyy"_s);
}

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

    connect(FBirthDate, &QLineEdit::textChanged, this, &TPatientPanel::BirthDateChanged);
}

QList<QWidget*> TPatientPanel::Inputs() const
{
    return {FBirthDate, FRecordNumber};
}

QString TPatientPanel::RecordNumber() const
{
    return FRecordNumber->text().simplified();
}

bool TPatientPanel::HasBirthDate() const
{
    return !FBirthDate->text().trimmed().isEmpty();
}

std::optional<QDate> TPatientPanel::BirthDate(const QDate& visitDate) const
{
    const QDate date = ParseBirthDate(FBirthDate->text());
    if (!date.isValid() || date < kEarliestBirth || date > visitDate)
        return std::nullopt;
    return date;
}

QString TPatientPanel::BirthDateProblem(const QDate& visitDate) const
{
    if (!HasBirthDate() || BirthDate(visitDate))
        return {};
    const QDate date = ParseBirthDate(FBirthDate->text());
    if (!date.isValid())
        return u"Fecha de nacimiento: escriba la fecha como dd/mm/aaaa, por ejemplo 25/03/1980, o deje el campo "
               u"vacío."_s;
    return u"Fecha de nacimiento: escriba una fecha dd/mm/aaaa desde el %1 hasta el %2, la fecha de la valoración."_s
        .arg(BirthDateText(kEarliestBirth), BirthDateText(visitDate));
}

void TPatientPanel::ShowPatient(const TPatient& patient)
{
    FBirthDate->setText(patient.BirthDate.isValid() ? BirthDateText(patient.BirthDate) : QString());
    FRecordNumber->setText(patient.RecordNumber);
}

void TPatientPanel::Clear()
{
    FBirthDate->clear();
    FRecordNumber->clear();
}
