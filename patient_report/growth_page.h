// The report's progress page for a patient of the register: BMI-for-age for a child, weight and
// BMI over the dates for an adult.
#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <optional>

class TPatientReport;
class TPatientRegister;
struct TChildGrowth;

// Adds the page "Evolución" for the patient's visits when there are two or more: the growth chart
// when the patient is a child with a birth date (under 229 months at the latest visit), the
// progress chart otherwise. With `AUpTo`, the report of a visit: only the visits until that moment.
void AddPatientProgressPage(TPatientReport& AReport, const TPatientRegister& ARegister, qint64 APatientId,
                            std::optional<QDateTime> AUpTo = std::nullopt);

// The page "Evolución" with a child's growth chart and its table; nothing for fewer than two visits.
void AddGrowthPage(TPatientReport& AReport, TChildGrowth AGrowth, const QString& AChange = {});
