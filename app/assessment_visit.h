// The assessment window's side of the patient register: the assessment on screen as a visit, a
// stored visit back on screen, and finding the patient a new visit belongs to.
#pragma once

#include "PatientRegister.h"
#include "PdfClock.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QWidget;
class TForm1;

// A local date and time in the clock's day-count form, and back.
TDateTime DateTimeValue(const QDateTime& moment);
QDateTime MomentOf(TDateTime value);

// The assessment on screen as a visit at `moment`. The inputs are read from the fields, the results
// computed again from them at full precision, and their texts taken as shown, so call it right
// after a successful calculation.
TVisit VisitFromWindow(const TForm1& form, const QDateTime& moment);

// Shows `visit` of `patient`: the name, birth date and record number, every field, choice,
// percentage, the notes and the result texts; Termo becomes the visit's daily calories and the
// invalid-field marker is hidden.
void ShowVisitInWindow(TForm1& form, const TPatient& patient, const TVisit& visit);

// Whether two names are the same letter for letter, apart from case and blanks ("Ana  Peña " and
// "ana peña"; not "Ana Pena").
bool SameName(const QString& a, const QString& b);

// The patient as the window describes it (not yet stored; Id 0): name, birth date, record number,
// and `female` for the sex.
TPatient TypedPatient(const TForm1& form, bool female);

// Fills what the stored patient's record lacks (birth date, record number) from the window. When
// another desk changed the patient since it was read, asks whose data to keep; false when the
// user cancels the save there.
bool UpdatePatientRecord(TPatientRegister& reg, TPatient& patient, TForm1& form);

// The patient of the register that a visit of `typed` goes to: the one named the same (apart from
// case and blanks), one of several chosen by the user, one whose name matches only with accents
// and ñ/n folded once the user says it is that patient, or a new patient (`typed`, not yet stored;
// Id 0) once the user agrees to create it. A stored patient whose birth date or record number is known and differs from a typed
// one is someone else. Empty when the user declines or cancels.
std::optional<TPatient> PatientForVisit(QWidget* parent, const TPatientRegister& reg, const TPatient& typed);
