// The patient register the windows work on, in one place: opened when first needed, so someone who
// never uses the register never creates its file, and replaceable as a whole (a backup copy,
// another engine) without the windows holding on to the old one.
#pragma once

#include "PatientRegister.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TRegisterSession : public QObject {
    Q_OBJECT
public:
    using TOpener = std::function<std::unique_ptr<TPatientRegister>()>;

    // The opener of the SQLite register in `file`.
    static TOpener SqliteOpener(const QString& file);

    // The usual register is the SQLite file at TPatientRegister::DefaultFile().
    explicit TRegisterSession(QObject* parent = nullptr);
    ~TRegisterSession() override;

    // The open register; opens it on first use. Throws ERegisterError when it cannot be opened,
    // and tries again on the next call. The usual register found damaged, as it opens or by the
    // check it runs meanwhile (TPatientRegister::WhenChecked), is announced (Damaged) and, when a
    // backup of it is known, putting that backup in its place is offered.
    TPatientRegister& Register();
    bool IsOpen() const { return FRegister != nullptr; }
    // Drops the connection; the next Register() opens it again.
    void Close();

    // From now on the usual register is the one `opener` gives, in `sqliteFile` when that is an
    // SQLite register; it replaces the open one and is opened on next use.
    void SetUsual(TOpener opener, const QString& sqliteFile = {});
    // Back to the usual register, opened on next use.
    void OpenUsual();
    // Another register in an SQLite file (a backup copy), opened now for reading only, so a file
    // that cannot be opened leaves the current register in place.
    void OpenSqliteFile(const QString& file);
    // Whether the register in use is the usual one.
    bool IsUsual() const { return FUsual; }
    // The file of the register in use when it is an SQLite one; empty otherwise.
    const QString& SqliteFile() const { return FFile; }
    // Whether writing `file` would replace the register in use or one of the files SQLite keeps
    // beside it (its write-ahead log, its journal), which would destroy the register.
    bool IsRegisterFile(const QString& file) const;
    // The same for the register in use and the usual one (which a backup copy open in its place
    // leaves unused, but still the practice's register): no output of the program may go there.
    bool IsProgramRegisterFile(const QString& file) const;

    // Announces a visit saved or deleted, or a patient deleted, so the windows showing it refresh.
    void NotifyVisitsChanged(qint64 patientId) { emit VisitsChanged(patientId); }

signals:
    void VisitsChanged(qint64 patientId);
    // Another register replaced the one in use: everything shown from the old one is stale.
    void Replaced();
    // The register in use is damaged (`failure` says so and names its last backup): whatever was
    // listed from it may be incomplete.
    void Damaged(const QString& failure);

private:
    // Asks, showing `failure`, whether to put `backup` in place of the usual register; true once
    // it is restored and installed.
    bool OfferRestore(const QString& failure, const QString& backup);
    void OnChecked(const QString& failure, const QString& backup);
    void Install(TOpener opener, const QString& file, bool usual, std::unique_ptr<TPatientRegister> opened);

    TOpener FUsualOpener;
    QString FUsualFile;
    TOpener FOpener;
    QString FFile;
    std::unique_ptr<TPatientRegister> FRegister;
    bool FUsual = true;
    // Counts the registers opened, so a check's late verdict about a replaced one is ignored.
    int FOpened = 0;
};
