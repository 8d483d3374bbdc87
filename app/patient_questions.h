// The questions that find the patient a new visit belongs to, asked through the dialog seam from
// what the session's MatchPatient decided.
#pragma once

#include "PatientRegister.h"
#include "assessment_session.h"

#include <optional>

class QWidget;

// Fills what the stored patient's record lacks (birth date, record number) from the session. When
// another desk changed the patient since it was read, asks whose data to keep; false when the user
// cancels the save there.
bool UpdatePatientRecord(QWidget* parent, TPatientRegister& reg, TPatient& patient,
                         const TAssessmentSession& session);

// Another desk saved a record since this desk read it: `changed` says who and when, `lines` each
// field that differs ("mine / theirs"), `what` names the record ("de la visita", "del paciente").
// 0 keeps this desk's data, 1 the other desk's, anything else cancels.
int AskWhoseDataToKeep(QWidget* parent, const ERegisterError& changed, const QStringList& lines, const QString& what);

// The patient of the register that a visit of `typed` goes to: the one named the same (apart from
// case and blanks), one of several chosen by the user, one whose name matches only with accents
// and ñ/n folded once the user says it is that patient, or a new patient (`typed`, not yet stored;
// Id 0) once the user agrees to create it. A stored patient whose birth date or record number is
// known and differs from a typed one is someone else. Empty when the user declines or cancels.
std::optional<TPatient> PatientForVisit(QWidget* parent, const TPatientRegister& reg, const TPatient& typed);
