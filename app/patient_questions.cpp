/*
 * Settles by dialogs which patient a visit belongs to, and whose data stays when a record was
 * changed elsewhere before it could be saved. PatientForVisit acts on the outcome of MatchPatient:
 * a single match is taken without asking, the other outcomes go to the user. UpdatePatientRecord
 * writes the completed record and repeats the write for as long as conflicts arise and the user
 * insists on the typed data. An empty optional or false means that the user backed out, and the
 * caller's patient is then unchanged.
 */
#include "patient_questions.h"

#include "dialogs.h"
#include "patient_dates.h"
#include "patient_match.h"

#include "PRDates.h"

using namespace Qt::StringLiterals;

namespace {

// How the user tells apart patients of the same name: record number, birth date, visits.
QString Described(const TPatient& patient, const QList<TVisitSummary>& visits, int position)
{
    // The name is filled in last, so a percent sign followed by a digit inside it is not taken for
    // a place marker.
    QString text = u"%1. %2"_s.arg(position).arg(patient.Name);
    if (!patient.RecordNumber.isEmpty())
        text += u", expediente %1"_s.arg(patient.RecordNumber);
    if (patient.BirthDate.isValid())
        text += u", nacimiento %1"_s.arg(BirthDateText(patient.BirthDate));
    // The empty list has to be handled first, because constLast needs at least one element.
    if (visits.isEmpty())
        text += u", sin visitas"_s;
    else
        text += (visits.size() == 1 ? u", una visita, el %2"_s : u", %1 visitas, la última el %2"_s)
                    .arg(visits.size())
                    .arg(SpanishDate(visits.constLast().Moment.date()));
    return text;
}

// A patient whose name matches the typed one only once accents and letters such as ñ/n are
// folded: that patient, a new one with the typed name, or nothing (the default).
std::optional<TPatient> AlikePatientOrNew(QWidget* parent, const TPatientRegister& reg, const TPatient& typed,
                                          const QList<TPatient>& alike)
{
    if (alike.size() == 1) {
        const TPatient& patient = alike.constFirst();
        QString question = u"¿Es «%1»"_s.arg(patient.Name);
        if (!patient.RecordNumber.isEmpty())
            question += u", expediente %1"_s.arg(patient.RecordNumber);
        const qsizetype visits = reg.Visits(patient.Id).size();
        question += visits == 0 ? u", sin visitas?"_s : visits == 1 ? u", 1 visita?"_s : u", %1 visitas?"_s.arg(visits);
        // The answer is a position in this list of captions, so reordering them means changing the
        // tests below. Any answer other than 0 or 1 counts as cancelling.
        const int answer = Dialogs().AskChoice(
            parent, question,
            {u"Ese &paciente"_s, u"Paciente &nuevo «%1»"_s.arg(typed.Name), u"Cancelar"_s}, 2);
        if (answer == 0)
            return patient;
        if (answer == 1)
            return typed;
        return std::nullopt;
    }
    QStringList choices;
    for (const TPatient& patient : alike)
        choices << Described(patient, reg.Visits(patient.Id), static_cast<int>(choices.size()) + 1);
    choices << u"Ninguno: paciente nuevo «%1»"_s.arg(typed.Name);
    const std::optional<int> chosen = Dialogs().ChooseItem(
        parent, u"«%1» no está en el registro escrito así, pero hay nombres parecidos. ¿Es alguno de ellos?"_s.arg(
                    typed.Name),
        choices);
    // The entry for a new patient was added last, so its index equals alike.size(). With 3 similar
    // names, 0 to 2 pick one of them, 3 returns the typed patient and 4 is refused.
    if (!chosen || *chosen < 0 || *chosen > alike.size())
        return std::nullopt;
    return *chosen == alike.size() ? typed : alike.at(*chosen);
}

} // namespace

