/*
 * Finds which registered patient a typed record means, dropping candidates whose details
 * contradict it and then telling the same name from merely similar ones.
 */
#include "patient_match.h"

bool SameName(const QString& a, const QString& b)
{
    const auto letters = [](const QString& name) {
        // Composing first makes "ñ" equal to an "n" followed by a combining tilde.
        return name.normalized(QString::NormalizationForm_C).simplified().toCaseFolded();
    };
    return letters(a) == letters(b);
}

TPatientMatch MatchPatient(const TPatientRegister& reg, const TPatient& typed)
{
    QList<TPatient> named = reg.PatientsNamed(typed.Name);
    // A detail missing on either side contradicts nothing, so that candidate stays.
    named.removeIf([&typed](const TPatient& p) {
        return (p.BirthDate.isValid() && typed.BirthDate.isValid() && p.BirthDate != typed.BirthDate) ||
               (!p.RecordNumber.isEmpty() && !typed.RecordNumber.isEmpty() &&
                p.RecordNumber.compare(typed.RecordNumber, Qt::CaseInsensitive) != 0);
    });
    // "Ana Pena" is not "Ana Peña", however alike they look to a search.
    QList<TPatient> alike;
    // Must run before the removal below, which drops these very patients from the list.
    for (const TPatient& patient : std::as_const(named)) {
        if (!SameName(patient.Name, typed.Name))
            alike << patient;
    }
    named.removeIf([&typed](const TPatient& p) { return !SameName(p.Name, typed.Name); });
    if (named.size() == 1)
        return {TPatientMatch::pmOne, named};
    if (named.size() > 1)
        return {TPatientMatch::pmSeveral, named};
    if (!alike.isEmpty())
        return {TPatientMatch::pmAlike, alike};
    return {TPatientMatch::pmNone, {}};
}