int AskWhoseDataToKeep(QWidget* parent, const ERegisterError& changed, const QStringList& lines, const QString& what)
{
    // All three texts go in with one arg call, so markers inside the message or the data are left
    // alone. Each of the lines must put the user's value before the other one, as the heading
    // says. Callers get 0 for the user's data and 1 for the other's.
    return Dialogs().AskChoice(parent,
                               u"%1\nLo suyo / lo del otro puesto:\n%2\n¿Qué datos %3 conserva?"_s.arg(
                                   QString::fromUtf8(changed.what()), lines.join(u'\n'), what),
                               {u"Conservar los &míos"_s, u"Conservar los del &otro puesto"_s, u"Cancelar"_s}, 0);
}

bool UpdatePatientRecord(QWidget* parent, TPatientRegister& reg, TPatient& patient,
                         const TAssessmentSession& session)
{
    std::optional<TPatient> updated = session.CompletedRecord(patient);
    // With nothing to complete the register is not touched, and the caller may go on.
    if (!updated)
        return true;
    for (;;) {
        try {
            reg.UpdatePatient(*updated);
            // Reached only once the write has succeeded; a refused write leaves the caller's
            // patient as it was.
            patient = *updated;
            return true;
        } catch (const EPatientChanged& changed) {
            const TPatient& theirs = changed.Current;
            QStringList lines;
            const auto date = [](const QDate& d) { return d.isValid() ? BirthDateText(d) : u"—"_s; };
            const auto text = [](const QString& t) { return t.isEmpty() ? u"—"_s : t; };
            if (updated->Name != theirs.Name)
                lines << u"Nombre: %1 / %2"_s.arg(updated->Name, theirs.Name);
            if (updated->BirthDate != theirs.BirthDate)
                lines << u"Fecha de nacimiento: %1 / %2"_s.arg(date(updated->BirthDate), date(theirs.BirthDate));
            if (updated->RecordNumber != theirs.RecordNumber)
                lines << u"Nº de historia: %1 / %2"_s.arg(text(updated->RecordNumber), text(theirs.RecordNumber));
            const int answer = AskWhoseDataToKeep(parent, changed, lines, u"del paciente"_s);
            if (answer == 1) {
                // The register already holds this version, so nothing is written and the caller
                // goes on with it.
                patient = theirs;
                return true;
            }
            if (answer != 0)
                return false;
            // Taking over the other record's Saved keeps the next attempt from repeating the value
            // just refused, while the user's fields stay. If the record has changed yet again, the
            // same question returns with the newer data.
            updated->Saved = theirs.Saved;
        }
    }
}

std::optional<TPatient> PatientForVisit(QWidget* parent, const TPatientRegister& reg, const TPatient& typed)
{
    const QString& name = typed.Name;
    const TPatientMatch match = MatchPatient(reg, typed);
    switch (match.Kind) {
    case TPatientMatch::pmOne:
        return match.Candidates.constFirst();
    case TPatientMatch::pmAlike:
        return AlikePatientOrNew(parent, reg, typed, match.Candidates);
    case TPatientMatch::pmNone:
        if (!Dialogs().Ask(parent, u"«%1» no está en el registro de pacientes.\n¿Crear el paciente y guardar "
                                   u"en él esta visita?"_s.arg(name)))
            return std::nullopt;
        // The register is const here, so nothing is created yet: the caller receives the typed
        // patient and has to store it.
        return typed;
    case TPatientMatch::pmSeveral:
        break;
    }
    const QList<TPatient>& named = match.Candidates;
    QStringList choices;
    for (const TPatient& patient : named)
        choices << Described(patient, reg.Visits(patient.Id), static_cast<int>(choices.size()) + 1);
    const std::optional<int> chosen = Dialogs().ChooseItem(
        parent, u"Hay %1 pacientes llamados «%2». ¿A cuál pertenece esta visita?"_s.arg(named.size()).arg(name),
        choices);
    // Unlike the list of similar names, this one has no entry for a new patient, so an index equal
    // to the size is refused as well: with 3 namesakes only 0 to 2 are accepted.
    if (!chosen || *chosen < 0 || *chosen >= named.size())
        return std::nullopt;
    return named.at(*chosen);
}
